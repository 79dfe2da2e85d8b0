#include "vennic/archive/archive_scheme_handler.h"

#include "vennic/archive/archive_read_failures.h"
#include "vennic/archive/archive_url.h"
#include "vennic/archive/off_main_thread.h"
#include "vennic/archive/request_dump_resource_provider.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>

namespace vennic {
namespace {

// Streams an archive entry held in memory to the engine.
class ZipHandlerDevice : public QIODevice {
public:
    explicit ZipHandlerDevice(std::shared_ptr<ZipHandler> handler) : m_handler(std::move(handler))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_handler->GetSize(); }
    bool seek(qint64 pos) override
    {
        QIODevice::seek(pos);
        return m_handler->Seek(pos, SEEK_SET) == 0;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        m_handler->Seek(pos(), SEEK_SET);
        return qint64(m_handler->Read(data, 1, size_t(maxSize)));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::shared_ptr<ZipHandler> m_handler;
};

// The body of an answer as a device the engine reads; null when it cannot be read.
QIODevice *deviceFor(const ResourceResponse &answer)
{
    if (answer.stream)
        return new ZipHandlerDevice(answer.stream);
    if (!answer.file.isEmpty()) {
        auto *file = new QFile(answer.file);
        if (file->open(QIODevice::ReadOnly))
            return file;
        delete file;
        return nullptr;
    }
    auto *buffer = new QBuffer;
    buffer->setData(answer.body);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

}  // namespace

ArchiveSchemeHandler::ArchiveSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void ArchiveSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    struct Answer {
        bool served = false;
        ResourceResponse response;
    };
    const QUrl network = ToNetworkUrl(job->requestUrl());
    // The engine cuts byte ranges out of the body itself, so the whole body is asked for: no
    // request headers, as the provider reads only "Range". The entry is decompressed off the
    // main thread; the job is answered when it is ready, unless the engine dropped it.
    RunOffMainThread<Answer>(
        job,
        [network] {
            Answer answer;
            answer.served = RequestDumpResourceProvider::ForApplication().OnRequest(network, {}, answer.response);
            return answer;
        },
        [job, network](Answer &answer) {
            QIODevice *device = answer.served ? deviceFor(answer.response) : nullptr;
            if (!device) {
                // Not readable after all: the network answers from now on, so this cannot loop.
                ArchiveReadFailures::Remember(network);
                job->redirect(network);
                return;
            }
            connect(job, &QObject::destroyed, device, &QObject::deleteLater);
            const QByteArray mime = answer.response.mimeType;
            job->reply(mime.isEmpty() ? QByteArrayLiteral("application/octet-stream") : mime, device);
        });
}

}  // namespace vennic
