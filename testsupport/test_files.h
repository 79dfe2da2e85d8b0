#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The file's bytes, or "<missing>" when it cannot be read, so that a comparison with the
// expected bytes fails with a readable message.
QByteArray fileContent(const QString &path);

// Writes the bytes as the whole file, creating its folder; a failure fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);

}  // namespace testsupport
