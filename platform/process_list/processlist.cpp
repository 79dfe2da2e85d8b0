/*
 * Counts processes by walking the numbered folders of a proc file system and asking a predicate
 * about each. The two public functions differ in that predicate: one compares names exactly, the
 * other searches the joined command line. An empty search value returns 0 before any folder is
 * read.
 */
#include "platform/process_list/processlist.h"

#include <QDir>
#include <QFile>

namespace processlist {

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(4096);
}

bool isNamed(const QString &processFolder, const QByteArray &name)
{
    QByteArray comm = readSmallFile(processFolder + QStringLiteral("/comm"));
    if (comm.endsWith('\n'))
        comm.chop(1);
    if (comm == name)
        return true;
    // argv[0] is the first zero-terminated string of cmdline.
    const QByteArray cmdline = readSmallFile(processFolder + QStringLiteral("/cmdline"));
    const QByteArray program = cmdline.left(cmdline.indexOf('\0'));
    // With no slash, lastIndexOf gives -1 and mid(0) keeps the whole text. "/usr/sbin/firewalld"
    // becomes "firewalld".
    return !program.isEmpty() && program.mid(program.lastIndexOf('/') + 1) == name;
}

bool commandLineContains(const QString &processFolder, const QByteArray &text)
{
    QFile file(processFolder + QStringLiteral("/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return false;  // the process has ended meanwhile
    QByteArray line = file.readAll();
    // The last terminator becomes a blank too: "SafeInput\0-d\0" reads "SafeInput -d ".
    line.replace('\0', ' ');
    return line.contains(text);
}

// The processes of procRoot for which matches holds.
template <typename Match>
int countProcesses(const QString &procRoot, Match matches)
{
    int count = 0;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        // Just the flag matters here: it rejects entries such as "self" and "12a".
        entry.toUInt(&isPid);
        if (isPid && matches(procRoot + QLatin1Char('/') + entry))
            ++count;
    }
    return count;
}

}  // namespace

int countProcessesNamed(const QString &name, const QString &procRoot)
{
    if (name.isEmpty())
        return 0;
    // The proc files are read as raw bytes, so the name is turned into bytes once, before the
    // walk.
    const QByteArray wanted = QFile::encodeName(name);
    return countProcesses(procRoot, [&](const QString &folder) { return isNamed(folder, wanted); });
}

int countProcessesWhoseCommandLineContains(const QString &text, const QString &procRoot)
{
    if (text.isEmpty())
        return 0;
    const QByteArray wanted = text.toUtf8();
    return countProcesses(procRoot, [&](const QString &folder) { return commandLineContains(folder, wanted); });
}

}  // namespace processlist
