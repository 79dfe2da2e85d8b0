// The download record file as a damaged or hostile disk may hold it: the bytes are the file.
// Whatever is read must write back to the same records.
#include "apps/ebank/ebank_ui/context/downloadrecordfile.h"

#include "testsupport/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>


// Reads the input as a record file, runs the number and field helpers over whatever came out, then
// writes the records to a second file and reads them again. An abort marks a broken rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = testsupport::writeFuzzInput(QStringLiteral("downloaded.dat"), data, size);

    const std::vector<DownloadRecord> records = ebank_ui::ReadDownloadRecords(path);
    // Only the call matters here: nID can hold any value, the largest integer included.
    ebank_ui::NextDownloadRecordNumber(records);
    for (const DownloadRecord &record : records) {
        for (const std::string &text :
             {ebank_ui::RecordFieldText(record.filename), ebank_ui::RecordFieldText(record.bytesReceived),
              ebank_ui::RecordFieldText(record.totalBytes), ebank_ui::RecordFieldText(record.state),
              ebank_ui::RecordFieldText(record.StartTime), ebank_ui::RecordFieldText(record.EndTime),
              ebank_ui::RecordFieldText(record.SavePath)}) {
            // A zero inside the text would mean the field was read past its end mark.
            if (text.find('\0') != std::string::npos)
                std::abort();
        }
    }

    const QString copy = testsupport::writeFuzzInput(QStringLiteral("copy.dat"), nullptr, 0);
    if (!ebank_ui::WriteDownloadRecords(copy, records))
        std::abort();
    const std::vector<DownloadRecord> again = ebank_ui::ReadDownloadRecords(copy);
    // Compared with the records, not the input, because a short last block is dropped on reading.
    // Sizes are checked first so that memcmp stays within both lists.
    if (again.size() != records.size() ||
        (!records.empty() && std::memcmp(again.data(), records.data(), records.size() * sizeof records[0]) != 0))
        std::abort();
    return 0;
}
