/*
 * Declares a plain record of one response, created blank and filled through its setters, which do
 * not check the values against each other.
 */
#pragma once
// A network response as the response hook sees it.

#include "vennic/client/engine_types.h"

#include <QString>

namespace vennic {

class Response {
public:
    static RefPtr<Response> Create();

    int GetStatus() const;
    void SetStatus(int status);
    QString GetStatusText() const;
    void SetStatusText(const QString &text);
    QString GetMimeType() const;
    void SetMimeType(const QString &mime_type);
    void GetHeaderMap(HeaderMap &headers) const;
    void SetHeaderMap(const HeaderMap &headers);
    QString GetHeaderByName(const QString &name) const;
    QString GetURL() const;
    void SetURL(const QString &url);

private:
    // Stays 0 until SetStatus is called, so 0 means no status was stored.
    int m_status = 0;
    QString m_statusText;
    QString m_mimeType;
    HeaderMap m_headers;
    QString m_url;
};

}  // namespace vennic
