#pragma once

#include "apps/ebank/ebank_ui/context/downloadrecord.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The download record file: a plain run of 492-byte records, no header, no count.
namespace ebank_ui {

// The most records a file may hold: each is a completed download, and each is sent to every
// download page when it opens.
constexpr size_t kMaxDownloadRecords = 10000;

// The records of the file at path, in file order. A missing or unreadable file gives none, and
// so does one refused (ReadLimitedFile) for being no regular file or holding more than
// kMaxDownloadRecords; a shorter last block (a write cut short) is left out.
std::vector<DownloadRecord> ReadDownloadRecords(const QString &path);

// Replaces the file at path with the records, whole or not at all: a failed write leaves
// the previous file as it was. The folder is not created. False when nothing was written.
bool WriteDownloadRecords(const QString &path, const std::vector<DownloadRecord> &records);

// The number of a record appended to records: the largest number plus 1, or 1 for an
// empty list. Numbers read from a file need not rise or be unique; at the largest 32-bit
// integer the number stays there instead of overflowing.
int32_t NextDownloadRecordNumber(const std::vector<DownloadRecord> &records);

// The text of a record field: up to its first zero byte, never past the field's end.
std::string RecordFieldText(const char *field, size_t width);
template <size_t N>
std::string RecordFieldText(const char (&field)[N])
{
    return RecordFieldText(field, N);
}

// Stores text zero-padded in a field. Text longer than the field less one byte is cut at
// a UTF-8 character boundary; false then.
bool SetRecordFieldText(char *field, size_t width, const std::string &text);
template <size_t N>
bool SetRecordFieldText(char (&field)[N], const std::string &text)
{
    return SetRecordFieldText(field, N, text);
}

// A record with every byte zero.
DownloadRecord EmptyDownloadRecord();

}  // namespace ebank_ui
