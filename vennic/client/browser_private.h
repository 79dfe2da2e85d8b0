/*
 * Holds the state behind a Browser, shared by the classes that Browser names as friends.
 */
#pragma once
// Inside vennic/client only: what a Browser holds.

#include "vennic/client/browser.h"
#include "vennic/client/browser_host.h"

#include <QPointer>
#include <QWebEngineView>

namespace vennic {

class PageAdapter;

struct Browser::Private {
    int id = -1;
    bool popup = false;
    bool closed = false;
    bool loading = false;
    double zoomLevel = 0.0;
    RefPtr<ClientHandler> client;
    // Qt may delete view and page while the browser lives on; both pointers then turn null, so
    // test them before use.
    QPointer<QWebEngineView> view;
    QPointer<PageAdapter> page;
    RendererMessageSink sink;
    RefPtr<BrowserHost> host;
    RefPtr<Frame> mainFrame;
};

}  // namespace vennic
