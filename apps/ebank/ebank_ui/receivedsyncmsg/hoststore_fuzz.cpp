// The per-host store files as a damaged disk or another program may leave them: the bytes are
// the file. A value set in it must read back.
#include "apps/ebank/ebank_ui/receivedsyncmsg/hoststore.h"

#include "testsupport/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const std::string kStoreKey = "0123456789abcdef";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    testsupport::quietFuzzLog();
    const QString path = testsupport::writeFuzzInput(QStringLiteral("local_ebank.dorvan.test.json"), data, size);

    GetConfigByFile(path, QStringLiteral("问候"), kStoreKey);
    GetConfigByFile(path, QString(), kStoreKey);
    const QString value = QStringLiteral("你好 \"\\\n");
    if (StoreConfigByFile(path, QStringLiteral("k"), value, kStoreKey) &&
        GetConfigByFile(path, QStringLiteral("k"), kStoreKey) != value)
        std::abort();
    return 0;
}
