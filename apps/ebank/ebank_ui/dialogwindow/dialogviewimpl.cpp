#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/pagewindow/singlepagestate.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>

namespace {

// A popup opened by a page names no size (the engine does not pass window.open's features),
// so it gets this size, centred, instead of an empty window nobody can see.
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
    // Top-level because it has no parent; the page draws the window's frame and title.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);

    // The page host fills the window.
    QWidget *host = d->m_page.CreateHost(this);
    auto *browserLayout = new QHBoxLayout(this);
    browserLayout->setObjectName(QStringLiteral("browser_layout"));
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->addWidget(host);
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
    return QWidget::event(event);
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
