#pragma once
// Tests only: pages of a ClientHandler opened and closed the way the engine tests of the
// client need them.

#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/page_adapter.h"
#include "vennic/client/recording_delegate.h"
#include "testsupport/wait_until.h"

#include <QCoreApplication>
#include <QRect>
#include <QString>

#include <vector>

namespace vennic {
namespace testing {

// A 640 by 480 page of handler on its way to url.
inline RefPtr<Browser> openPage(const RefPtr<ClientHandler> &handler, const QString &url)
{
    WindowInfo info;
    info.bounds = QRect(0, 0, 640, 480);
    return BrowserHost::CreateBrowserSync(info, handler, url, BrowserSettings(), nullptr, nullptr);
}

// A page of handler that has loaded url to its end, or null.
inline RefPtr<Browser> openLoadedPage(const RefPtr<ClientHandler> &handler, const RecordingDelegate &delegate,
                                      const QString &url)
{
    const int before = delegate.loadEnds;
    auto browser = openPage(handler, url);
    return testsupport::waitUntil([&] { return delegate.loadEnds > before; }, 60000) ? browser : nullptr;
}

// Whether the client served the document browser's main frame shows now, once the page's relay
// has settled that (it reports a commit after the page has heard of it).
inline bool servedFromArchive(const RefPtr<Browser> &browser)
{
    auto *page = qobject_cast<PageAdapter *>(browser->GetQtPage());
    testsupport::waitUntil([&] {
        return !page
               || page->MainDocuments().StandingOf(page->MainDocuments().Newest()) != MainFrameDocuments::Standing::Waiting;
    });
    return browser->GetMainFrame()->IsServedFromArchive();
}

// Closes every page of handler and lets their objects go, then detaches its delegate: the
// next test starts without a page of this one and its delegate hears nothing more.
inline void closeAllPages(const RefPtr<ClientHandler> &handler)
{
    for (const auto &browser : std::vector<RefPtr<Browser>>(handler->GetBrowserList()))
        browser->GetHost()->CloseBrowser(true);
    testsupport::waitUntil([&] { return handler->GetBrowserList().empty(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    handler->DetachDelegate();
}

}  // namespace testing
}  // namespace vennic
