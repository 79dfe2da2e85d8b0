#include "vennic/archive/archive_file_io.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vennic {
namespace {

constexpr uint64_t kWindowBytes = 64 * 1024;

struct WindowedFile {
    int fd = -1;
    uint64_t size = 0;
    uint64_t position = 0;
    uint64_t windowStart = 0;
    std::vector<char> window;
    bool failed = false;

    // Reads the window that holds position, and as much as possible of the wanted bytes
    // after it. A short step backwards (the search for the directory's end) takes the
    // window that ends there instead.
    bool fill(uint64_t wanted)
    {
        const uint64_t end = std::min(size, position + wanted);
        uint64_t start = position;
        if (!window.empty() && position < windowStart && windowStart - position < kWindowBytes)
            start = std::min(position, end > kWindowBytes ? end - kWindowBytes : 0);
        window.resize(size_t(std::min(kWindowBytes, size - start)));
        size_t filled = 0;
        while (filled < window.size()) {
            const ssize_t n = ::pread(fd, window.data() + filled, window.size() - filled, off_t(start + filled));
            if (n <= 0)
                break;
            filled += size_t(n);
        }
        window.resize(filled);
        windowStart = start;
        return position >= start && position < start + filled;
    }
};

voidpf openFile(voidpf, const void *name, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // Without waiting: a named pipe in the archive's place is refused below, never waited on.
    const int fd = ::open(static_cast<const char *>(name), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto *file = new WindowedFile;
    file->fd = fd;
    file->size = uint64_t(info.st_size);
    return file;
}

uLong readFile(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *file = static_cast<WindowedFile *>(stream);
    char *out = static_cast<char *>(buffer);
    uLong done = 0;
    while (done < size && file->position < file->size) {
        const bool inWindow =
            file->position >= file->windowStart && file->position < file->windowStart + file->window.size();
        if (!inWindow && !file->fill(size - done)) {
            file->failed = true;
            break;
        }
        const uint64_t offset = file->position - file->windowStart;
        const uLong n = uLong(std::min<uint64_t>(size - done, file->window.size() - offset));
        std::memcpy(out + done, file->window.data() + offset, n);
        done += n;
        file->position += n;
    }
    return done;
}

uLong writeFile(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T tellFile(voidpf, voidpf stream)
{
    return static_cast<WindowedFile *>(stream)->position;
}

long seekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<WindowedFile *>(stream);
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = file->size; break;
    default: return -1;
    }
    if (offset > UINT64_MAX - base)
        return -1;
    file->position = base + offset;
    return 0;
}

int closeFile(voidpf, voidpf stream)
{
    auto *file = static_cast<WindowedFile *>(stream);
    const int result = ::close(file->fd);
    delete file;
    return result;
}

int fileError(voidpf, voidpf stream)
{
    return static_cast<WindowedFile *>(stream)->failed ? 1 : 0;
}

}  // namespace

unzFile OpenArchive(const QString &path)
{
    zlib_filefunc64_def functions{openFile, readFile, writeFile, tellFile, seekFile, closeFile, fileError, nullptr};
    const QByteArray name = QFile::encodeName(path);
    return name.isEmpty() ? nullptr : unzOpen2_64(name.constData(), &functions);
}

}  // namespace vennic
