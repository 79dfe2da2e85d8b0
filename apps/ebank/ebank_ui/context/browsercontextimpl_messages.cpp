// The application context: page calls from the pages' script side.
//
// A call arrives as a message named by the call's request id, "_" and the command. The
// context serves five download and file commands itself and hands every other command to the
// window that owns the page; the window's reply array goes back under the call's full name.
// Only pages of the origins the client trusts may call: anything else is dropped.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"

#include "apps/ebank/ebank_ui/context/browsercontextimplprivate.h"
#include "apps/ebank/ebank_ui/context/browserview.h"
#include "apps/ebank/ebank_ui/mainwindow/filecheck.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/bridgemessage.h"
#include "apps/ebank/services/config/buildsettings.h"

#include <QDebug>
#include <QUrl>

namespace {

void sendToPage(const vennic::RefPtr<vennic::Browser> &browser, const vennic::RefPtr<vennic::ProcessMessage> &reply)
{
    if (vennic::RefPtr<vennic::Frame> frame = browser->GetMainFrame())
        frame->SendProcessMessage(vennic::PID_RENDERER, reply);
}

// Whether the client trusts the document a message came from (the sender frame: the main frame
// as that document knew it), whose address goes to pageUrl; false for a message without a page.
bool sentByTrustedPage(const vennic::RefPtr<vennic::Browser> &browser, const vennic::RefPtr<vennic::Frame> &sender,
                       QString *pageUrl)
{
    const QString url = browser && sender ? sender->GetURL() : QString();
    *pageUrl = url;
    const BuildSettings &settings = BuildSettings::instance();
    const bool servedFromArchive = browser && sender && sender->IsServedFromArchive();
    return ebank_ui::IsTrustedPageUrl(url, {settings.trustedHosts(), settings.ebankingOrigin(), servedFromArchive});
}

// Sends a window's reply array text under the call's full name. No text: no reply.
void sendReplyArray(const vennic::RefPtr<vennic::Browser> &browser, const std::string &fullName,
                    const std::wstring &replyText)
{
    if (replyText.empty())
        return;  // the window's own commands answer nothing
    const vennic::RefPtr<vennic::ProcessMessage> reply = vennic::ProcessMessage::Create(fullName);
    if (!ebank_ui::ReplyArguments(replyText, *reply->GetArgumentList())) {
        qWarning() << "Page command reply is not a JSON array; none sent:"
                   << QString::fromStdString(ebank_ui::CommandOfMessageName(fullName));
        return;
    }
    sendToPage(browser, reply);
}

}  // namespace

void BrowserContextImpl::OnProcessMessageReceived(vennic::RefPtr<vennic::Browser> browser,
                                                  vennic::RefPtr<vennic::Frame> frame,
                                                  vennic::ProcessId sourceProcess,
                                                  vennic::RefPtr<vennic::ProcessMessage> message)
{
    (void)sourceProcess;
    if (!message)
        return;
    const std::string fullName = message->GetName();
    const std::string command = ebank_ui::CommandOfMessageName(fullName);

    // The sender check: the document that called, in the page's main frame, must be of a trusted
    // origin. A message without a page is dropped here as well: there is none to reply to.
    QString pageUrl;
    if (!sentByTrustedPage(browser, frame, &pageUrl)) {
        qWarning() << "Page command refused, the page's origin is not trusted:" << QString::fromStdString(command)
                   << QUrl(pageUrl).adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                             | QUrl::RemoveUserInfo)
                          .toString();
        return;
    }

    const vennic::RefPtr<vennic::ListValue> args = message->GetArgumentList();

    if (command == "checkFileExists") {
        const vennic::RefPtr<vennic::ProcessMessage> reply = vennic::ProcessMessage::Create(fullName);
        reply->GetArgumentList()->SetBool(0, ebank_ui::OpensForReading(args->GetString(0)));
        sendToPage(browser, reply);
        return;
    }
    if (command == "changeDownloadState") {
        // Download id, then pause (0), resume (1) or cancel (2).
        d->changeDownloadState(args->GetInt(0), args->GetInt(1));
        return;
    }
    if (command == "openFileDir" || command == "openDownloadFile") {
        const QString path = args->GetString(0);
        BrowserView *view = GetViewByBrowser(browser);
        if (!view || path.isEmpty())
            return;
        // Only files of recorded or running downloads are opened for a page.
        if (!d->isDownloadFile(path)) {
            qDebug() << QString::fromStdString(command) << ": only files of downloads are opened; nothing opened";
            return;
        }
        if (command == "openFileDir")
            view->OpenFilePath(path.toStdWString());
        else
            view->OpenFile(path.toStdWString());
        return;
    }
    if (command == "deleteDownloadFile") {
        // The file only when it is a recorded download's; the record with the number anyway.
        d->deleteDownloadFile(args->GetString(0), args->GetInt(1));
        return;
    }

    BrowserView *view = GetViewByBrowser(browser);
    if (!view)
        return;
    std::wstring replyText;
    // Another command may be served while this one waits in a nested loop: each restores the
    // call it interrupted, so a late reply after that loop still finds its page.
    const BrowserContextImplPrivate::ServedCall enclosingCall = d->m_servedCall;
    d->m_servedCall = {browser, fullName};
    view->OnProcessMessageReceived(command, ebank_ui::ArgumentListJson(*args), true, replyText);
    d->m_servedCall = enclosingCall;
    sendReplyArray(browser, fullName, replyText);
}

BrowserContext::ReplySender BrowserContextImpl::DeferReply()
{
    if (d->m_servedCall.page.expired())
        return ReplySender();
    // The page may close or navigate while the command waits: look again when answering.
    return [page = d->m_servedCall.page, fullName = d->m_servedCall.fullName](const std::wstring &replyText) {
        const vennic::RefPtr<vennic::Browser> browser = page.lock();
        QString pageUrl;
        if (!browser || !sentByTrustedPage(browser, browser->GetMainFrame(), &pageUrl))
            return;
        sendReplyArray(browser, fullName, replyText);
    };
}
