#include "vennic/archive/zip_handler.h"

#include "vennic/archive/archive_entry_names.h"
#include "vennic/archive/archive_file_io.h"

#include <QFile>
#include <QString>

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vennic {

const char ZipHandler::kFallbackText[] = "If you see this message, your unzip password might be wrong!";
static_assert(sizeof(ZipHandler::kFallbackText) == ZipHandler::kFallbackSize, "60 characters and a zero byte");

namespace {

// Entry flag bits of the zip format.
constexpr unsigned long kFlagEncrypted = 0x1;
constexpr unsigned long kFlagDataDescriptor = 0x8;
constexpr int kCryptHeaderSize = 12;
// Deflate cannot expand its input more than about 1032 times (258 bytes from 2 bits).
constexpr int64_t kMaxDeflateRatio = 1032;
// Output is produced and kept in steps of this size, so memory follows the data actually read.
constexpr size_t kReadStep = size_t(1) << 16;

// The ZipCrypto key schedule (PKWARE's traditional encryption): tests the password against
// the check byte of an entry's encryption header, as unzip tools do, and decrypts the data.
class ZipCryptoKeys {
public:
    explicit ZipCryptoKeys(const std::string &password) : m_table(get_crc_table())
    {
        for (unsigned char c : password)
            update(c);
    }

    unsigned char decrypt(unsigned char c)
    {
        const uint32_t temp = (m_keys[2] & 0xffff) | 2;
        const unsigned char plain = c ^ static_cast<unsigned char>(((temp * (temp ^ 1)) >> 8) & 0xff);
        update(plain);
        return plain;
    }

private:
    uint32_t crc32Byte(uint32_t crc, unsigned char b) const { return uint32_t(m_table[(crc ^ b) & 0xff]) ^ (crc >> 8); }
    void update(unsigned char c)
    {
        m_keys[0] = crc32Byte(m_keys[0], c);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
        m_keys[2] = crc32Byte(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }

    const z_crc_t *m_table;
    uint32_t m_keys[3] = {305419896u, 591751049u, 878082192u};
};

std::string narrow(const std::wstring &text)
{
    return QString::fromStdWString(text).toStdString();
}

// An archive positioned on one entry, opened raw: minizip finds the entry and hands over its
// stored bytes; the decryption (ZipCrypto), inflating and CRC test are done here, because
// Debian's minizip is built without decryption.
class OpenEntry {
public:
    ~OpenEntry()
    {
        if (m_entryOpen)
            unzCloseCurrentFile(m_zip);
        if (m_zip)
            unzClose(m_zip);
    }

    // Opens the entry and tests the password against its check byte; false for every case
    // in which no handler is made.
    bool open(const std::wstring &entryName, const std::wstring &archivePath, const std::wstring &password)
    {
        const std::string name = narrow(entryName);
        if (archivePath.empty() || name.empty())
            return false;
        ArchiveEntryPosition position;
        if (!FindArchiveEntry(archivePath, QString::fromStdString(name), &position))
            return false;
        m_zip = OpenArchive(QString::fromStdWString(archivePath));
        if (!m_zip || !locate(name, position))
            return false;
        if (!ZipHandler::IsReadableRecord(int64_t(m_info.uncompressed_size), int64_t(m_info.compressed_size),
                                          int(m_info.compression_method), (m_info.flag & kFlagEncrypted) != 0))
            return false;
        int method = 0;
        int level = 0;
        if (unzOpenCurrentFile2(m_zip, &method, &level, 1 /* raw */) != UNZ_OK)
            return false;
        m_entryOpen = true;
        m_method = method;
        m_encrypted = (m_info.flag & kFlagEncrypted) != 0;
        m_compressedLeft = int64_t(m_info.compressed_size);
        if (!m_encrypted)
            return true;  // stored without encryption: read as it is, whatever the password
        const std::string secret = narrow(password);
        if (secret.empty())
            return false;
        m_keys.reset(new ZipCryptoKeys(secret));
        unsigned char header[kCryptHeaderSize];
        if (m_compressedLeft < kCryptHeaderSize || readRaw(header, kCryptHeaderSize) != kCryptHeaderSize)
            return false;
        unsigned char last = 0;
        for (unsigned char c : header)
            last = m_keys->decrypt(c);
        const unsigned char expected = (m_info.flag & kFlagDataDescriptor)
                                           ? static_cast<unsigned char>((m_info.dosDate >> 8) & 0xff)
                                           : static_cast<unsigned char>((m_info.crc >> 24) & 0xff);
        return last == expected;
    }

    // Decompresses the whole entry into data, in steps, so that memory grows only with what
    // the archive really holds; false when the data does not decrypt and decompress to
    // exactly the entry's size with its CRC.
    bool read(std::vector<char> &data)
    {
        data.clear();
        if (m_method != 0 && m_method != Z_DEFLATED)
            return false;
        const int64_t size = this->size();
        if (m_compressedLeft <= 0)
            return false;
        z_stream stream{};
        if (m_method == Z_DEFLATED && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        // Buffers no larger than the entry: a small entry then costs no large allocation.
        std::vector<unsigned char> chunk(size_t(std::min<int64_t>(m_compressedLeft, int64_t(kReadStep))));
        std::vector<char> out(m_method == Z_DEFLATED ? size_t(std::min<int64_t>(size, int64_t(kReadStep))) : 0);
        data.reserve(size_t(std::min<int64_t>(size, int64_t(kReadStep))));
        bool ended = false;
        bool ok = true;
        while (ok && !ended && m_compressedLeft > 0) {
            const int n = readRaw(chunk.data(), int(std::min<int64_t>(m_compressedLeft, int64_t(chunk.size()))));
            if (n <= 0) {
                ok = false;
                break;
            }
            if (m_keys)
                for (int i = 0; i < n; ++i)
                    chunk[size_t(i)] = m_keys->decrypt(chunk[size_t(i)]);
            if (m_method == 0) {
                if (int64_t(data.size()) + n > size) {
                    ok = false;
                    break;
                }
                data.insert(data.end(), chunk.begin(), chunk.begin() + n);
                continue;
            }
            stream.next_in = chunk.data();
            stream.avail_in = uInt(n);
            while (stream.avail_in > 0 && !ended) {
                stream.next_out = reinterpret_cast<Bytef *>(out.data());
                stream.avail_out = uInt(out.size());
                const int status = inflate(&stream, Z_NO_FLUSH);
                const size_t produced = out.size() - stream.avail_out;
                if (int64_t(data.size() + produced) > size) {
                    ok = false;  // more data than the entry's size
                    break;
                }
                data.insert(data.end(), out.begin(), out.begin() + std::ptrdiff_t(produced));
                if (status == Z_STREAM_END) {
                    ended = true;
                } else if (status != Z_OK) {
                    ok = false;
                    break;
                }
            }
        }
        if (m_method == Z_DEFLATED) {
            ok = ok && ended;
            inflateEnd(&stream);
        }
        if (!ok || int64_t(data.size()) != size)
            return false;
        const uLong crc = crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.data()), data.size());
        return crc == uLong(m_info.crc);
    }

    int64_t size() const { return int64_t(m_info.uncompressed_size); }

private:
    // Moves to the entry where the directory in memory recorded it. Should the file have been
    // replaced since, with the same size and time, the record there is another one: then
    // the entry is searched for.
    bool locate(const std::string &name, const ArchiveEntryPosition &position)
    {
        unz64_file_pos recorded{position.directoryOffset, position.index};
        char found[4096];
        if (unzGoToFilePos64(m_zip, &recorded) != UNZ_OK
            || unzGetCurrentFileInfo64(m_zip, &m_info, found, sizeof found, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzStringFileNameCompare(found, name.c_str(), 2 /* ignore letter case */) != 0) {
            if (unzLocateFile(m_zip, name.c_str(), 2 /* ignore letter case */) != UNZ_OK)
                return false;
            return unzGetCurrentFileInfo64(m_zip, &m_info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
        }
        return true;
    }

    int readRaw(unsigned char *buffer, int length)
    {
        const int n = unzReadCurrentFile(m_zip, buffer, unsigned(length));
        if (n > 0)
            m_compressedLeft -= n;
        return n;
    }

    unzFile m_zip = nullptr;
    unz_file_info64 m_info{};
    bool m_entryOpen = false;
    bool m_encrypted = false;
    int m_method = 0;
    int64_t m_compressedLeft = 0;
    std::unique_ptr<ZipCryptoKeys> m_keys;
};

}  // namespace

bool ZipHandler::IsReadableRecord(int64_t size, int64_t compressedSize, int method, bool encrypted)
{
    if (size < 1 || size > kMaxEntrySize || compressedSize > kMaxEntrySize + kCryptHeaderSize)
        return false;
    const int64_t stored = compressedSize - (encrypted ? kCryptHeaderSize : 0);
    if (stored < 0)
        return false;
    if (method == 0)
        return stored == size;
    if (method == Z_DEFLATED)
        return size <= stored * kMaxDeflateRatio;
    return true;  // read() refuses other methods without allocating
}

ZipHandler::ZipHandler(int64_t size) : m_size(std::max<int64_t>(0, size)), m_data(size_t(m_size), '\0') {}

ZipHandler::ZipHandler(std::vector<char> data) : m_size(int64_t(data.size())), m_data(std::move(data)) {}

ZipHandler::~ZipHandler() = default;

std::shared_ptr<ZipHandler> ZipHandler::CreateZipHandler(const std::wstring &entryName,
                                                         const std::wstring &archivePath,
                                                         const std::wstring &password)
{
    OpenEntry entry;
    if (!entry.open(entryName, archivePath, password))
        return nullptr;
    std::vector<char> data;
    if (entry.read(data))
        return std::make_shared<ZipHandler>(std::move(data));
    return std::make_shared<ZipHandler>(std::vector<char>(kFallbackText, kFallbackText + kFallbackSize));
}

size_t ZipHandler::Read(void *ptr, size_t size, size_t n)
{
    if (m_position < 0 || m_position >= m_size || !ptr)
        return 0;
    const size_t wanted = (n != 0 && size > SIZE_MAX / n) ? SIZE_MAX : size * n;
    const size_t count = std::min(wanted, size_t(m_size - m_position));
    std::memcpy(ptr, m_data.data() + m_position, count);
    m_position += int64_t(count);
    return count;
}

int ZipHandler::Seek(int64_t offset, int whence)
{
    switch (whence) {
    case SEEK_SET: m_position = offset; break;
    case SEEK_CUR: m_position += offset; break;
    case SEEK_END: m_position = m_size + offset; break;
    default: break;
    }
    return 0;
}

int64_t ZipHandler::Tell()
{
    return m_position;
}

int ZipHandler::Eof()
{
    return m_position >= m_size ? 1 : 0;
}

bool ZipHandler::MayBlock()
{
    return false;
}

char *ZipHandler::GetFileMemPtr()
{
    return m_data.data();
}

int64_t ZipHandler::GetSize() const
{
    return m_size;
}

}  // namespace vennic
