// The per-host store files as a damaged disk or another program may leave them: the bytes are
// the file. A value set in it must read back.
#include "apps/ebank/ebank_ui/receivedsyncmsg/hoststore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const std::string kStoreKey = "0123456789abcdef";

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
    const QString path = scratch().filePath(QStringLiteral("local_ebank.dorvan.test.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    GetConfigByFile(path, QStringLiteral("问候"), kStoreKey);
    GetConfigByFile(path, QString(), kStoreKey);
    const QString value = QStringLiteral("你好 \"\\\n");
    if (StoreConfigByFile(path, QStringLiteral("k"), value, kStoreKey) &&
        GetConfigByFile(path, QStringLiteral("k"), kStoreKey) != value)
        std::abort();
    return 0;
}
