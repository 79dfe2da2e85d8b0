#include "testsupport/file_size_limit.h"

namespace testsupport {

FileSizeLimit::FileSizeLimit(rlim_t maxBytes)
{
    if (::getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (::sigaction(SIGXFSZ, &ignore, &m_previousAction) != 0)
        return;
    struct rlimit limited = m_previous;
    limited.rlim_cur = maxBytes;
    m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!m_active)
        ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
}

FileSizeLimit::~FileSizeLimit()
{
    if (!m_active)
        return;
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
}

}  // namespace testsupport
