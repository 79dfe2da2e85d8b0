/*
 * Looks for the home folder in the environment first and in the password database second, trimming
 * either result the same way.
 */
#include "platform/system_info/home_folder.h"

#include <QFile>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace system_info {

namespace {

QString withoutTrailingSlash(QString path)
{
    // Stopping at one character keeps the root folder "/"; "/home/u//" becomes "/home/u".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString passwordDatabaseHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    // The strings of entry point into this buffer, so it must live until pw_dir is decoded.
    std::vector<char> buffer(static_cast<size_t>(size));
    struct passwd entry {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        return QString();
    return QFile::decodeName(found->pw_dir);
}

}  // namespace

QString homeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return withoutTrailingSlash(QFile::decodeName(home));
    return withoutTrailingSlash(passwordDatabaseHome());
}

}  // namespace system_info
