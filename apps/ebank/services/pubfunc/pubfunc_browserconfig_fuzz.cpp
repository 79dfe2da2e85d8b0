// The browser-configuration readers on what a server or a damaged disk may hand them: the
// bytes are the decrypted configuration text and, for the file readers, the file.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "testsupport/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    testsupport::quietFuzzLog();
    pubFunc *pub = pubFunc::GetInstance();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    QString a, b, c, d, e, f;
    pub->GetBaseCDNByContent(text, a);
    pub->GetHomeZipInfoByContent(text, a, b, c);
    pub->GetUseClientCerSSLByContent(text, a);

    const QString path = testsupport::writeFuzzInput(QStringLiteral("BrowserConfig.json"), data, size);

    bool flag = false;
    pub->GetJsonBaseCDN(path, QStringLiteral("baseCDN"), a);
    pub->GetJsonHomeZip(path, a, b, c);
    pub->GetJsonUseClientCerSSL(path, flag);
    pub->GetJsonServerCerList(path, a, b, c, d);
    pub->GetJsonClientCerList(path, a, b, c, d, e, f);
    pub->GetJsonGmSSLStrategy(path, a);
    return 0;
}
