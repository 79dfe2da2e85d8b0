#include "vennic/archive/archive_scheme_handler.h"

#include "vennic/archive/archive_read_failures.h"
#include "vennic/archive/archive_url.h"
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

}  // namespace

ArchiveSchemeHandler::ArchiveSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void ArchiveSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl network = ToNetworkUrl(job->requestUrl());
    // The engine cuts byte ranges out of the body itself, so the whole body is asked for: no
    // request headers, as the provider reads only "Range".
    ResourceResponse answer;
    QIODevice *device = nullptr;
    if (RequestDumpResourceProvider::ForApplication().OnRequest(network, {}, answer)) {
        if (answer.stream) {
            device = new ZipHandlerDevice(answer.stream);
        } else if (!answer.file.isEmpty()) {
            auto *file = new QFile(answer.file);
            if (file->open(QIODevice::ReadOnly))
                device = file;
            else
                delete file;
        } else {
            auto *buffer = new QBuffer;
            buffer->setData(answer.body);
            buffer->open(QIODevice::ReadOnly);
            device = buffer;
        }
    }
    if (!device) {
        // Not readable after all: the network answers from now on, so this cannot loop.
        ArchiveReadFailures::Remember(network);
        job->redirect(network);
        return;
    }
    connect(job, &QObject::destroyed, device, &QObject::deleteLater);
    job->reply(answer.mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : answer.mimeType, device);
}

}  // namespace vennic
