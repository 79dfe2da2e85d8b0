// The browser-configuration readers on what a server or a damaged disk may hand them: the
// bytes are the decrypted configuration text and, for the file readers, the file.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QTemporaryDir &scratch()
{
    static QTemporaryDir *dir = [] {
        auto *d = new QTemporaryDir;
        if (!d->isValid())
            std::abort();
        return d;
    }();
    return *dir;
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qInstallMessageHandler(quiet);
    pubFunc *pub = pubFunc::GetInstance();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QString a, b, c, d, e, f;
    pub->GetBaseCDNByContent(text, a);
    pub->GetHomeZipInfoByContent(text, a, b, c);
    pub->GetUseClientCerSSLByContent(text, a);

    const QString path = scratch().filePath(QStringLiteral("BrowserConfig.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    bool flag = false;
    pub->GetJsonBaseCDN(path, QStringLiteral("baseCDN"), a);
    pub->GetJsonHomeZip(path, a, b, c);
    pub->GetJsonUseClientCerSSL(path, flag);
    pub->GetJsonServerCerList(path, a, b, c, d);
    pub->GetJsonClientCerList(path, a, b, c, d, e, f);
    pub->GetJsonGmSSLStrategy(path, a);
    return 0;
}
