/*
 * Writes bytes to a temporary file through QSaveFile and swaps it in for the target only at
 * commit. The calls run open, write any number of times, then commit or cancel. The first failure
 * sets a flag that turns later writes into no-ops and makes commit discard the temporary file;
 * open clears it.
 */
#include "apps/ebank/services/wholefile/wholefile.h"

#include "platform/ownerfiles/ownerfiles.h"

#include <QDebug>

#include <cerrno>

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    WholeFileWriter writer(path);
    if (!writer.open())
        return false;
    writer.write(bytes);
    return writer.commit();
}

WholeFileWriter::WholeFileWriter(const QString &path) : m_file(path) {}

WholeFileWriter::~WholeFileWriter()
{
    // Does nothing after commit or an earlier cancel, as the file is closed by then.
    cancel();
}

bool WholeFileWriter::open()
{
    m_failed = false;
    if (m_file.open(QIODevice::WriteOnly)) {
        ownerfiles::Restrict(m_file);
        return true;
    }
    fail("open");
    return false;
}

void WholeFileWriter::write(const QByteArray &bytes)
{
    write(bytes.constData(), bytes.size());
}

void WholeFileWriter::write(const char *data, qint64 size)
{
    if (m_failed || !m_file.isOpen() || size <= 0)
        return;
    // A partial write counts as a failure: 400 of 1000 bytes taken would leave a cut file.
    if (m_file.write(data, size) != size)
        fail("write");
}

bool WholeFileWriter::commit()
{
    if (!m_file.isOpen())
        return false;
    // QSaveFile buffers: a write may only fail when the buffer reaches the disk.
    if (!m_failed && !m_file.flush())
        fail("flush");
    if (m_failed) {
        m_file.cancelWriting();
        m_file.commit();   // closes the temporary file and removes it
        return false;
    }
    if (m_file.commit())
        return true;
    qWarning().noquote() << QStringLiteral("Not written, the old file is kept: %1 (commit: %2)")
                                .arg(m_file.fileName(), m_file.errorString());
    return false;
}

void WholeFileWriter::cancel()
{
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit();
}

void WholeFileWriter::fail(const char *step)
{
    // Taken first: Qt's own text after a failed flush says only "Unknown error".
    const QString reason = qt_error_string(errno);
    // Only the first failure is logged, so one broken transfer gives one line.
    if (m_failed)
        return;
    m_failed = true;
    qWarning().noquote() << QStringLiteral("Not written, the old file is kept: %1 (%2: %3)")
                                .arg(m_file.fileName(), QLatin1String(step), reason);
}
