#pragma once
// A network request as the request policy sees it.

#include "vennic/client/engine_types.h"
#include "vennic/client/post_data.h"

#include <QString>

namespace vennic {

class Request {
public:
    static RefPtr<Request> Create();

    QString GetURL() const;
    void SetURL(const QString &url);
    QString GetMethod() const;
    void SetMethod(const QString &method);
    void GetHeaderMap(HeaderMap &headers) const;
    void SetHeaderMap(const HeaderMap &headers);
    // The first value stored under name (exact match), empty when none.
    QString GetHeaderByName(const QString &name) const;
    RefPtr<PostData> GetPostData() const;
    void SetPostData(RefPtr<PostData> post_data);
    ResourceType GetResourceType() const;
    void SetResourceType(ResourceType type);
    QString GetFirstPartyForCookies() const;
    void SetFirstPartyForCookies(const QString &url);

private:
    QString m_url;
    QString m_method = QStringLiteral("GET");
    HeaderMap m_headers;
    RefPtr<PostData> m_postData;
    ResourceType m_resourceType = RT_MAIN_FRAME;
    QString m_firstParty;
};

}  // namespace vennic
