// The tabbed browser window: page commands, Qt events and the slots the main window and the
// dispatcher reach.
#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"

#include "apps/ebank/ebank_ui/browserwindow/browserviewimplprivate.h"
#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

namespace {

QPoint wholePixels(const QPointF &point)
{
    return QPoint(qRound(point.x()), qRound(point.y()));
}

}  // namespace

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

receivedSyncMsg *BrowserViewImpl::commandDispatcher() const
{
    return m_syncMsg.get();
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

void BrowserViewImpl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (d->m_context)
        d->m_context->SetCurrentBrowserView(this);
}

void BrowserViewImpl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The keyboard focus lies in the page's view, so the window itself sees it arrive only
    // as its activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && d->m_context)
        d->m_context->SetCurrentBrowserView(this);
}

void BrowserViewImpl::closeEvent(QCloseEvent *event)
{
    if (!d->m_tabs.empty()) {
        // The window goes 10 ms after its last page has closed.
        event->ignore();
        CloseAllTabs();
        return;
    }
    event->accept();
    // CloseView destroys the window: not from inside its own close event.
    QTimer::singleShot(0, this, [this] {
        if (d->m_context)
            d->m_context->CloseView(GetContanierHandle());
    });
}

void BrowserViewImpl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragStartPos = wholePixels(event->screenPos());
        m_dragWindowPos = frameGeometry().topLeft();
    }
    QWidget::mousePressEvent(event);
}

void BrowserViewImpl::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(m_dragWindowPos + (wholePixels(event->screenPos()) - m_dragStartPos));
    QWidget::mouseMoveEvent(event);
}

void BrowserViewImpl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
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
    if (m_maximizeNext) {
        showMaximized();
        m_maximizeNext = false;
    } else {
        showNormal();
        m_maximizeNext = true;
    }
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
