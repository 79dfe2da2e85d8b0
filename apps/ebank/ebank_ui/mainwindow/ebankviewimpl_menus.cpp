// The main window's menu bar, navigation and the built-in dialog pages it opens.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimplprivate.h"
#include "apps/ebank/services/config/buildsettings.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <iostream>

namespace {

// Disposition of a new popup: the context opens a dialog window for it.
constexpr vennic::WindowOpenDisposition kNewPopup = vennic::WindowOpenDisposition(5);

// The whole desktop, all screens.
QSize desktopSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry().size() : QSize();
}

// A built-in page on the content network's host.
std::wstring builtInPage(const char *scheme, const char *path)
{
    const QString url = QString::fromLatin1(scheme) + QStringLiteral("://") +
                        BuildSettings::instance().contentNetworkHost() + QString::fromLatin1(path);
    return url.toStdWString();
}

// A dialog of half the desktop's size, centred.
PopupViewInfo halfDesktop(const std::wstring &url)
{
    const QSize desktop = desktopSize();
    const int w = desktop.width();
    const int h = desktop.height();
    PopupViewInfo info;
    info.width = w / 2;
    info.height = h / 2;
    info.x = w / 2 - w / 4;
    info.y = h / 2 - h / 4;
    info.url = url;
    return info;
}

// A dialog of a fixed size, centred on the desktop.
PopupViewInfo fixedSize(int width, int height, const std::wstring &url)
{
    const QSize desktop = desktopSize();
    PopupViewInfo info;
    info.width = width;
    info.height = height;
    info.x = desktop.width() / 2 - width / 2;
    info.y = desktop.height() / 2 - height / 2;
    info.url = url;
    return info;
}

}  // namespace

void EBankViewImpl::InitMenuBar()
{
    auto *menuBar = new QMenuBar(this);

    QMenu *navigation = menuBar->addMenu(tr("导航"));
    connect(navigation->addAction(tr("返回")), &QAction::triggered, this, &EBankViewImpl::on_gobackButton_clicked);
    connect(navigation->addAction(tr("刷新")), &QAction::triggered, this, &EBankViewImpl::on_refreshButton_clicked);
    connect(navigation->addAction(tr("主页")), &QAction::triggered, this, &EBankViewImpl::on_homeButton_clicked);

    QMenu *settings = menuBar->addMenu(tr("设置"));
    connect(settings->addAction(tr("设置")), &QAction::triggered, this, &EBankViewImpl::on_settingButton_clicked);

    QMenu *files = menuBar->addMenu(tr("文件管理"));
    connect(files->addAction(tr("下载管理")), &QAction::triggered, this, &EBankViewImpl::on_downloadButton_clicked);

    // A main window places its menu bar itself, above the page host.
    setMenuBar(menuBar);
}

void EBankViewImpl::on_gobackButton_clicked()
{
    if (isHidden()) {
        emit gobackSignal();
        return;
    }
    if (d->m_page.Page() && d->m_context)
        d->m_context->GoBack(browserId());
}

void EBankViewImpl::on_refreshButton_clicked()
{
    if (isHidden()) {
        emit refreshSignal();
        return;
    }
    if (d->m_page.Page() && d->m_context)
        d->m_context->ReLoad(browserId());
}

void EBankViewImpl::on_homeButton_clicked()
{
    if (isHidden()) {
        emit gohomeSignal();
        return;
    }
    LoadUrl(BuildSettings::instance().pageHomeZip().toStdWString());
}

BrowserView *EBankViewImpl::existingDialog(vennic::WindowHandle handle) const
{
    if (!handle || !d->m_context)
        return nullptr;
    return d->m_context->getBrowserViewByHandle(handle);
}

vennic::WindowHandle EBankViewImpl::openDialog(const PopupViewInfo &constInfo)
{
    PopupViewInfo info = constInfo;
    return d->m_context ? d->m_context->CreateNewPopupView(info, kNewPopup) : nullptr;
}

void EBankViewImpl::on_settingButton_clicked()
{
    if (BrowserView *view = existingDialog(m_settingViewHandle)) {
        view->showHideWindow();
        return;
    }
    std::cout << "rq_log::" << "no settingView" << std::endl;
    m_settingViewHandle = openDialog(halfDesktop(builtInPage("https", "/halvor/dist/settings.html")));
    linkSettingsDialogUpdate(m_settingViewHandle);
}

void EBankViewImpl::on_downloadButton_clicked()
{
    if (BrowserView *view = existingDialog(m_downloadViewHandle)) {
        view->showHideWindow();
        return;
    }
    m_downloadViewHandle = openDownloadManager();
    if (auto *window = dynamic_cast<QWidget *>(existingDialog(m_downloadViewHandle))) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        window->raise();
        window->show();
    }
}

vennic::WindowHandle EBankViewImpl::openDownloadManager()
{
    return openDialog(fixedSize(922, 464, builtInPage("http", "/halvor/dist/download.html")));
}

void EBankViewImpl::on_certManageButton_clicked()
{
    openDialog(halfDesktop(builtInPage("http", "/halvor/dist/certificate.html")));
}

void EBankViewImpl::on_monitorButton_clicked()
{
    m_monitorViewHandle = openDialog(halfDesktop(builtInPage("http", "/halvor/dist/ebank.html")));
}

void EBankViewImpl::checkBankEnvPopWnd()
{
    if (BrowserView *view = existingDialog(m_monitorViewHandle)) {
        view->showHideWindow();
        return;
    }
    std::cout << "rq_log::" << "no monitorView" << std::endl;
    m_monitorViewHandle = openDialog(halfDesktop(builtInPage("http", "/halvor/dist/ebank.html")));
}

void EBankViewImpl::showOneClickReassembly()
{
    if (BrowserView *view = existingDialog(m_fixAllViewHandle)) {
        view->showHideWindow();
        return;
    }
    m_fixAllViewHandle = openDialog(fixedSize(480, 232, builtInPage("http", "/halvor/dist/fixAll.html")));
}

void EBankViewImpl::connectEbankWithBrowser(vennic::WindowHandle handle)
{
    auto *window = dynamic_cast<QObject *>(existingDialog(handle));
    if (!window)
        return;
    // By name: the tabbed window's class lives in a library this one does not link.
    connect(window, SIGNAL(settingButton_clicked()), this, SLOT(on_settingButton_clicked()));
    connect(window, SIGNAL(downloadButton_clicked()), this, SLOT(on_downloadButton_clicked()));
    connect(window, SIGNAL(showfixAll()), this, SLOT(showOneClickReassembly()));
}
