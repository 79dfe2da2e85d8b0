// The main window's tray icon and its download notices.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/forms/messagetips.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/services/language/language.h"
#include "resources/imageresources.h"

#include <QAction>
#include <QDebug>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>

void EBankViewImpl::InitTrayIcon()
{
    resources::initImages();
    const QIcon appIcon(QStringLiteral(":/resources/images/app.png"));
    setWindowIcon(appIcon);
    // The tray's menu: 退出 closes the window as its close button does, so under "QuitMode" it
    // only minimises (Ctrl+Q quits). The window owns it; the icon, made once, keeps showing it.
    m_trayMenu = new QMenu(this);
    auto *quit = new QAction(QIcon(QStringLiteral(":/resources/images/icon/close.png")), tr("退出"), this);
    connect(quit, &QAction::triggered, this, &QWidget::close);
    m_trayMenu->addAction(quit);

    // Desktops without a tray get no icon; the window's close flow does not need it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_trayIcon = new QSystemTrayIcon;
    m_trayIcon->setIcon(appIcon);
    m_trayIcon->setVisible(true);
    connect(m_trayIcon.data(), &QSystemTrayIcon::activated, this, &EBankViewImpl::on_trayIcon_activated);
    m_trayIcon->setToolTip(Language::GetTranslation(QStringLiteral("title")));
    m_trayIcon->setContextMenu(m_trayMenu);
}

QMenu *EBankViewImpl::trayMenu() const
{
    return m_trayMenu;
}

void EBankViewImpl::on_trayIcon_activated(QSystemTrayIcon::ActivationReason reason)
{
    Q_UNUSED(reason);
    // The icon brings the window back as the user left it, also from the task bar's minimised
    // state, and to the front.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void EBankViewImpl::showDownloadCompleteWnd()
{
    ebank_ui::QuestionBox box;
    box.title = QStringLiteral("温馨提示");
    // Hidden, the main window leaves the screen to the tabbed window, which has no menus.
    box.text = isHidden() ? QStringLiteral("文件下载已完成，您可点击“立即查看”打开下载管理查看文件。")
                          : QStringLiteral("文件下载已完成，您可通过客户端左上角下载管理功能查看文件。");
    box.acceptButton = QMessageBox::Ok;
    box.acceptText = QStringLiteral("立即查看");
    box.rejectButton = QMessageBox::Cancel;
    box.rejectText = QStringLiteral("稍后查看");
    box.noIcon = true;
    QPointer<EBankViewImpl> self(this);
    ebank_ui::CurrentPageDialogProvider().askQuestion(box, [self](int answer) {
        if (!self || answer != QMessageBox::Ok)
            return;
        if (BrowserView *view = self->existingDialog(self->m_downloadViewHandle)) {
            view->showHideWindow();
            return;
        }
        self->m_downloadViewHandle = self->openDownloadManager();
    });
}

void EBankViewImpl::showStartDownloadWnd()
{
    auto *tips = new MessageTips(QStringLiteral("正在为您下载 . . ."), this);
    tips->show();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect workArea = screen->availableGeometry();
    const QRect screenArea = screen->geometry();
    qDebug() << "Work Area:" << workArea;
    qDebug() << "Taskbar Height:" << (screenArea.bottom() - workArea.bottom());
    tips->move(workArea.right() - tips->width(), workArea.bottom() - tips->height());
}

void EBankViewImpl::showDownloadFailedWnd()
{
    ebank_ui::CurrentPageDialogProvider().critical(
        this, QStringLiteral("下载失败"),
        QStringLiteral("文件无法保存到下载文件夹：下载文件夹的路径过长，或其中同名文件过多。请在设置中选择路径较短的下载文件夹后重新下载。"));
}
