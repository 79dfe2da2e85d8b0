// The main window's close flow: the quit question, minimising instead of quitting, clearing
// the browser cache and handing the page and the window to the context to be closed.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/forms/searchform.h"
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimplprivate.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogprovider.h"
#include "apps/ebank/services/config/config.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMessageBox>

namespace {

// The cache-clear flag handed to the context when the client quits with "cacheFlag" set.
constexpr int kClearCacheFlag = 4096;

const QString kQuitQuestion = QStringLiteral("是否退出网银客户端？");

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
    ebank_ui::QuestionBox box;
    box.title = QStringLiteral("温馨提示");
    box.text = kQuitQuestion;
    box.acceptButton = QMessageBox::Yes;
    box.acceptText = QStringLiteral("确认");
    box.rejectButton = QMessageBox::No;
    box.rejectText = QStringLiteral("取消");
    box.fixedSize = true;
    if (ebank_ui::CurrentPageDialogProvider().askQuestion(box) != QMessageBox::Yes)
        return;

    if (minimiseOnClose()) {
        on_Minimized_click();
        return;
    }
    prepareToQuit();
    // closeEvent asks once more before the window goes.
    close();
}

void EBankViewImpl::closeEvent(QCloseEvent *event)
{
    if (minimiseOnClose()) {
        showMinimized();
        event->ignore();
        if (m_searchForm)
            m_searchForm->hide();
        return;
    }

    ebank_ui::QuestionBox box;
    box.text = kQuitQuestion;
    box.acceptButton = QMessageBox::Ok;
    box.acceptText = QStringLiteral("是");
    box.rejectButton = QMessageBox::Cancel;
    box.rejectText = QStringLiteral("否");
    box.defaultButton = QMessageBox::Ok;
    const int result = ebank_ui::CurrentPageDialogProvider().askQuestion(box);
    qDebug().noquote() << "msgBox.exec():" << QString::number(result);
    if (result != QMessageBox::Ok) {
        event->ignore();
        return;
    }

    prepareToQuit();
    AbandonStartup();
    if (d->m_page.Page()) {
        // The window goes once its page has closed (OnBrowserClosed).
        event->ignore();
        CloseBrowser();
        return;
    }
    event->accept();
    if (d->m_context)
        d->m_context->CloseView(GetContanierHandle());
}

void EBankViewImpl::prepareToQuit()
{
    if (clearCacheOnQuit() && d->m_context)
        d->m_context->ClearCache(kClearCacheFlag);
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
