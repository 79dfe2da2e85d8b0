/*
 * Probes a path by opening it and closing it at once, reading nothing.
 */
#include "apps/ebank/ebank_ui/mainwindow/filecheck.h"

#include <fcntl.h>
#include <unistd.h>

namespace ebank_ui {

bool OpensForReading(const QString &path)
{
    if (path.isEmpty())
        return false;
    // O_CLOEXEC keeps the descriptor from programs started meanwhile.
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

}  // namespace ebank_ui
