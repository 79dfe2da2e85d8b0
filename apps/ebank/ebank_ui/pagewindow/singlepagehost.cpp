#include "apps/ebank/ebank_ui/pagewindow/singlepagehost.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"

#include <QTimer>

#include <utility>

namespace {

// The window's page has closed: the context destroys the window a moment later, outside
// the engine's close notification.
constexpr int kCloseViewDelayMs = 10;

}  // namespace

SinglePageHost::SinglePageHost(QWidget *window, BrowserContext *context) : m_window(window), m_context(context) {}

QWidget *SinglePageHost::CreateHost(QWidget *parent)
{
    auto *host = new QWidget(parent);
    host->setObjectName(QStringLiteral("pageHost"));
    host->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_host = host;
    return host;
}

vennic::WindowHandle SinglePageHost::Handle() const
{
    return m_host.data();
}

const vennic::RefPtr<vennic::Browser> &SinglePageHost::Page() const
{
    return m_page;
}

int SinglePageHost::PageId() const
{
    return m_page ? m_page->GetIdentifier() : -1;
}

void SinglePageHost::ReleasePage()
{
    m_page.reset();
}

void SinglePageHost::Load(const std::wstring &url)
{
    if (m_page) {
        if (m_context)
            m_context->LoadURL(PageId(), url);
        return;
    }
    if (m_blankPageAsked) {
        m_pendingUrl = url;
        return;
    }
    // Asked for on the next turn of the event loop: the window that asks is usually still
    // being made; its host widget exists at once.
    QTimer::singleShot(0, m_window, [this, url] { askForPage(url); });
}

void SinglePageHost::CreatePage()
{
    if (m_page || m_blankPageAsked)
        return;
    m_blankPageAsked = true;
    QTimer::singleShot(0, m_window, [this] {
        m_blankPageAsked = false;
        askForPage(std::exchange(m_pendingUrl, std::wstring()));
    });
}

void SinglePageHost::askForPage(const std::wstring &url)
{
    // The page is adopted when the engine reports it; the id is not kept.
    if (m_context)
        m_context->NewPage(Handle(), url, false);
}

void SinglePageHost::Adopt(vennic::RefPtr<vennic::Browser> browser)
{
    if (!browser)
        return;
    m_page = browser;
    const QSize area = AreaSize();
    if (m_context)
        m_context->ShowPage(browser->GetIdentifier(), 0, 0, area.width(), area.height());
}

void SinglePageHost::OnClosed(vennic::RefPtr<vennic::Browser> browser)
{
    if (!browser || !m_page || !m_context)
        return;
    if (browser->GetIdentifier() != m_page->GetIdentifier())
        return;
    m_page.reset();
    QTimer::singleShot(kCloseViewDelayMs, m_window, [this] {
        // Destroys the window and this host; nothing of either may be touched after the call.
        m_context->CloseView(Handle());
    });
}

void SinglePageHost::Resized()
{
    if (!m_page || !m_context)
        return;
    const QSize area = AreaSize();
    m_context->InvalidateView(PageId(), 0, 0, area.width(), area.height());
}

void SinglePageHost::ClosePage()
{
    if (m_page && m_context)
        m_context->DelPage(PageId());
}

void SinglePageHost::RunScript(const QString &script)
{
    if (m_page)
        m_page->GetMainFrame()->ExecuteJavaScript(script, QString(), 0);
}

QSize SinglePageHost::AreaSize() const
{
    // The layouts have placed the host by the time a resize reaches the window's handler.
    return m_host ? m_host->size() : m_window->size();
}
