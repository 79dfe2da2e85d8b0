#pragma once
// What the fuzz targets share: their input written as a file in a scratch folder that lives as
// long as the fuzzing process, and a log that stays quiet so the fuzzer's own output is read.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace testsupport {

// Writes data to the file name in the scratch folder and answers its path.
inline QString writeFuzzInput(const QString &name, const uint8_t *data, size_t size)
{
    static QTemporaryDir *scratch = [] {
        auto *dir = new QTemporaryDir;
        if (!dir->isValid())
            std::abort();
        return dir;
    }();
    const QString path = scratch->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    return path;
}

inline void quietFuzzLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

}  // namespace testsupport
