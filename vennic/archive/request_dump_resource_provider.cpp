#include "vennic/archive/request_dump_resource_provider.h"

#include "vennic/app/kov_util.h"
#include "vennic/archive/archive_entry_names.h"
#include "vennic/archive/resource_file_map.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace vennic {
namespace {

const QString kAssetPrefix = QStringLiteral("_hv_assets");
const QString kBackgroundVideo = QStringLiteral("client_background.mp4");
const QString kBackgroundImage = QStringLiteral("client_background.png");

enum class AssetKind { None, Jpeg, Png, Video };

AssetKind assetKind(const QString &name)
{
    if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".JPG")))
        return AssetKind::Jpeg;
    if (name.endsWith(QLatin1String(".png")) || name.endsWith(QLatin1String(".PNG")))
        return AssetKind::Png;
    if (name.endsWith(QLatin1String(".mp4")))
        return AssetKind::Video;
    return AssetKind::None;
}

QByteArray assetMime(AssetKind kind)
{
    switch (kind) {
    case AssetKind::Jpeg: return "image/jpeg";
    case AssetKind::Png: return "image/png";
    case AssetKind::Video: return "video/mp4";
    default: return QByteArray();
    }
}

void rangeResponse(ResourceResponse &out, int64_t start, QByteArray bytes, const QByteArray &mime)
{
    const int64_t n = bytes.size();
    out.status = 206;
    out.statusText = "Partial Content";
    out.mimeType = mime;
    out.headers = {{"Accept-Ranges", "bytes"},
                   {"Content-Length", QByteArray::number(qlonglong(n))},
                   {"Content-Range", "bytes " + QByteArray::number(qlonglong(start)) + '-' +
                                         QByteArray::number(qlonglong(start + n - 1)) + '/' +
                                         QByteArray::number(qlonglong(start + n))}};
    out.body = std::move(bytes);
}

void plainResponse(ResourceResponse &out, const QByteArray &mime)
{
    out.status = 200;
    out.statusText = "OK";
    out.mimeType = mime;
    out.headers.clear();
}

// Fills out from a background-media hook pair; false when the hooks report nothing.
bool backgroundMedia(ResourceResponse &out, int64_t start, const RequestDumpResourceProvider::ReadFileSize &size,
                     const RequestDumpResourceProvider::ReadFromStart &read, const QByteArray &rangeMime)
{
    const uint64_t total = size ? size() : 0;
    if (total == 0 || total > uint64_t(std::numeric_limits<int>::max()))
        return false;
    QByteArray buffer(int(total), '\0');
    uint64_t n = read ? read(uint64_t(start), buffer.data(), total) : 0;
    buffer.truncate(int(std::min(n, total)));
    if (start != 0) {
        rangeResponse(out, start, buffer, rangeMime);
    } else {
        plainResponse(out, QByteArray());
        out.body = buffer;
    }
    return true;
}

}  // namespace

RequestDumpResourceProvider::RequestDumpResourceProvider(BackgroundMedia media) : m_media(std::move(media)) {}

const RequestDumpResourceProvider &RequestDumpResourceProvider::ForApplication()
{
    // A missing hook reads as size 0 and 0 bytes read, as an empty hook does in OnRequest.
    static const RequestDumpResourceProvider shared(BackgroundMedia{
        [] {
            const auto hook = KovUtil::GetReadBKVideoFileSize();
            return hook ? hook() : uint64_t(0);
        },
        [](uint64_t start, char *buffer, uint64_t size) {
            const auto hook = KovUtil::GetReadBKVideoFromStart();
            return hook ? hook(start, buffer, size) : uint64_t(0);
        },
        [] {
            const auto hook = KovUtil::GetReadBKImageFileSize();
            return hook ? hook() : uint64_t(0);
        },
        [](uint64_t start, char *buffer, uint64_t size) {
            const auto hook = KovUtil::GetReadBKImageFromStart();
            return hook ? hook(start, buffer, size) : uint64_t(0);
        },
    });
    return shared;
}

QString RequestDumpResourceProvider::EntryName(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

QByteArray RequestDumpResourceProvider::ArchiveMimeType(const QString &entryName)
{
    if (entryName.endsWith(QLatin1String(".js")))
        return "application/javascript";
    if (entryName.endsWith(QLatin1String(".css")))
        return "text/css";
    if (entryName.endsWith(QLatin1String(".png")))
        return "image/png";
    return "text/html";
}

int64_t RequestDumpResourceProvider::RangeStart(const QMap<QByteArray, QByteArray> &headers)
{
    auto it = headers.constFind("Range");
    if (it == headers.constEnd())
        return 0;
    const QByteArray value = it.value();
    if (value.size() <= 6)
        return -1;
    int64_t start = 0;
    int digits = 0;
    for (int i = 6; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i, ++digits) {
        if (start > (std::numeric_limits<int64_t>::max() - 9) / 10)
            return -1;
        start = start * 10 + (value[i] - '0');
    }
    return digits > 0 ? start : -1;
}

QString RequestDumpResourceProvider::AssetFile(const QString &relativeName)
{
    // Asset names come from page addresses: keep them inside the asset folder. Leading
    // slashes are dropped (the name is relative to the folder), ".." segments refused.
    QString name = relativeName;
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return QString();
    const QStringList segments = name.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment == QLatin1String(".."))
            return QString();
    }
    return QString::fromStdString(GetResourceFileMapping()) + name;
}

RequestDumpResourceProvider::Source RequestDumpResourceProvider::decide(const QUrl &url, QString &detail) const
{
    const QString host = url.host();
    if (host.isEmpty())
        return Source::None;
    std::pair<std::wstring, std::wstring> archive;
    if (!FindResourceFile(host.toStdWString(), archive))
        return Source::None;
    const QString path = EntryName(url);

    if (path.startsWith(kAssetPrefix)) {
        const QString file = AssetFile(path.mid(kAssetPrefix.size() + 1));
        if (!file.isEmpty() && assetKind(file) != AssetKind::None && QFileInfo(file).isFile()) {
            QFile probe(file);
            if (probe.open(QIODevice::ReadOnly)) {
                detail = file;
                return Source::Asset;
            }
        }
    }
    if (path.contains(kBackgroundVideo)) {
        if (m_media.videoSize && m_media.videoSize() > 0)
            return Source::Video;
    } else if (path.contains(kBackgroundImage)) {
        if (m_media.imageSize && m_media.imageSize() > 0)
            return Source::Image;
    }
    detail = path;
    return Source::Archive;
}

bool RequestDumpResourceProvider::WouldServe(const QUrl &url) const
{
    QString detail;
    switch (decide(url, detail)) {
    case Source::None: return false;
    case Source::Asset:
    case Source::Video:
    case Source::Image: return true;
    case Source::Archive: break;
    }
    std::pair<std::wstring, std::wstring> archive;
    return FindResourceFile(url.host().toStdWString(), archive) && FindArchiveEntry(archive.first, detail);
}

bool RequestDumpResourceProvider::OnRequest(const QUrl &url, const QMap<QByteArray, QByteArray> &headers,
                                            ResourceResponse &out) const
{
    out = ResourceResponse();
    QString detail;
    const Source source = decide(url, detail);
    // A range start that names no byte is answered as a request without a range.
    int64_t start = RangeStart(headers);
    if (start < 0)
        start = 0;

    switch (source) {
    case Source::None:
        return false;
    case Source::Asset: {
        const AssetKind kind = assetKind(detail);
        if (kind == AssetKind::Video) {
            QFile file(detail);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            plainResponse(out, assetMime(kind));
            out.body = file.read(kMaxVideoBytes);
            return true;
        }
        if (start == 0) {
            plainResponse(out, assetMime(kind));
            out.file = detail;
            return true;
        }
        QFile file(detail);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray whole = file.readAll();
        if (start >= whole.size()) {
            plainResponse(out, assetMime(kind));
            out.body = whole;
            return true;
        }
        rangeResponse(out, start, whole.mid(int(start)), assetMime(kind));
        return true;
    }
    case Source::Video:
        if (backgroundMedia(out, start, m_media.videoSize, m_media.readVideo, "video/mp4"))
            return true;
        break;
    case Source::Image:
        if (backgroundMedia(out, start, m_media.imageSize, m_media.readImage, "image/png"))
            return true;
        break;
    case Source::Archive:
        break;
    }

    const QString entryName = source == Source::Archive ? detail : EntryName(url);
    std::pair<std::wstring, std::wstring> archive;
    if (!FindResourceFile(url.host().toStdWString(), archive))
        return false;
    auto handler = ZipHandler::CreateZipHandler(entryName.toStdWString(), archive.first, archive.second);
    if (!handler)
        return false;
    plainResponse(out, ArchiveMimeType(entryName));
    out.stream = std::move(handler);
    return true;
}

}  // namespace vennic
