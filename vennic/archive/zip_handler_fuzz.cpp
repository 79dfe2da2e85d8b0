// The zip entry reader on damaged and hostile archives: the bytes are the archive file, read
// with and without the password, its entry streamed out in steps.
#include "vennic/archive/zip_handler.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// One file for every input: the reader takes archives by path.
const QString &archivePath()
{
    static QTemporaryFile *file = [] {
        auto *f = new QTemporaryFile;
        if (!f->open())
            std::abort();
        return f;
    }();
    static const QString path = file->fileName();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(archivePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    const std::wstring path = archivePath().toStdWString();
    for (const wchar_t *password : {L"pw", L""}) {
        for (const wchar_t *entry : {L"index.html", L"dir/page.html"}) {
            vennic::ZipHandler::HasEntry(entry, path, password);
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
