// The main window's close flow: the quit question (also on Ctrl+Q from any window),
// minimising instead of quitting, clearing the browser cache and handing the page and the
// window to the context to be closed.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/forms/searchform.h"
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimplprivate.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/ebank_ui/pagewindow/quitkey.h"
#include "apps/ebank/ebank_ui/updatedialogs/versiondisabled.h"
#include "apps/ebank/services/config/config.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// The cache-clear flag handed to the context when the client quits with "cacheFlag" set.
constexpr int kClearCacheFlag = 4096;

const QString kQuitQuestion = QStringLiteral("是否退出网银客户端？");
const QString kQuitTitle = QStringLiteral("温馨提示");

// Non-zero "QuitMode" minimises the window instead of quitting; text that is no number reads as 0.
bool minimiseOnClose()
{
    return Config::GetInstance()->getItem(QStringLiteral("QuitMode")).toInt() != 0;
}

bool clearCacheOnQuit()
{
    return Config::GetInstance()->getItem(QStringLiteral("cacheFlag")) == QLatin1String("1");
}

}  // namespace

void EBankViewImpl::on_closeButton_clicked()
{
    if (d->m_quitting)
        return;
    ebank_ui::QuestionBox box;
    box.title = kQuitTitle;
    box.text = kQuitQuestion;
    box.acceptButton = QMessageBox::Yes;
    box.acceptText = QStringLiteral("确认");
    box.rejectButton = QMessageBox::No;
    box.rejectText = QStringLiteral("取消");
    box.fixedSize = true;
    QPointer<EBankViewImpl> self(this);
    ebank_ui::CurrentPageDialogProvider().askQuestion(box, [self](int answer) {
        if (!self || answer != QMessageBox::Yes)
            return;
        if (minimiseOnClose()) {
            self->on_Minimized_click();
            return;
        }
        self->prepareToQuit();
        // closeEvent asks once more before the window goes.
        self->close();
    });
}

void EBankViewImpl::InitQuitShortcut()
{
    // With "QuitMode" set, closing only minimises, and a desktop without a tray offers no
    // other way out.
    connect(ebank_ui::QuitKey(), &QAction::triggered, this, [this] { askToQuit(QuitScope::Client); });
}

void EBankViewImpl::closeEvent(QCloseEvent *event)
{
    // The window stays: it is minimised, or it goes once the question has been answered.
    event->ignore();
    if (d->m_quitting)
        return;
    if (minimiseOnClose()) {
        showMinimized();
        if (m_searchForm)
            m_searchForm->hide();
        // No question comes: a window put away for one is back at once.
        if (QWidget *back = takeBackWhenStaying())
            back->show();
        return;
    }
    askToQuit(QuitScope::Window);
}

void EBankViewImpl::askToQuit(QuitScope scope)
{
    if (d->m_askingToQuit || d->m_quitting)
        return;
    d->m_askingToQuit = true;
    ebank_ui::QuestionBox box;
    box.title = kQuitTitle;
    box.text = kQuitQuestion;
    box.acceptButton = QMessageBox::Ok;
    box.acceptText = QStringLiteral("是");
    box.rejectButton = QMessageBox::Cancel;
    box.rejectText = QStringLiteral("否");
    box.defaultButton = QMessageBox::Ok;
    QPointer<EBankViewImpl> self(this);
    ebank_ui::CurrentPageDialogProvider().askQuestion(box, [self, scope](int result) {
        if (!self)
            return;
        self->d->m_askingToQuit = false;
        const QPointer<QWidget> putAway = self->takeBackWhenStaying();
        qDebug().noquote() << "quit question:" << QString::number(result);
        if (result != QMessageBox::Ok) {
            // A window put away for the question (an update notice) comes back, after whatever
            // its own button still does once the question is over.
            if (QWidget *back = putAway.data()) {
                QTimer::singleShot(0, back, [back] {
                    back->show();
                    back->raise();
                });
            }
            return;
        }
        self->quitNow(scope);
    });
}

QWidget *EBankViewImpl::takeBackWhenStaying()
{
    // Put away for this question only.
    QWidget *back = d->m_backWhenStaying.data();
    d->m_backWhenStaying.clear();
    // A version-disabled notice left for its download keeps blocking the client when the user
    // stays after all.
    return back ? back : static_cast<QWidget *>(d->m_versionDisabled.data());
}

void EBankViewImpl::quitNow(QuitScope scope)
{
    // Clearing is carried by a page's companion, which ends with the pages: they close once it
    // has ended.
    AbandonStartup();
    d->m_quitting = true;
    QPointer<EBankViewImpl> self(this);
    prepareToQuit([self, scope] {
        if (!self)
            return;
        self->d->m_quitting = false;
        self->closeToQuit();
        if (scope == QuitScope::Client)
            ebank_ui::QuitApplication();
    });
}

void EBankViewImpl::closeToQuit()
{
    if (d->m_page.Page()) {
        // The window goes once its page has closed (OnBrowserClosed).
        CloseBrowser();
        return;
    }
    hide();
    if (d->m_context)
        d->m_context->CloseView(GetContanierHandle());
}

void EBankViewImpl::closeInsteadOf(QWidget *ended)
{
    // A stay-on-top window that has ended must not cover the question that follows it.
    d->m_backWhenStaying = ended;
    if (ended)
        ended->hide();
    close();
}

void EBankViewImpl::prepareToQuit(std::function<void()> cleared)
{
    if (m_searchForm)
        m_searchForm->close();
    if (d->m_context) {
        for (vennic::WindowHandle handle : {m_settingViewHandle, m_monitorViewHandle, m_downloadViewHandle}) {
            if (!handle)
                continue;
            if (auto *window = dynamic_cast<QWidget *>(d->m_context->getBrowserViewByHandle(handle)))
                window->close();
        }
    }
    if (clearCacheOnQuit() && d->m_context)
        d->m_context->ClearCache(kClearCacheFlag, std::move(cleared));
    else if (cleared)
        cleared();
    qDebug().noquote() << "!!!!!!!!!!!!!!!!!!!!!!! closing";
}

void EBankViewImpl::CloseBrowser()
{
    d->m_page.ClosePage();
}

void EBankViewImpl::on_Minimized_click()
{
    showMinimized();
    if (m_searchForm)
        m_searchForm->hide();
}
