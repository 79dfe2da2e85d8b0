// The tabbed browser window: construction, tabs and the page events that change them.
#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"

#include "apps/ebank/ebank_ui/browserwindow/browsertabbar.h"
#include "apps/ebank/ebank_ui/browserwindow/browserviewimplprivate.h"
#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/forms/embedwindow.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "resources/imageresources.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <iostream>

namespace {

const char kNewTabTitle[] = "新标签页";
const char kAppIcon[] = ":/resources/images/app.png";
const QSize kTabIconSize(12, 12);
// Longest address a tab keeps.
constexpr std::size_t kMaxUrlLength = 5119;
// A load into a window without a selected tab opens the tab once the event loop runs.
constexpr int kNewTabDelayMs = 100;
// The last tab's page has closed: the context destroys the window a moment later, outside
// the engine's close notification.
constexpr int kCloseViewDelayMs = 10;

int idOf(const vennic::RefPtr<vennic::Browser> &browser)
{
    return browser ? browser->GetIdentifier() : -1;
}

}  // namespace

BrowserViewImpl::BrowserViewImpl(BrowserContext *context, QWidget *parent)
    : QWidget(parent), PageWindow(this), d(new BrowserViewImplPrivate)
{
    resources::initImages();
    setContentsMargins(0, 0, 0, 0);

    // The whole desktop, all screens; its origin is not added. The window opens maximised;
    // this is its normal geometry.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    setGeometry(desktop.width() / 8, desktop.height() / 8, 3 * desktop.width() / 4, 3 * desktop.height() / 4);

    d->m_context = context;
    InitSyncMsg();
    InitUI();
    show();
    showMaximized();
}

BrowserViewImpl::~BrowserViewImpl()
{
    std::cout << "BrowserViewImplrowserViewImpl::~BrowserViewImpl" << std::endl;
    if (d->m_embedWindow)
        d->m_embedWindow->close();
    // Pages still open here (the context closes a window after its pages, but not at exit)
    // end with their host; the close they report must find no tab, no context and a
    // record that is still alive.
    d->m_currentTab = nullptr;
    d->m_tabs.clear();
    d->m_pendingTabs.clear();
    d->m_context = nullptr;
    delete d->m_pageHost.data();
}

void BrowserViewImpl::InitSyncMsg()
{
    m_syncMsg.reset(new receivedSyncMsg(this, d->m_context));
    SetCommandDispatcher(m_syncMsg.get());
    connect(m_syncMsg.get(), &receivedSyncMsg::receivedSyncMsgClose, this, [this] { CloseAllTabs(); });
    connect(m_syncMsg.get(), &receivedSyncMsg::installPluginsFinsh, this, [this] { installAllPluginsFinished(); });
    connect(m_syncMsg.get(), &receivedSyncMsg::showOneClickReassemblyWnd, this, [this] { emit showfixAll(); });
}

void BrowserViewImpl::InitUI()
{
    auto *tabBar = new BrowserTabBar;
    tabBar->setTabsClosable(true);
    d->m_tabBar = tabBar;
    connect(tabBar, &QTabBar::tabBarClicked, this, [this](int index) { SelectTab(index); });
    connect(tabBar, &QTabBar::tabCloseRequested, this, [this](int index) { CloseTab(index); });

    // The placeholder native window shows the opening text while the window has no page.
    // Pages are children of a plain widget beside it, not of its container: a native
    // window would cover them.
    d->m_embedWindow = new EmbedWindow;
    d->m_embedWindow->create();
    d->m_embedWindow->setFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QWidget *container = QWidget::createWindowContainer(d->m_embedWindow, this);
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    d->m_embedContainer = container;

    auto *pageHost = new QWidget(this);
    pageHost->setObjectName(QStringLiteral("pageHost"));
    pageHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pageHost->hide();
    d->m_pageHost = pageHost;

    auto *tabBarLayout = new QHBoxLayout;
    tabBarLayout->setObjectName(QStringLiteral("tabbar_layout"));
    tabBarLayout->addWidget(tabBar);
    tabBarLayout->addStretch();

    auto *browserLayout = new QHBoxLayout;
    browserLayout->setObjectName(QStringLiteral("browser_layout"));
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->setSpacing(0);
    browserLayout->addWidget(container);
    browserLayout->addWidget(pageHost);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tabBarLayout);
    layout->addLayout(browserLayout);
}

BrowserContext *BrowserViewImpl::GetBrowserContext() const
{
    return d->m_context;
}

vennic::WindowHandle BrowserViewImpl::GetContanierHandle()
{
    return d->m_pageHost.data();
}

void BrowserViewImpl::LoadUrl(std::wstring url)
{
    if (d->m_currentTab) {
        if (d->m_context)
            d->m_context->LoadURL(d->m_currentTab->browserId, url);
        return;
    }
    QTimer::singleShot(kNewTabDelayMs, this, [this, url] { AddTab(url, false, false); });
}

void BrowserViewImpl::AddTab(std::wstring url, bool background, bool third)
{
    (void)third;
    const int key = d->m_nextKey--;
    std::unique_ptr<PendingTab> pending(new PendingTab);
    pending->key = key;
    pending->url = url;
    pending->background = background;
    d->m_pendingTabs[key] = std::move(pending);

    // The engine reports the page (OnBrowserCreated) before NewPage returns.
    const int id = d->m_context ? d->m_context->NewPage(GetContanierHandle(), url, false) : -1;
    if (id < 0) {
        // No page will come for it; left waiting, it would be taken by the next page.
        d->m_pendingTabs.erase(key);
    }
}

std::unique_ptr<TabInfo> BrowserViewImpl::MakeBundle(int id)
{
    const int index = d->m_tabBar->addTab(QIcon(QString::fromLatin1(kAppIcon)), QString::fromUtf8(kNewTabTitle));
    d->m_tabBar->setTabData(index, id);
    d->m_tabBar->setIconSize(kTabIconSize);
    std::unique_ptr<TabInfo> tab(new TabInfo);
    tab->browserId = id;
    std::cout << "MakeBundle:" << index << std::endl;
    return tab;
}

void BrowserViewImpl::OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser)
{
    if (!browser || d->m_pendingTabs.empty())
        return;
    const int id = idOf(browser);
    // One page is made at a time, so the oldest waiting tab is this page's.
    auto oldest = std::prev(d->m_pendingTabs.end());
    std::unique_ptr<PendingTab> pending = std::move(oldest->second);
    d->m_pendingTabs.erase(oldest);

    std::unique_ptr<TabInfo> tab = MakeBundle(id);
    tab->url = pending->url;
    tab->title = pending->title;
    d->m_tabs.emplace(id, std::move(tab));
    updatePlaceholder();

    if (!pending->background) {
        const int index = GetTabbarIndexByData(id);
        if (index != -1)
            emit d->m_tabBar->tabBarClicked(index);
    }
}

void BrowserViewImpl::OnPopupCreated(vennic::RefPtr<vennic::Browser> browser)
{
    if (!browser)
        return;
    const int id = idOf(browser);
    d->m_tabs.emplace(id, MakeBundle(id));
    updatePlaceholder();
    const int index = GetTabbarIndexByData(id);
    if (index != -1)
        emit d->m_tabBar->tabBarClicked(index);
}

void BrowserViewImpl::SelectTab(int index)
{
    const QVariant data = d->m_tabBar->tabData(index);
    if (!data.isValid())
        return;
    const int id = data.toInt();
    auto it = d->m_tabs.find(id);
    if (it == d->m_tabs.end())
        return;
    TabInfo *tab = it->second.get();

    if (GetTabbarIndexByData(id) != -1)
        d->m_tabBar->setCurrentIndex(index);
    const QSize area = pageAreaSize();
    if (d->m_context)
        d->m_context->ShowPage(id, 0, 0, area.width(), area.height());
    if (tab == d->m_currentTab)
        return;
    if (d->m_currentTab) {
        tab->activeOrder = d->m_currentTab->activeOrder + 1;
        if (d->m_context)
            d->m_context->HidePage(d->m_currentTab->browserId);
    }
    d->m_currentTab = tab;
    SetTitle(tab->title);
}

int BrowserViewImpl::GetTabbarIndexByData(int browserId) const
{
    for (int index = 0; index < d->m_tabBar->count(); ++index) {
        const QVariant data = d->m_tabBar->tabData(index);
        if (data.isValid() && data.toInt() == browserId)
            return index;
    }
    return -1;
}

void BrowserViewImpl::CloseTab(int index)
{
    const QVariant data = d->m_tabBar->tabData(index);
    if (!data.isValid())
        return;
    const int id = data.toInt();
    auto it = d->m_tabs.find(id);
    if (it == d->m_tabs.end())
        return;
    std::cout << "CloseTab id:" << id << " url:" << QString::fromStdWString(it->second->url).toStdString()
              << std::endl;
    // The tab stays until the engine reports its page closed.
    if (d->m_context)
        d->m_context->DelPage(id);
}

void BrowserViewImpl::CloseAllTabs()
{
    if (!d->m_context)
        return;
    // DelPage may report a page closed before it returns; walk a copy of the ids.
    std::vector<int> ids;
    for (const auto &entry : d->m_tabs)
        ids.push_back(entry.first);
    for (int id : ids)
        d->m_context->DelPage(id);
}

void BrowserViewImpl::OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser)
{
    (void)browser;
}

void BrowserViewImpl::OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser)
{
    if (!browser)
        return;
    const int id = idOf(browser);
    if (d->m_currentTab && d->m_currentTab->browserId == id)
        d->m_currentTab = nullptr;
    const int index = GetTabbarIndexByData(id);
    if (index != -1) {
        d->m_tabBar->removeTab(index);
        d->m_tabs.erase(id);
    }
    SortTopTab();
    updatePlaceholder();

    if (d->m_tabs.empty() && d->m_context) {
        QTimer::singleShot(kCloseViewDelayMs, this, [this] {
            // A tab opened in the meantime keeps the window.
            if (!d->m_tabs.empty())
                return;
            // Destroys this window; nothing of it may be touched after the call.
            d->m_context->CloseView(GetContanierHandle());
        });
    }
}

void BrowserViewImpl::SortTopTab()
{
    if (d->m_tabs.empty() || d->m_currentTab)
        return;
    TabInfo *top = nullptr;
    for (const auto &entry : d->m_tabs) {
        if (!top || entry.second->activeOrder > top->activeOrder)
            top = entry.second.get();
    }
    d->m_currentTab = top;
    // Already the selected tab: SelectTab shows its page and keeps its counter and the title.
    const int index = GetTabbarIndexByData(top->browserId);
    if (index != -1)
        emit d->m_tabBar->tabBarClicked(index);
}

void BrowserViewImpl::OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title)
{
    const int id = idOf(browser);
    auto it = d->m_tabs.find(id);
    if (it != d->m_tabs.end()) {
        it->second->title = title;
        const int index = GetTabbarIndexByData(id);
        if (index != -1 && !title.empty())
            qDebug() << ":::: tabbar title:" << QString::fromStdWString(title);
        d->m_tabBar->setTabText(index, QString::fromStdWString(title));
    }
    if (d->m_currentTab && d->m_currentTab->browserId == id)
        SetTitle(title);
}

void BrowserViewImpl::SetTitle(std::wstring title)
{
    setWindowTitle(QString::fromStdWString(title));
}

void BrowserViewImpl::OnSetFavicon(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Image> image,
                                   const QString &iconUrl)
{
    (void)iconUrl;
    const int id = idOf(browser);
    const QImage picture = image ? QImage::fromData(image->GetAsPNG(), "PNG") : QImage();
    int index = -1;
    for (int i = d->m_tabBar->count() - 1; i >= 0; --i) {
        const QVariant data = d->m_tabBar->tabData(i);
        if (data.isValid() && data.toInt() == id) {
            index = i;
            break;
        }
    }
    if (picture.isNull()) {
        std::cout << "图像可能无法加载" << std::endl;
        d->m_tabBar->setTabIcon(index, QIcon(QString::fromLatin1(kAppIcon)));
    } else {
        d->m_tabBar->setTabIcon(index, QIcon(QPixmap::fromImage(picture)));
    }
    d->m_tabBar->setIconSize(kTabIconSize);
}

void BrowserViewImpl::OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    if (url.find(L"chrome-error:") != std::wstring::npos)
        return;
    auto it = d->m_tabs.find(idOf(browser));
    if (it != d->m_tabs.end() && url.size() <= kMaxUrlLength)
        it->second->url = url;
}

void BrowserViewImpl::OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen)
{
    if (d->m_tabs.find(idOf(browser)) == d->m_tabs.end())
        return;
    if (fullscreen) {
        showFullScreen();
        d->m_tabBar->hide();
    } else {
        showNormal();
        d->m_tabBar->show();
    }
}

void BrowserViewImpl::OnNewPage(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    (void)browser;
    AddTab(url, false, false);
}

void BrowserViewImpl::OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode)
{
    // The find key has no effect in this window.
    (void)browser;
    (void)keyCode;
}

void BrowserViewImpl::connectEbankWithBrowser(vennic::WindowHandle handle)
{
    BrowserView *view = d->m_context ? d->m_context->getBrowserViewByHandle(handle) : nullptr;
    // The main window, taken by its signals: this library does not depend on its class.
    QObject *mainWindow = dynamic_cast<QObject *>(view);
    if (!mainWindow)
        return;
    const QMetaObject *meta = mainWindow->metaObject();
    const struct {
        const char *signal;
        const char *signature;
        const char *slot;
    } links[] = {
        {SIGNAL(gobackSignal()), "gobackSignal()", SLOT(on_gobackButton_clicked())},
        {SIGNAL(refreshSignal()), "refreshSignal()", SLOT(on_refreshButton_clicked())},
        {SIGNAL(gohomeSignal()), "gohomeSignal()", SLOT(on_homeButton_clicked())},
    };
    for (const auto &link : links) {
        if (meta->indexOfSignal(link.signature) != -1)
            connect(mainWindow, link.signal, this, link.slot);
    }
}

int BrowserViewImpl::tabCount() const
{
    return static_cast<int>(d->m_tabs.size());
}

int BrowserViewImpl::currentBrowserId() const
{
    return d->m_currentTab ? d->m_currentTab->browserId : -1;
}

const TabInfo *BrowserViewImpl::tab(int browserId) const
{
    auto it = d->m_tabs.find(browserId);
    return it == d->m_tabs.end() ? nullptr : it->second.get();
}

QTabBar *BrowserViewImpl::tabBar() const
{
    return d->m_tabBar.data();
}

void BrowserViewImpl::updatePlaceholder()
{
    const bool pages = !d->m_tabs.empty();
    if (d->m_pageHost->isHidden() == !pages && d->m_embedContainer->isHidden() == pages)
        return;
    d->m_embedContainer->setVisible(!pages);
    d->m_pageHost->setVisible(pages);
    // The page is placed with the host's size right after this; lay it out now.
    layout()->activate();
}

QSize BrowserViewImpl::pageAreaSize() const
{
    return d->m_pageHost ? d->m_pageHost->size() : size();
}
