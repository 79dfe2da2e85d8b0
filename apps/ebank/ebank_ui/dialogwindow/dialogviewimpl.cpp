#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/pagewindow/singlepagestate.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/frame.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

namespace {

// A window made without a size (a page's popup that asked for none) gets this size, centred,
// instead of an empty window nobody can see.
constexpr QSize kUnsizedPopupSize(1000, 700);

QRect InitialGeometry(const PopupViewInfo &info)
{
    if (info.width > 0 && info.height > 0)
        return QRect(info.x, info.y, info.width, info.height);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kUnsizedPopupSize);
    QRect rect(QPoint(0, 0), kUnsizedPopupSize.boundedTo(available.size()));
    rect.moveCenter(available.center());
    return rect;
}

// The window a new dialog window is opened from: the client's window the user is working in.
// A message box that has just been answered is no window to belong to: then the client's
// visible main or browser window.
QWidget *OpeningWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (active && !qobject_cast<QDialog *>(active))
        return active;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow *>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

}  // namespace

DialogViewImpl::DialogViewImpl(const PopupViewInfo &info, BrowserContext *context, QWidget *parent)
    : QWidget(parent), SinglePageWindow(this), d(new SinglePageState(this, context))
{
    setContentsMargins(0, 0, 0, 0);
    setGeometry(InitialGeometry(info));
    InitSyncMsg();
    InitUI();
}

DialogViewImpl::~DialogViewImpl()
{
    // The page is not closed here: the context destroys a window once its page has closed.
    d->m_page.ReleasePage();
}

void DialogViewImpl::InitSyncMsg()
{
    m_syncMsg.reset(new receivedSyncMsg(this, d->m_context));
    SetCommandDispatcher(m_syncMsg.get());
    // Each connection ends with the window. The page commands "closeClient" and
    // "restartClient" close only this window's page, never the application.
    connect(m_syncMsg.get(), &receivedSyncMsg::receivedSyncMsgClose, this, [this] { CloseBrowser(); });
    connect(m_syncMsg.get(), &receivedSyncMsg::receivedSyncMsgHide, this, [this] { hide(); });
    connect(m_syncMsg.get(), &receivedSyncMsg::installPluginsFinsh, this, [this] { installAllPluginsFinished(); });
    connect(m_syncMsg.get(), &receivedSyncMsg::goToUpdate, this, [this] {
        qDebug() << "emit startUpdate";
        emit startUpdate();
    });
}

void DialogViewImpl::InitUI()
{
    // Top-level because it has no parent; the page draws the window's frame and title. A
    // dialog to the window manager, so that it keeps the window with the one it belongs to.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);

    // The page host fills the window.
    QWidget *host = d->m_page.CreateHost(this);
    auto *browserLayout = new QHBoxLayout(this);
    browserLayout->setObjectName(QStringLiteral("browser_layout"));
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(host);

    // It belongs to the window it was opened from, as a dialog does: it stays above that
    // window without staying above other programs, and goes away and comes back with it.
    if (QWidget *opener = OpeningWindow()) {
        if (opener != this && opener->windowHandle()) {
            winId();
            windowHandle()->setTransientParent(opener->windowHandle());
        }
    }
    show();
}

SinglePageHost &DialogViewImpl::pageHost()
{
    return d->m_page;
}

void DialogViewImpl::showHideWindow()
{
    raise();
    show();
}

void DialogViewImpl::showDownloadCompleteWnd()
{
}

void DialogViewImpl::showStartDownloadWnd()
{
}

void DialogViewImpl::OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title)
{
    (void)browser;
    setWindowTitle(QString::fromStdWString(title));
}

void DialogViewImpl::OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode)
{
    constexpr int escapeKey = 27;
    const vennic::RefPtr<vennic::Browser> &page = d->m_page.Page();
    if (keyCode != escapeKey || !browser || !page || browser->GetIdentifier() != page->GetIdentifier())
        return;
    if (ebank_ui::IsBuiltInPageUrl(page->GetMainFrame()->GetURL().toStdWString()))
        CloseBrowser();
}

void DialogViewImpl::CloseBrowser()
{
    d->m_page.ClosePage();
}

BrowserContext *DialogViewImpl::GetBrowserContext()
{
    return d->m_context;
}

void DialogViewImpl::installAllPluginsFinished()
{
    d->m_page.RunScript(QStringLiteral("hvClient.installAllPluginsFinished();"));
}

receivedSyncMsg *DialogViewImpl::syncMsg() const
{
    return m_syncMsg.get();
}

bool DialogViewImpl::event(QEvent *event)
{
    TrackActivation(event, d->m_context);
    const bool handled = QWidget::event(event);
    // The window holds nothing but its page: activated, the page has the keyboard (Escape,
    // typing), unless a part of it has already.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && d->m_page.Page()) {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !isAncestorOf(focus))
            d->m_page.Page()->GetHost()->SetFocus(true);
    }
    return handled;
}

void DialogViewImpl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->m_page.Resized();
}

void DialogViewImpl::closeEvent(QCloseEvent *event)
{
    CloseAsPagesAllow(event, d->m_context, bool(d->m_page.Page()), [this] { CloseBrowser(); });
}
