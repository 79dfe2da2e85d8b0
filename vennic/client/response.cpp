/*
 * Stores the fields of one response as they are set, without deriving one from another: a
 * Content-Type in the header map does not change the MIME type, for example.
 */
#include "vennic/client/response.h"

namespace vennic {

RefPtr<Response> Response::Create()
{
    return std::make_shared<Response>();
}

int Response::GetStatus() const { return m_status; }
void Response::SetStatus(int status) { m_status = status; }
QString Response::GetStatusText() const { return m_statusText; }
void Response::SetStatusText(const QString &text) { m_statusText = text; }
QString Response::GetMimeType() const { return m_mimeType; }
void Response::SetMimeType(const QString &mime_type) { m_mimeType = mime_type; }
// Overwrites the caller's map, so headers of several responses cannot be gathered in one.
void Response::GetHeaderMap(HeaderMap &headers) const { headers = m_headers; }
void Response::SetHeaderMap(const HeaderMap &headers) { m_headers = headers; }

// isEmpty() on the result does not tell a missing header from one stored with an empty value.
QString Response::GetHeaderByName(const QString &name) const
{
    auto it = m_headers.find(name);
    return it == m_headers.end() ? QString() : it->second;
}

QString Response::GetURL() const { return m_url; }
void Response::SetURL(const QString &url) { m_url = url; }

}  // namespace vennic
