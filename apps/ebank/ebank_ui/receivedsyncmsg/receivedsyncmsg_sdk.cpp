// The crypto SDK page commands: the page's business-key services through the crypto library
// bound by GMELibraryLoader. The page names an application; its business id, key version and
// token come from the SDK configuration and stay in this dispatcher. No page data, plain text,
// token or HMAC input is ever logged or printed: lengths only.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/bridge/gmelibraryloader.h"
#include "apps/ebank/services/config/config.h"
#include "platform/logger/filelogger.h"
#include "platform/ownerfiles/ownerfiles.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <cstring>
#include <iostream>

namespace {

// Records go through the logging kit under the dispatcher's entry point.
void logRecord(const QString &text)
{
    logger::FileLogger::log(logger::Level::Info, text, "OnProcessMessageReceived", __FILE__, __LINE__);
}

enum class DebugLine { Write, Skip };

// Answers the failure text command + " error: " + reason, logs command + logTail and, unless
// skipped, writes the failure text as a debug line.
void fail(QList<QVariant> &result, const char *command, const QString &reason, const QString &logTail,
          DebugLine debug = DebugLine::Write)
{
    const QString text = QLatin1String(command) + QStringLiteral(" error: ") + reason;
    result = {text};
    logRecord(QLatin1String(command) + logTail);
    if (debug == DebugLine::Write)
        qDebug().noquote() << text;
}

void failMissing(QList<QVariant> &result, const char *command)
{
    fail(result, command, QStringLiteral("缺少参数"), QStringLiteral(" error: missing parameter"));
}

// zqInitEnv's log says "null", the data commands' say "nil".
void failEmpty(QList<QVariant> &result, const char *command, const char *logWord = "nil",
               DebugLine debug = DebugLine::Write)
{
    fail(result, command, QStringLiteral("输入参数为空"), QStringLiteral(" error: input ") + QLatin1String(logWord),
         debug);
}

// zqInitEnv and zqSetAppKey log "error number :", the others "error number:".
void failNumber(QList<QVariant> &result, const char *command, int number, const char *logLabel = " error number:")
{
    fail(result, command, QStringLiteral("错误码为") + QString::number(number),
         QLatin1String(logLabel) + QString::number(number));
}

// True when the library function is bound; otherwise answers the unbound-library error.
template <typename Function>
bool bound(Function function, QList<QVariant> &result, const char *command)
{
    if (function)
        return true;
    result = {QString(QLatin1String(command) + QStringLiteral(" error: crypto library not loaded"))};
    return false;
}

void succeed(QList<QVariant> &result, const char *command)
{
    result = {0};
    const QString text = QLatin1String(command) + QStringLiteral(" success");
    logRecord(text);
    qDebug().noquote() << text;
}

// The library keeps its state in the SDK data folder: each initialisation starts from an empty
// one. Files directly in it go (hidden ones too, a link itself and never its target);
// sub-folders stay.
void emptyDataFolder(const QString &path)
{
    QDir dir(path);
    if (!dir.exists()) {
        ownerfiles::MakeFolder(path);
        return;
    }
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (QFile::remove(file.absoluteFilePath()))
            qDebug().noquote() << "File removed:" << file.absoluteFilePath();
        else
            qDebug().noquote() << "Failed to remove file:" << file.absoluteFilePath();
    }
}

// Encryption shows its output's length on the console; decryption shows nothing of it.
enum class OutputLine { Length, None };

// The page objects call these as (business id, data); the business id in force is the one
// zqInitEnv kept, so the page's own is not used. A page that passes the data alone is served
// the same way.
QByteArray pageData(const QList<QVariant> &args)
{
    return args.at(args.size() >= 2 ? 1 : 0).toString().toUtf8();
}

// The steps encryption and decryption share: the page's data as UTF-8 bytes, the library call
// into an output record, and the record's text as the reply (none when the library gave no
// data), the record released afterwards. After a library error the record is not touched.
template <typename Function, typename Call>
void runOutDataCommand(const char *name, Function function, OutputLine line, const QList<QVariant> &args,
                       QList<QVariant> &result, const Call &call)
{
    if (args.isEmpty())
        return failMissing(result, name);
    const QByteArray input = pageData(args);
    if (input.isEmpty())
        return failEmpty(result, name);
    SdkOutData out = {nullptr, 0};
    if (!bound(function, result, name))
        return;
    const int n = call(input, &out);
    std::cout << name << " ret= " << n << std::endl;
    if (n != 0)
        return failNumber(result, name, n);
    if (out.data) {
        // The library's text goes to the page only.
        if (line == OutputLine::Length)
            std::cout << "\nOutput-data: " << std::strlen(out.data) << " bytes\n" << std::endl;
        result = {QString::fromUtf8(out.data)};
    }
    GMELibraryLoader::sse_out_data_st_cleanup(&out);
}

}  // namespace

void receivedSyncMsg::getBrowserConfig(const QList<QVariant> &, QList<QVariant> &result)
{
    const std::string config = decryptBrowserConfig();
    result = {QString::fromUtf8(config.data(), static_cast<int>(config.size()))};
}

void receivedSyncMsg::isSupportZQ(const QList<QVariant> &, QList<QVariant> &result)
{
    const QString value = Config::GetInstance()->getItem(QStringLiteral("isSupportZQ"));
    result = {!(value.isEmpty() || value == QLatin1String("false"))};
}

void receivedSyncMsg::zqInitEnv(const QList<QVariant> &args, QList<QVariant> &result)
{
    static const char kName[] = "zqInitEnv";
    if (args.isEmpty())
        return failMissing(result, kName);
    const std::string appId = args.at(0).toString().toStdString();
    if (appId.empty())
        return failEmpty(result, kName, "null");
    const std::string config = decryptBrowserConfig();
    if (config.empty())
        return fail(result, kName, QStringLiteral("strPlainText 为空"), QStringLiteral(" error: strPlainText is nil"));
    const std::string sdk = GetZQConfigInfo(config);
    if (sdk.empty())
        return fail(result, kName, QStringLiteral("strPlainTextZQ 为空"),
                    QStringLiteral(" error: strPlainTextZQ is nil"));

    businessId = GetZQBusinessID(sdk, appId);
    keyVersion = GetZQKeyVersion(sdk, appId);
    std::cout << "strBusinessID >>>" << businessId << std::endl;
    std::cout << "strKeyVersion >>>" << keyVersion << std::endl;
    token = GetZQToken(sdk, appId);
    if (businessId.empty() || keyVersion.empty() || token.empty())
        return;

    const QString dataFolder = Config::GetCachePath() + QStringLiteral("/sse");
    emptyDataFolder(dataFolder);
    logRecord(QStringLiteral("call GMELibraryLoader::sse_api_mac_init"));
    if (!bound(GMELibraryLoader::sse_api_mac_init, result, kName))
        return;
    const int n = GMELibraryLoader::sse_api_mac_init(businessId.c_str(), dataFolder.toUtf8().constData());
    if (n != 0)
        return failNumber(result, kName, n, " error number :");
    sdkInitialised = true;
    succeed(result, kName);
}

void receivedSyncMsg::zqSetAppKey(const QList<QVariant> &, QList<QVariant> &result)
{
    static const char kName[] = "zqSetAppKey";
    if (!bound(GMELibraryLoader::sse_gme_business_key_setup, result, kName))
        return;
    const int n = GMELibraryLoader::sse_gme_business_key_setup(businessId.c_str(), keyVersion.c_str(), token.c_str());
    std::cout << "zqSetAppKey ret= " << n << std::endl;
    if (n != 0)
        return failNumber(result, kName, n, " error number :");
    succeed(result, kName);
}

void receivedSyncMsg::zqenEncryptByAppKey(const QList<QVariant> &args, QList<QVariant> &result)
{
    QMutexLocker lock(&sdkMutex);
    runOutDataCommand("zqenEncryptByAppKey", GMELibraryLoader::sse_gme2_business_key_enc, OutputLine::Length, args, result,
                      [this](const QByteArray &data, SdkOutData *out) {
                          return GMELibraryLoader::sse_gme2_business_key_enc(
                              businessId.c_str(), "001", data.constData(), static_cast<uint64_t>(data.size()), 0, out);
                      });
}

void receivedSyncMsg::zqenDecryptByAppKey(const QList<QVariant> &args, QList<QVariant> &result)
{
    QMutexLocker lock(&sdkMutex);
    runOutDataCommand("zqenDecryptByAppKey", GMELibraryLoader::sse_gme2_business_key_dec, OutputLine::None, args, result,
                      [this](const QByteArray &packet, SdkOutData *out) {
                          return GMELibraryLoader::sse_gme2_business_key_dec(businessId.c_str(), packet.constData(), out);
                      });
}

void receivedSyncMsg::zqenSm3Hmac(const QList<QVariant> &args, QList<QVariant> &result)
{
    static const char kName[] = "zqenSm3Hmac";
    QMutexLocker lock(&sdkMutex);
    if (args.isEmpty())
        return failMissing(result, kName);
    const QByteArray data = args.at(0).toString().toUtf8();
    qDebug().noquote() << "zqenSm3Hmac indata >>>" << data.size() << "bytes";
    if (data.isEmpty())
        return failEmpty(result, kName, "nil", DebugLine::Skip);
    char mac[gme_sdk::kHmacBufferSize] = {};
    qDebug() << "zqenSm3Hmac start";
    if (!bound(GMELibraryLoader::gme_sm3_hmac, result, kName))
        return;
    const int n = GMELibraryLoader::gme_sm3_hmac(data.constData(), data.size(), mac);
    qDebug().noquote() << "zqenSm3Hmac ret=" + QString::number(n);
    if (n != 0)
        return failNumber(result, kName, n);
    // A library that fills the whole buffer leaves no terminator.
    result = {QString::fromUtf8(mac, static_cast<int>(strnlen(mac, sizeof mac)))};
}

void receivedSyncMsg::zqHMacVerify(const QList<QVariant> &args, QList<QVariant> &result)
{
    static const char kName[] = "zqHMacVerify";
    if (args.size() < 2)
        return failMissing(result, kName);
    const QByteArray data = args.at(0).toString().toUtf8();
    const QByteArray mac = args.at(1).toString().toUtf8();
    if (data.isEmpty() || mac.isEmpty())
        return failEmpty(result, kName);
    if (!bound(GMELibraryLoader::gme_sm3_hmac_verify, result, kName))
        return;
    const int n = GMELibraryLoader::gme_sm3_hmac_verify(data.constData(), static_cast<uint64_t>(data.size()),
                                                        mac.constData());
    if (n != 0)
        return failNumber(result, kName, n);
    result = {QStringLiteral("0")};
}
