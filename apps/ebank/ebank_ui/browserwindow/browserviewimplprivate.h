#pragma once

#include "apps/ebank/ebank_ui/browserwindow/pendingtab.h"
#include "apps/ebank/ebank_ui/browserwindow/tabinfo.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class BrowserContext;
class BrowserTabBar;
class EmbedWindow;

// The tabbed browser window's tabs, page host and context.
class BrowserViewImplPrivate
{
public:
    // Child of the window.
    QPointer<BrowserTabBar> m_tabBar;
    // The widget that hosts the pages: the window's container handle and every page's parent.
    QPointer<QWidget> m_pageHost;
    // The placeholder shown in the page host while no page covers it.
    EmbedWindow *m_embedWindow = nullptr;
    QPointer<QWidget> m_embedContainer;
    // The tabs whose page exists, by browser id; ordered, so the oldest page comes first
    // where tabs tie.
    std::map<int, std::unique_ptr<TabInfo>> m_tabs;
    // The tabs whose page is being made, by key.
    std::map<int, std::unique_ptr<PendingTab>> m_pendingTabs;
    // The next pending-tab key: -1, -2, -3, ...
    int m_nextKey = -1;
    // The selected tab, one of m_tabs; null when none is.
    TabInfo *m_currentTab = nullptr;
    // The application context; not owned.
    BrowserContext *m_context = nullptr;
};
