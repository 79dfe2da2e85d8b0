#pragma once

#include <cstddef>
#include <cstdint>

// One completed download as the download record file holds it: 492 bytes, the same in
// memory and on disk, read and written as whole blocks. Text fields are UTF-8, end at
// their first zero byte or at the end of the field, and are written zero-padded.
struct DownloadRecord {
    int32_t nID;              // record number (machine byte order)
    char filename[100];       // file name part of SavePath
    char bytesReceived[30];   // decimal text of a signed 64-bit count
    char totalBytes[30];      // decimal text of a signed 64-bit count
    uint8_t bIsComplete;      // 1 for every record the client writes
    char state[20];           // "resume", "pause", "cancel" or empty
    char StartTime[25];       // local time, "YYYY-MM-DD hh:mm:ss"
    char EndTime[25];
    char SavePath[256];       // full path of the saved file
    uint8_t padding;          // written as 0
};

static_assert(sizeof(DownloadRecord) == 492, "the record file's block size");
static_assert(offsetof(DownloadRecord, nID) == 0, "record layout");
static_assert(offsetof(DownloadRecord, filename) == 4, "record layout");
static_assert(offsetof(DownloadRecord, bytesReceived) == 104, "record layout");
static_assert(offsetof(DownloadRecord, totalBytes) == 134, "record layout");
static_assert(offsetof(DownloadRecord, bIsComplete) == 164, "record layout");
static_assert(offsetof(DownloadRecord, state) == 165, "record layout");
static_assert(offsetof(DownloadRecord, StartTime) == 185, "record layout");
static_assert(offsetof(DownloadRecord, EndTime) == 210, "record layout");
static_assert(offsetof(DownloadRecord, SavePath) == 235, "record layout");
static_assert(offsetof(DownloadRecord, padding) == 491, "record layout");
