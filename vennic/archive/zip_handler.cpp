#include "vennic/archive/zip_handler.h"

#include <QFile>
#include <QString>

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vennic {

const char ZipHandler::kFallbackText[] = "If you see this message, your unzip password might be wrong!";
static_assert(sizeof(ZipHandler::kFallbackText) == ZipHandler::kFallbackSize, "60 characters and a zero byte");

namespace {

// Entry flag bits of the zip format.
constexpr unsigned long kFlagEncrypted = 0x1;
constexpr unsigned long kFlagDataDescriptor = 0x8;
constexpr int kCryptHeaderSize = 12;

// The ZipCrypto key schedule (PKWARE's traditional encryption), used only to test the
// password against the check byte of an entry's encryption header, as unzip tools do
// before they decompress. minizip skips that test.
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

// An archive positioned on an opened entry; closes what it opened.
class OpenEntry {
public:
    ~OpenEntry()
    {
        if (m_entryOpen)
            unzCloseCurrentFile(m_zip);
        if (m_zip)
            unzClose(m_zip);
    }

    // Opens the entry; false for every case in which no handler is made.
    bool open(const std::wstring &entryName, const std::wstring &archivePath, const std::wstring &password)
    {
        const QByteArray path = QFile::encodeName(QString::fromStdWString(archivePath));
        const std::string name = narrow(entryName);
        if (path.isEmpty() || name.empty())
            return false;
        m_path = path;
        m_zip = unzOpen64(path.constData());
        if (!m_zip)
            return false;
        if (unzLocateFile(m_zip, name.c_str(), 2 /* ignore letter case */) != UNZ_OK)
            return false;
        if (unzGetCurrentFileInfo64(m_zip, &m_info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // An entry stored without encryption is read as it is; minizip would otherwise
        // "decrypt" it with any password given.
        const bool encrypted = (m_info.flag & kFlagEncrypted) != 0;
        m_password = narrow(password);
        if (encrypted && m_password.empty())
            return false;
        if (unzOpenCurrentFilePassword(m_zip, encrypted ? m_password.c_str() : nullptr) != UNZ_OK)
            return false;
        m_entryOpen = true;
        if (encrypted && !passwordPassesCheck())
            return false;
        return m_info.uncompressed_size >= 1 && int64_t(m_info.uncompressed_size) <= ZipHandler::kMaxEntrySize;
    }

    // Reads the whole entry; false when the data does not decompress to its size or fails
    // its CRC.
    bool read(char *data, int64_t size)
    {
        int64_t done = 0;
        while (done < size) {
            const unsigned chunk = unsigned(std::min<int64_t>(size - done, 1 << 20));
            const int n = unzReadCurrentFile(m_zip, data + done, chunk);
            if (n <= 0)
                return false;
            done += n;
        }
        const int closed = unzCloseCurrentFile(m_zip);
        m_entryOpen = false;
        return closed == UNZ_OK;
    }

    int64_t size() const { return int64_t(m_info.uncompressed_size); }

private:
    bool passwordPassesCheck() const
    {
        const ZPOS64_T dataStart = unzGetCurrentFileZStreamPos64(m_zip);
        if (dataStart < kCryptHeaderSize)
            return false;
        QFile file(QFile::decodeName(m_path));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(qint64(dataStart - kCryptHeaderSize)))
            return false;
        const QByteArray header = file.read(kCryptHeaderSize);
        if (header.size() != kCryptHeaderSize)
            return false;
        ZipCryptoKeys keys(m_password);
        unsigned char last = 0;
        for (char c : header)
            last = keys.decrypt(static_cast<unsigned char>(c));
        const unsigned char expected = (m_info.flag & kFlagDataDescriptor)
                                           ? static_cast<unsigned char>((m_info.dosDate >> 8) & 0xff)
                                           : static_cast<unsigned char>((m_info.crc >> 24) & 0xff);
        return last == expected;
    }

    QByteArray m_path;
    std::string m_password;
    unzFile m_zip = nullptr;
    unz_file_info64 m_info{};
    bool m_entryOpen = false;
};

}  // namespace

ZipHandler::ZipHandler(int64_t size) : m_size(std::max<int64_t>(0, size)), m_data(size_t(m_size), '\0') {}

ZipHandler::~ZipHandler() = default;

std::shared_ptr<ZipHandler> ZipHandler::CreateZipHandler(const std::wstring &entryName,
                                                         const std::wstring &archivePath,
                                                         const std::wstring &password)
{
    OpenEntry entry;
    if (!entry.open(entryName, archivePath, password))
        return nullptr;
    auto handler = std::make_shared<ZipHandler>(entry.size());
    if (!entry.read(handler->GetFileMemPtr(), handler->GetSize())) {
        handler = std::make_shared<ZipHandler>(int64_t(kFallbackSize));
        std::memcpy(handler->GetFileMemPtr(), kFallbackText, kFallbackSize);
    }
    return handler;
}

bool ZipHandler::HasEntry(const std::wstring &entryName, const std::wstring &archivePath,
                          const std::wstring &password)
{
    OpenEntry entry;
    return entry.open(entryName, archivePath, password);
}

size_t ZipHandler::Read(void *ptr, size_t size, size_t n)
{
    if (m_position < 0 || m_position >= m_size || !ptr)
        return 0;
    const size_t wanted = size * n;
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
