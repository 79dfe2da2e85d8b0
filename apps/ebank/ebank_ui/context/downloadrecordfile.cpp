/*
 * Loads and stores the download list by copying DownloadRecord structs to and from disk as raw
 * bytes, which works because the struct's layout is fixed by static_asserts. The other functions
 * prepare records for that: a zeroed record, a next number, and text moved in and out of
 * fixed-width fields.
 */
#include "apps/ebank/ebank_ui/context/downloadrecordfile.h"

#include "apps/ebank/services/wholefile/limitedfile.h"
#include "apps/ebank/services/wholefile/wholefile.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ebank_ui {

std::vector<DownloadRecord> ReadDownloadRecords(const QString &path)
{
    std::vector<DownloadRecord> records;
    QFile file;
    // The limit is in bytes: 10000 records of 492 bytes make 4,920,000.
    if (OpenLimitedFile(file, path, qint64(kMaxDownloadRecords * sizeof(DownloadRecord))) != LimitedFile::Opened)
        return records;
    for (;;) {
        DownloadRecord record;
        if (file.read(reinterpret_cast<char *>(&record), sizeof record) != qint64(sizeof record))
            break;
        records.push_back(record);
    }
    return records;
}

bool WriteDownloadRecords(const QString &path, const std::vector<DownloadRecord> &records)
{
    const qint64 size = qint64(records.size() * sizeof(DownloadRecord));
    // fromRawData copies nothing; the array borrows the memory of records, which must stay
    // unchanged until the write returns.
    return WriteWholeFile(path, QByteArray::fromRawData(reinterpret_cast<const char *>(records.data()), int(size)));
}

int32_t NextDownloadRecordNumber(const std::vector<DownloadRecord> &records)
{
    // max_element on an empty list returns end(), which must not be dereferenced.
    if (records.empty())
        return 1;
    const int32_t largest = std::max_element(records.begin(), records.end(), [](const DownloadRecord &a,
                                                                               const DownloadRecord &b) {
                                return a.nID < b.nID;
                            })->nID;
    return largest == std::numeric_limits<int32_t>::max() ? largest : largest + 1;
}

std::string RecordFieldText(const char *field, size_t width)
{
    // A field filled to its last byte has no terminator, so the search stops at width.
    return std::string(field, strnlen(field, width));
}

bool SetRecordFieldText(char *field, size_t width, const std::string &text)
{
    // Clears what a longer earlier text would leave behind the new one.
    std::memset(field, 0, width);
    if (width == 0)
        return text.empty();
    // One byte stays zero as the end mark: a 100-byte filename holds at most 99 bytes of text.
    size_t length = std::min(text.size(), width - 1);
    const bool whole = length == text.size();
    // Never cut inside a character: step back over continuation bytes.
    if (!whole) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text.data(), length);
    return whole;
}

DownloadRecord EmptyDownloadRecord()
{
    DownloadRecord record;
    std::memset(&record, 0, sizeof record);
    return record;
}

}  // namespace ebank_ui
