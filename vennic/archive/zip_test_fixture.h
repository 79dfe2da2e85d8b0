#pragma once
// Tests and benchmarks only: makes zip archives with the system's zip tool (ZipCrypto with
// -P), from files written into a scratch folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vennic {
namespace testing {

// Writes files (relative name → bytes) under folder/src and zips them into archive, with
// password when it is not empty. extraArgs go before the archive name (for example "-0"
// to store without compression). Answers whether zip succeeded.
inline bool MakeZip(const QString &folder, const QString &archive, const QString &password,
                    const QMap<QString, QByteArray> &files, const QStringList &extraArgs = {})
{
    const QString src = folder + QStringLiteral("/src-") + QFileInfo(archive).completeBaseName();
    QDir(src).removeRecursively();
    QDir().mkpath(src);
    QStringList names;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = src + QLatin1Char('/') + it.key();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
            return false;
        names << it.key();
    }
    QFile::remove(archive);
    QStringList args = {QStringLiteral("-q"), QStringLiteral("-X")};
    if (!password.isEmpty())
        args << QStringLiteral("-P") << password;
    args << extraArgs << QFileInfo(archive).absoluteFilePath() << names;
    QProcess zip;
    zip.setWorkingDirectory(src);
    zip.start(QStringLiteral("zip"), args);
    return zip.waitForFinished(60000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}

// Bytes that do not compress.
inline QByteArray NoiseBytes(int size, quint32 seed = 12345)
{
    QByteArray bytes(size, '\0');
    quint32 x = seed;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xff);
    }
    return bytes;
}

// Bytes that compress well (repeated text with a counter).
inline QByteArray TextBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    for (int i = 0; bytes.size() < size; ++i)
        bytes += "<div class=\"row\">line " + QByteArray::number(i) + " of the built-in page</div>\n";
    bytes.truncate(size);
    return bytes;
}

}  // namespace testing
}  // namespace vennic
