#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Files that must survive are replaced whole or not at all, owner read and write only (they
// are the client's own, in its cache folder). QSaveFile alone is not enough:
// with Qt 5.15 its commit() can answer true after the final flush failed for lack of space
// and put an empty or cut temporary file in place of the old one. Every write and the flush
// are checked here before the commit; on any failure the writing is cancelled, the old file
// stays as it was and one line is logged.

// Replaces the file at path with bytes. False, with the old file kept, on any failure.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);

// The same for a file written in pieces (a download streamed to disk).
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString &path);
    ~WholeFileWriter();   // cancels an uncommitted file
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    // Starts the temporary file; false (logged) when it cannot be created.
    bool open();
    // Appends bytes; a short write is remembered and fails the commit.
    void write(const QByteArray &bytes);
    void write(const char *data, qint64 size);
    // Puts the file in place when every byte was written and flushed; otherwise cancels,
    // keeps the old file and logs why. Answers whether the file was replaced.
    bool commit();
    // Drops what was written; the old file stays.
    void cancel();
    // Whether a write failed already (the commit will fail), so a long download can stop early.
    bool failed() const { return m_failed; }

private:
    void fail(const char *step);

    QSaveFile m_file;
    bool m_failed = false;
};
