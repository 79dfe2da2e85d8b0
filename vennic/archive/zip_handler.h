#pragma once
// One entry of a password-protected zip archive (ZipCrypto), decompressed whole into memory
// and offered as a stream.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vennic {

class ZipHandler {
public:
    // Entries larger than this are refused, so a damaged or hostile directory entry cannot
    // make the client allocate without bound.
    static constexpr int64_t kMaxEntrySize = int64_t(256) * 1024 * 1024;
    // What a page gets when the password passed the check at opening but does not decrypt
    // the entry: these 60 characters and a zero byte.
    static const char kFallbackText[];
    static constexpr size_t kFallbackSize = 61;

    // A handler of size zero-filled bytes; the creator fills them through GetFileMemPtr.
    explicit ZipHandler(int64_t size);
    // A handler of these bytes.
    explicit ZipHandler(std::vector<char> data);
    ~ZipHandler();
    ZipHandler(const ZipHandler &) = delete;
    ZipHandler &operator=(const ZipHandler &) = delete;

    // The entry (name matched ignoring letter case) of the archive read with the password
    // (empty: none). Null for a missing or unreadable archive, a missing entry, a password
    // refused at opening, or an entry that IsReadableRecord refuses. A password that passes
    // the check at opening but does not decrypt the entry, or data that fails to decompress
    // or fails its CRC, gives the fallback text. The archive is opened only when its
    // directory in memory (FindArchiveEntry) lists the entry, and the entry is found there
    // without a search.
    static std::shared_ptr<ZipHandler> CreateZipHandler(const std::wstring &entryName,
                                                        const std::wstring &archivePath,
                                                        const std::wstring &password);
    // Whether an entry recorded in an archive's directory with these facts can be read: not
    // empty, within kMaxEntrySize, and sizes its method can give (a stored entry's two sizes
    // agree after the encryption header, a deflated one expands no more than deflate can).
    static bool IsReadableRecord(int64_t size, int64_t compressedSize, int method, bool encrypted);

    // Copies up to size * n bytes and answers the number of bytes copied.
    size_t Read(void *ptr, size_t size, size_t n);
    // whence 0: from the start, 1: from the position, 2: from the end; always answers 0.
    int Seek(int64_t offset, int whence);
    int64_t Tell();
    int Eof();
    bool MayBlock();

    char *GetFileMemPtr();
    int64_t GetSize() const;

private:
    int64_t m_size;
    std::vector<char> m_data;
    int64_t m_position = 0;
};

}  // namespace vennic
