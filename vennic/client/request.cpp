/*
 * Stores the description of one request that the request interceptor fills in, passes to the
 * client's hooks and reads back. Whatever URL and headers the hooks leave here are what the
 * interceptor then applies.
 */
#include "vennic/client/request.h"

namespace vennic {

RefPtr<Request> Request::Create()
{
    return std::make_shared<Request>();
}

QString Request::GetURL() const { return m_url; }
void Request::SetURL(const QString &url) { m_url = url; }
QString Request::GetMethod() const { return m_method; }
void Request::SetMethod(const QString &method) { m_method = method; }
// Replaces what the caller's map held. A hook that edits its copy must pass it back through
// SetHeaderMap for the change to count.
void Request::GetHeaderMap(HeaderMap &headers) const { headers = m_headers; }
void Request::SetHeaderMap(const HeaderMap &headers) { m_headers = headers; }

QString Request::GetHeaderByName(const QString &name) const
{
    auto it = m_headers.find(name);
    return it == m_headers.end() ? QString() : it->second;
}

RefPtr<PostData> Request::GetPostData() const { return m_postData; }
void Request::SetPostData(RefPtr<PostData> post_data) { m_postData = std::move(post_data); }
ResourceType Request::GetResourceType() const { return m_resourceType; }
void Request::SetResourceType(ResourceType type) { m_resourceType = type; }
QString Request::GetFirstPartyForCookies() const { return m_firstParty; }
void Request::SetFirstPartyForCookies(const QString &url) { m_firstParty = url; }

}  // namespace vennic
