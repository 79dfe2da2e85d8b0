// The tabbed browser window: page commands, Qt events and the slots the main window and the
// dispatcher reach.
#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"

#include "apps/ebank/ebank_ui/browserwindow/browserviewimplprivate.h"
#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include <QResizeEvent>

bool BrowserViewImpl::OnWindowCommand(const std::string &name, const QList<QVariant> &args, bool sync,
                                      std::wstring &result)
{
    (void)args;
    (void)sync;
    (void)result;
    if (name != "backToLogin")
        return false;
    close();
    return true;
}

void BrowserViewImpl::showDownloadCompleteWnd() {}

void BrowserViewImpl::showStartDownloadWnd() {}

void BrowserViewImpl::showOneClickReassembly()
{
    emit showfixAll();
}

void BrowserViewImpl::installAllPluginsFinished()
{
    // The pages of this window are not told; the main and dialog windows tell theirs.
}

void BrowserViewImpl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!d->m_currentTab || !d->m_context)
        return;
    const QSize area = pageAreaSize();
    d->m_context->InvalidateView(d->m_currentTab->browserId, 0, 0, area.width(), area.height());
}

bool BrowserViewImpl::event(QEvent *event)
{
    TrackActivation(event, d->m_context);
    return QWidget::event(event);
}

void BrowserViewImpl::closeEvent(QCloseEvent *event)
{
    // The window goes 10 ms after its last page has closed.
    CloseAsPagesAllow(event, d->m_context, !d->m_tabs.empty(), [this] { CloseAllTabs(); });
}

void BrowserViewImpl::on_settingButton_clicked()
{
    emit settingButton_clicked();
}

void BrowserViewImpl::on_downloadButton_clicked()
{
    emit downloadButton_clicked();
}

void BrowserViewImpl::on_closeButton_clicked()
{
    close();
}

void BrowserViewImpl::on_MaxAndNormal_Changed()
{
    ToggleMaximized(m_maximizeNext);
}

void BrowserViewImpl::on_Minimized_click()
{
    showMinimized();
}

void BrowserViewImpl::on_gobackButton_clicked()
{
    if (d->m_currentTab && d->m_context)
        d->m_context->GoBack(d->m_currentTab->browserId);
}

void BrowserViewImpl::on_refreshButton_clicked()
{
    if (d->m_currentTab && d->m_context)
        d->m_context->ReLoad(d->m_currentTab->browserId);
}

void BrowserViewImpl::on_homeButton_clicked()
{
    close();
}
