#include "apps/ebank/ebank_ui/pagewindow/pagewindow.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/mainwindow/downloadpath.h"
#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/pagedialogs/clientcertificates.h"
#include "apps/ebank/ebank_ui/pagedialogs/pagedialogs.h"
#include "apps/ebank/ebank_ui/pagewindow/quitkey.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/replyarray.h"
#include "apps/ebank/services/config/config.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

PageWindow::PageWindow(QWidget *window) : m_window(window)
{
    window->addAction(ebank_ui::QuitKey());
}

int PageWindow::OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy,
                                          const QString &host, int port,
                                          const vennic::X509CertificateList &certificates)
{
    (void)browser;
    (void)isProxy;
    (void)port;
    return ebank_ui::SelectClientCertificate(host, certificates);
}

bool PageWindow::OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &origin_url,
                            vennic::JSDialogType dialog_type, const QString &message_text,
                            const QString &default_prompt_text, vennic::RefPtr<vennic::JSDialogCallback> callback,
                            bool &suppress_message)
{
    (void)browser;
    return ebank_ui::RunJSDialog(m_window, origin_url, dialog_type, message_text, default_prompt_text, callback,
                                 suppress_message);
}

bool PageWindow::OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode,
                              const QString &title, const QString &default_file_path,
                              const std::vector<QString> &accept_filters, int selected_accept_filter,
                              vennic::RefPtr<vennic::FileDialogCallback> callback)
{
    (void)browser;
    (void)title;
    (void)accept_filters;
    return ebank_ui::RunFileDialog(m_window, static_cast<int>(mode), default_file_path, selected_accept_filter,
                                   callback);
}

void PageWindow::OnProcessMessageReceived(std::string name, std::wstring argsJson, bool sync, std::wstring &result)
{
    QList<QVariant> args;
    if (!ebank_ui::ParseCommandArguments(argsJson, args))
        return;  // not even a window command runs
    if (OnWindowCommand(name, args, sync, result))
        return;
    if (m_dispatcher)
        m_dispatcher->OnProcessMessageReceived(name, args, sync, result);
}

std::string PageWindow::GetCertSerial(const QByteArray &serialBytes)
{
    return ebank_ui::GetCertSerial(serialBytes);
}

std::wstring PageWindow::GetSaveFilePath(std::wstring fileName)
{
    // The name comes from a server or a page: it may not leave the download folder.
    const QString name = ebank_ui::SafeDownloadFileName(QString::fromStdWString(fileName));
    if (name.isEmpty()) {
        qDebug().noquote() << logPrefix("GetSaveFilePath") << "file name refused";
        return std::wstring();
    }
    const QString setting = Config::GetInstance()->getItem(QStringLiteral("downloadPath"));
    const QString path = ebank_ui::DownloadFolder(setting) + QLatin1Char('/') + name;
    if (setting.size() >= 2)
        qDebug().noquote() << logPrefix("GetSaveFilePath") << path;
    return path.toStdWString();
}

void PageWindow::OpenFilePath(std::wstring path)
{
    const QString file = QString::fromStdWString(path);
    if (file.isEmpty())
        return;  // would name the working folder
    const QFileInfo info(file);
    qDebug().noquote() << logPrefix("OpenFilePath") << info.absoluteFilePath();
    ebank_ui::OpenUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void PageWindow::OpenFile(std::wstring path)
{
    const QString file = QString::fromStdWString(path);
    qDebug().noquote() << logPrefix("OpenFile") << file;
    if (file.isEmpty())
        return;
    ebank_ui::OpenUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

bool PageWindow::OnNavigateBlocked(vennic::RefPtr<vennic::Browser>, const std::wstring &, const std::string &,
                                   const std::string &)
{
    return true;
}

bool PageWindow::OnNewPageBlocked(vennic::RefPtr<vennic::Browser>, const std::wstring &)
{
    return true;
}

void PageWindow::SetCommandDispatcher(receivedSyncMsg *dispatcher)
{
    m_dispatcher = dispatcher;
}

void PageWindow::ToggleMaximized(bool &maximizeNext)
{
    if (maximizeNext)
        m_window->showMaximized();
    else
        m_window->showNormal();
    maximizeNext = !maximizeNext;
}

void PageWindow::TrackActivation(const QEvent *event, BrowserContext *context)
{
    if (!context)
        return;
    const bool gained = event->type() == QEvent::FocusIn ||
                        (event->type() == QEvent::ActivationChange && m_window->isActiveWindow());
    if (gained)
        context->SetCurrentBrowserView(this);
}

void PageWindow::CloseAsPagesAllow(QCloseEvent *event, BrowserContext *context, bool hasPages,
                                   const std::function<void()> &closePages)
{
    if (hasPages) {
        event->ignore();
        closePages();
        return;
    }
    event->accept();
    QTimer::singleShot(0, m_window, [this, context] {
        if (context)
            context->CloseView(GetContanierHandle());
    });
}

QString PageWindow::logPrefix(const char *what) const
{
    return QLatin1String(m_window->metaObject()->className()) + QLatin1String("::") + QLatin1String(what) +
           QLatin1Char(':');
}
