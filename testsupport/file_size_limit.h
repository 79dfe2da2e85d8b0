#pragma once

#include <sys/resource.h>

#include <csignal>

namespace testsupport {

// Makes this process write as on a full disk while it lives: no file may grow past
// maxBytes, and a write beyond that fails with EFBIG instead of raising SIGXFSZ. Both the
// limit and the signal's handling are put back at the end.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit is in force.
    bool active() const { return m_active; }

private:
    struct rlimit m_previous {};
    struct sigaction m_previousAction {};
    bool m_active = false;
};

}  // namespace testsupport
