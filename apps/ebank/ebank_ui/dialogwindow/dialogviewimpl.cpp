#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimplprivate.h"
#include "apps/ebank/ebank_ui/mainwindow/downloadpath.h"
#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/services/config/config.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QUrl>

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
    : QWidget(parent), PageWindow(this), d(new DialogViewImplPrivate(this, context))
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

vennic::WindowHandle DialogViewImpl::GetContanierHandle()
{
    return d->m_page.Handle();
}

void DialogViewImpl::LoadUrl(std::wstring url)
{
    d->m_page.Load(url);
}

std::wstring DialogViewImpl::GetSaveFilePath(std::wstring fileName)
{
    const QString name = ebank_ui::SafeDownloadFileName(QString::fromStdWString(fileName));
    if (name.isEmpty()) {
        qDebug().noquote() << "DialogViewImpl::GetSaveFilePath: file name refused";
        return std::wstring();
    }
    const QString setting = Config::GetInstance()->getItem(QStringLiteral("downloadPath"));
    const QString path = ebank_ui::DownloadFolder(setting) + QLatin1Char('/') + name;
    if (setting.size() >= 2)
        qDebug().noquote() << "DialogViewImpl::GetSaveFilePath:" << path;
    return path.toStdWString();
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

void DialogViewImpl::OpenFilePath(std::wstring path)
{
    const QString file = QString::fromStdWString(path);
    qDebug().noquote() << "DialogViewImpl::OpenFilePath:" << file;
    if (file.isEmpty())
        return;  // would name the working folder
    const QFileInfo info(file);
    qDebug().noquote() << "fileInfo.absoluteFilePath():" << info.absoluteFilePath();
    qDebug().noquote() << "fileInfo.absoluteDir().absolutePath():" << info.absoluteDir().absolutePath();
    ebank_ui::OpenUrl(QUrl::fromLocalFile(info.absoluteDir().absolutePath()));
}

void DialogViewImpl::OpenFile(std::wstring path)
{
    const QString file = QString::fromStdWString(path);
    qDebug().noquote() << "DialogViewImpl::OpenFile:" << file;
    if (file.isEmpty())
        return;
    ebank_ui::OpenUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

void DialogViewImpl::OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser)
{
    d->m_page.Adopt(browser);
}

void DialogViewImpl::OnPopupCreated(vennic::RefPtr<vennic::Browser> browser)
{
    d->m_page.Adopt(browser);
}

void DialogViewImpl::OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser)
{
    (void)browser;
}

void DialogViewImpl::OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser)
{
    d->m_page.OnClosed(browser);
}

void DialogViewImpl::OnNewPage(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    (void)browser;
    (void)url;
}

void DialogViewImpl::OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title)
{
    (void)browser;
    setWindowTitle(QString::fromStdWString(title));
}

void DialogViewImpl::OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    (void)browser;
    (void)url;
}

void DialogViewImpl::OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen)
{
    (void)browser;
    if (fullscreen)
        showFullScreen();
    else
        showNormal();
}

bool DialogViewImpl::OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                                       const std::string &postBody, const std::string &contentType)
{
    (void)browser;
    (void)url;
    (void)postBody;
    (void)contentType;
    return true;
}

bool DialogViewImpl::OnNewPageBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
{
    (void)browser;
    (void)url;
    return true;
}

void DialogViewImpl::OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode)
{
    (void)browser;
    (void)keyCode;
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

receivedSyncMsg *DialogViewImpl::commandDispatcher() const
{
    return m_syncMsg.get();
}

void DialogViewImpl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (d->m_context)
        d->m_context->SetCurrentBrowserView(this);
}

void DialogViewImpl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The keyboard focus lies in the page's view, so the window itself sees it arrive only
    // as its activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && d->m_context)
        d->m_context->SetCurrentBrowserView(this);
}

void DialogViewImpl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->m_page.Resized();
}

void DialogViewImpl::closeEvent(QCloseEvent *event)
{
    if (d->m_page.Page()) {
        event->ignore();
        CloseBrowser();
        return;
    }
    event->accept();
    // Without a page the window goes as the tabbed window does: a window left registered
    // would keep the client running after the main window has closed. CloseView destroys
    // the window, so not from inside its own close event.
    QTimer::singleShot(0, this, [this] {
        if (d->m_context)
            d->m_context->CloseView(GetContanierHandle());
    });
}
