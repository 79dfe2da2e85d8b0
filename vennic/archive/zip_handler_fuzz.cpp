// The archive directory and zip entry reader on damaged and hostile archives: the bytes are
// the archive file, listed, read with and without the password, its entry streamed out in steps.
#include "vennic/archive/archive_entry_names.h"
#include "vennic/archive/zip_handler.h"

#include "testsupport/fuzz_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::wstring path = testsupport::writeFuzzInput(QStringLiteral("archive.zip"), data, size).toStdWString();
    for (const wchar_t *password : {L"pw", L""}) {
        for (const wchar_t *entry : {L"index.html", L"dir/page.html"}) {
            vennic::FindArchiveEntry(path, QString::fromWCharArray(entry));
            std::shared_ptr<vennic::ZipHandler> handler = vennic::ZipHandler::CreateZipHandler(entry, path, password);
            if (!handler)
                continue;
            char buffer[4096];
            int64_t total = 0;
            while (!handler->Eof()) {
                const size_t read = handler->Read(buffer, 1, sizeof buffer);
                if (read == 0)
                    break;
                total += static_cast<int64_t>(read);
            }
            if (total > handler->GetSize())
                std::abort();
            handler->Seek(-1, 2);
            handler->Seek(handler->GetSize() + 10, 0);
            handler->Tell();
        }
    }
    return 0;
}
