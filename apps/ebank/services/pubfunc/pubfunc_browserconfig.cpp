// Single fields of the bank's browser configuration and its side files. None of these
// readers logs a value: the configuration carries the home archive's password.
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "apps/ebank/services/config/jsonobjectfile.h"
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "vennic/common/jsontext.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The readers pass one of these fixed lines, so the log names a file kind and not the path that
// was tried. GetJsonHomeZip uses the BrowserConfig.json line; the other file readers use the
// config.json one, whatever path they are given.
const char kFailedConfigJson[] = "Failed to open config.json";
const char kFailedBrowserConfig[] = "Failed to open BrowserConfig.json";

// The top-level object of the text; an array counts as an empty object. False when the
// text does not parse.
bool parseObject(const QString &json, QJsonObject *object)
{
    QJsonParseError error;
    // The text goes back to UTF-8 bytes because the parser takes bytes. On a parse error the
    // caller's object is left untouched.
    const QJsonDocument doc = ParseJsonText(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *object = doc.object();
    return true;
}

// The file's bytes up to the first zero byte as UTF-8 text; false (after the debug line)
// when it cannot be opened or is refused.
bool readConfigFile(const QString &path, const char *failureLine, QString *text)
{
    QByteArray bytes;
    // The size cap is applied by ReadLimitedFile, so an oversized or otherwise refused file never
    // reaches the JSON parser. Text mode turns CR LF into LF, which JSON treats alike between
    // tokens.
    const LimitedFile read =
        ReadLimitedFile(path, kMaxJsonConfigFileBytes, bytes, QIODevice::ReadOnly | QIODevice::Text);
    if (read != LimitedFile::Opened) {
        if (read != LimitedFile::Refused)   // which has its own line
            qDebug() << failureLine;
        return false;
    }
    // The cut can break the JSON: in {"baseCDN":"a, a zero byte, then b"}, the zero is at index
    // 13, so 13 bytes remain, the string is never closed and the later parse fails.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    *text = QString::fromUtf8(bytes);
    return true;
}

// False stands for both an unreadable file and text that does not parse, but the failure line is
// printed just for a file that could not be opened. The && keeps the parser from running on text
// that was never filled.
bool readConfigObject(const QString &path, const char *failureLine, QJsonObject *object)
{
    QString text;
    return readConfigFile(path, failureLine, &text) && parseObject(text, object);
}

// url, md5 and pwd of the object homeZip.
void homeZipFields(const QJsonObject &root, QString &url, QString &md5, QString &pwd)
{
    // toObject() gives an empty object when homeZip is missing or is not an object, so the three
    // lookups below then yield empty strings without a separate check.
    const QJsonObject zip = root.value(QStringLiteral("homeZip")).toObject();
    url = zip.value(QStringLiteral("url")).toString();
    md5 = zip.value(QStringLiteral("md5")).toString();
    pwd = zip.value(QStringLiteral("pwd")).toString();
}

}  // namespace

// A baseCDN that is not a string, such as the number 5, gives an empty result, the same as a
// missing member or unparsable text.
void pubFunc::GetBaseCDNByContent(const QString &json, QString &baseCDN)
{
    baseCDN.clear();
    QJsonObject root;
    if (json.isEmpty() || !parseObject(json, &root))
        return;
    baseCDN = root.value(QStringLiteral("baseCDN")).toString();
}

// The three outputs are independent: {"homeZip":{"url":"u","md5":"m"}} fills url and md5 and
// leaves pwd empty. Callers must check each one they need.
void pubFunc::GetHomeZipInfoByContent(const QString &json, QString &url, QString &md5, QString &pwd)
{
    url.clear();
    md5.clear();
    pwd.clear();
    QJsonObject root;
    if (json.isEmpty() || !parseObject(json, &root))
        return;
    homeZipFields(root, url, md5, pwd);
}

// Gives three answers: empty when the text is empty or does not parse, "1" for a JSON true, and
// "0" for everything else. The string "true" is not a boolean, so it gives "0", as does a missing
// member.
void pubFunc::GetUseClientCerSSLByContent(const QString &json, QString &flag)
{
    flag.clear();
    QJsonObject root;
    if (json.isEmpty() || !parseObject(json, &root))
        return;
    flag = root.value(QStringLiteral("useClientCerSSL")).toBool(false) ? QStringLiteral("1")
                                                                        : QStringLiteral("0");
}

// The caller chooses the top-level member through key, so despite the name any string member can
// be read.
void pubFunc::GetJsonBaseCDN(const QString &path, const QString &key, QString &value)
{
    value.clear();
    QJsonObject root;
    if (readConfigObject(path, kFailedConfigJson, &root))
        value = root.value(key).toString();
}

void pubFunc::GetJsonHomeZip(const QString &path, QString &url, QString &md5, QString &pwd)
{
    url.clear();
    md5.clear();
    pwd.clear();
    QJsonObject root;
    if (readConfigObject(path, kFailedBrowserConfig, &root))
        homeZipFields(root, url, md5, pwd);
}

// The flag has two different defaults. A file that cannot be read or parsed leaves it true, while
// one that parses but lacks the member, or holds something other than a boolean there, makes it
// false.
void pubFunc::GetJsonUseClientCerSSL(const QString &path, bool &flag)
{
    // Set before the read, since the failure path below assigns nothing.
    flag = true;
    QJsonObject root;
    if (readConfigObject(path, kFailedConfigJson, &root))
        flag = root.value(QStringLiteral("useClientCerSSL")).toBool(false);
}

void pubFunc::GetJsonServerCerList(const QString &path, QString &gmUrl, QString &gmMd5, QString &rsaUrl,
                                   QString &rsaMd5)
{
    gmUrl.clear();
    gmMd5.clear();
    rsaUrl.clear();
    rsaMd5.clear();
    QJsonObject root;
    if (!readConfigObject(path, kFailedConfigJson, &root))
        return;
    const QJsonObject list = root.value(QStringLiteral("serverCerList")).toObject();
    const QJsonObject gm = list.value(QStringLiteral("gmList")).toObject();
    const QJsonObject rsa = list.value(QStringLiteral("rsaList")).toObject();
    // Both lists must have content, or all four outputs stay empty. The check is on the objects
    // and not their members: a gmList holding just a url still passes and leaves gmMd5 empty.
    if (gm.isEmpty() || rsa.isEmpty())
        return;
    gmUrl = gm.value(QStringLiteral("url")).toString();
    gmMd5 = gm.value(QStringLiteral("md5")).toString();
    rsaUrl = rsa.value(QStringLiteral("url")).toString();
    rsaMd5 = rsa.value(QStringLiteral("md5")).toString();
}

void pubFunc::GetJsonClientCerList(const QString &path, QString &gmUrl, QString &gmMd5, QString &gmPwd,
                                   QString &rsaUrl, QString &rsaMd5, QString &rsaPwd)
{
    // The list holds pointers so that the loop clears the caller's strings and not copies of them.
    for (QString *out : {&gmUrl, &gmMd5, &gmPwd, &rsaUrl, &rsaMd5, &rsaPwd})
        out->clear();
    QJsonObject root;
    if (!readConfigObject(path, kFailedConfigJson, &root))
        return;
    const QJsonObject list = root.value(QStringLiteral("clientCerList")).toObject();
    const QJsonObject gm = list.value(QStringLiteral("gmCer")).toObject();
    const QJsonObject rsa = list.value(QStringLiteral("rsaCer")).toObject();
    // A half-configured pair is dropped whole: with a complete gmCer and an rsaCer that is
    // missing, empty or a plain string, none of the six outputs is filled.
    if (gm.isEmpty() || rsa.isEmpty())
        return;
    gmUrl = gm.value(QStringLiteral("url")).toString();
    gmMd5 = gm.value(QStringLiteral("md5")).toString();
    gmPwd = gm.value(QStringLiteral("pwd")).toString();
    rsaUrl = rsa.value(QStringLiteral("url")).toString();
    rsaMd5 = rsa.value(QStringLiteral("md5")).toString();
    rsaPwd = rsa.value(QStringLiteral("pwd")).toString();
}

void pubFunc::GetJsonGmSSLStrategy(const QString &path, QString &strategy)
{
    // The strategy's form is not settled; the file is read for its open failure line only.
    strategy.clear();
    QJsonObject root;
    readConfigObject(path, kFailedConfigJson, &root);
}
