#pragma once
// Decides how a request to an archive host is answered: an asset file, a background medium
// from the application's hooks, an archive entry, or nothing (the request goes to the
// network). Pure: it reads files and archives but knows nothing of the engine.

#include "vennic/archive/zip_handler.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vennic {

// One answer of the provider.
struct ResourceResponse {
    int status = 200;
    QByteArray statusText;
    QByteArray mimeType;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // The body is exactly one of these: bytes in memory, an archive entry, or a file streamed
    // from disk.
    QByteArray body;
    std::shared_ptr<ZipHandler> stream;
    QString file;
};

class RequestDumpResourceProvider {
public:
    using ReadFileSize = std::function<uint64_t()>;
    using ReadFromStart = std::function<uint64_t(uint64_t start, char *buffer, uint64_t size)>;
    struct BackgroundMedia {
        ReadFileSize videoSize;
        ReadFromStart readVideo;
        ReadFileSize imageSize;
        ReadFromStart readImage;
    };

    static constexpr int64_t kMaxVideoBytes = 157286400;

    explicit RequestDumpResourceProvider(BackgroundMedia media = {});

    // The provider of the engine's archive hosts: its background media are KovUtil's hooks,
    // looked up when a medium is asked for, so hooks set later count and a request copies none.
    static const RequestDumpResourceProvider &ForApplication();

    // true: out holds the answer. false: not handled, the request goes to the network.
    // headers are the request's headers; only "Range" is read.
    bool OnRequest(const QUrl &url, const QMap<QByteArray, QByteArray> &headers, ResourceResponse &out) const;
    // Whether OnRequest would answer, deciding from the archive's directory in memory alone
    // (FindArchiveEntry): the archive is not opened and the password not tried.
    bool WouldServe(const QUrl &url) const;

    // The entry name of a request path (no leading slash, not percent-decoded).
    static QString EntryName(const QUrl &url);
    // MIME type of an archive entry by its suffix.
    static QByteArray ArchiveMimeType(const QString &entryName);
    // Start of a "Range" value ("bytes=<s>-..."); 0 without one; -1 when it names no start
    // (a suffix range, no digits, a value too short).
    static int64_t RangeStart(const QMap<QByteArray, QByteArray> &headers);
    // The asset file for a relative asset name (leading slashes dropped); empty when the
    // name would leave the asset folder (a ".." segment).
    static QString AssetFile(const QString &relativeName);

private:
    enum class Source { None, Asset, Video, Image, Archive };
    Source decide(const QUrl &url, QString &detail) const;

    BackgroundMedia m_media;
};

}  // namespace vennic
