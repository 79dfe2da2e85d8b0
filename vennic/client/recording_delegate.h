/*
 * Turns each delegate call into a record a test can read afterwards. A hook first passes its name
 * to note(), which appends it to events, so that list gives the order across hooks; many hooks
 * then store their arguments in a list of their own. Hooks that return something answer from the
 * public fields or with a fixed false, so a test sets those fields before the call it wants to
 * steer. Nothing is cleared between calls: counts and lists grow for the life of the object.
 */
#pragma once
// Tests only: a ClientHandler::Delegate that records every event and answers the hooks with
// what the test sets.

#include "vennic/client/client_handler.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <functional>

namespace vennic {
namespace testing {

class RecordingDelegate : public ClientHandler::Delegate {
public:
    // OnLoadError fills this by position; text and url have the same type, so swapping the fields
    // would still compile and mix them up.
    struct LoadError {
        int code;
        QString text;
        QString url;
    };
    // Also filled by position, with two neighbouring strings of one type: keep the order the same
    // as in OnNavigateBlocked.
    struct Blocked {
        std::wstring url;
        std::string postData;
        std::string contentType;
    };

    // What the hooks answer.
    bool navigateBlockedAnswer = false;
    bool newPageBlockedAnswer = false;
    bool beforeResourceLoadAnswer = false;
    // Left unset, the headers pass through unchanged.
    std::function<void(HeaderMap &)> editHeaders;
    std::function<bool(std::vector<uint8_t> &)> onBody;
    int certificateAnswer = -1;
    WindowHandle popupParent = nullptr;
    QString downloadPath;  // empty: downloads are not continued

    // What arrived.
    QStringList events;
    QStringList addresses;
    QStringList titles;
    std::vector<LoadError> loadErrors;
    std::vector<Blocked> blocked;
    // Shared by OnNewPage and OnNewPageBlocked; the names in events tell which of them added an
    // entry.
    std::vector<std::wstring> newPages;
    int certificateQuestions = 0;
    std::vector<HeaderMap> headerMaps;    // as the header hook received them
    std::vector<QByteArray> postBodies;   // the header hook's post data, element bytes joined
    std::vector<std::pair<RefPtr<Request>, RefPtr<Response>>> responses;  // the body filter's
    // Filled by both download hooks, so one download can appear several times: a start and two
    // updates make three entries.
    std::vector<RefPtr<DownloadItem>> downloads;
    // The frame is not looked at, so a page with one subframe can add 2.
    int loadEnds = 0;
    std::vector<RefPtr<ProcessMessage>> messages;
    // Per message, the address of the document that sent it and whether the client served it.
    struct Sender {
        QString url;
        bool servedFromArchive;
    };
    // Grows together with messages: senders[i] belongs to messages[i].
    std::vector<Sender> senders;
    // These references stay after closing, so a browser is kept alive until the test clears the
    // list or the delegate goes away.
    std::vector<RefPtr<Browser>> created;
    // Set by note() and not reset here, so one call from another thread is enough to leave it true
    // for the rest of the test.
    bool offMainThreadCall = false;

    void OnBrowserCreated(RefPtr<Browser> browser) override
    {
        note("created");
        created.push_back(browser);
    }
    void OnBrowserClosing(RefPtr<Browser>) override { note("closing"); }
    void OnBrowserClosed(RefPtr<Browser>) override { note("closed"); }
    void OnLoadStart(RefPtr<Browser>, RefPtr<Frame>, TransitionType) override { note("loadStart"); }
    void OnLoadEnd(RefPtr<Browser>, RefPtr<Frame>, int) override
    {
        note("loadEnd");
        ++loadEnds;
    }
    void OnSetAddress(RefPtr<Browser>, const QString &url) override
    {
        note("address");
        addresses << url;
    }
    void OnSetTitle(RefPtr<Browser>, const QString &title) override
    {
        note("title");
        titles << title;
    }
    void OnSetFavicon(RefPtr<Browser>, RefPtr<Image>, const QString &) override { note("favicon"); }
    void OnSetFullscreen(RefPtr<Browser>, bool) override { note("fullscreen"); }
    void OnConsoleMessage(RefPtr<Browser>, LogSeverity, const QString &, const QString &, int) override
    {
        note("console");
    }
    void OnLoadError(RefPtr<Frame>, int errorCode, const QString &errorText, const QString &failedUrl) override
    {
        note("loadError");
        loadErrors.push_back({errorCode, errorText, failedUrl});
    }
    void OnSetLoadingState(RefPtr<Browser>, bool, bool, bool) override { note("loadingState"); }
    void OnSetDraggableRegions(RefPtr<Browser>, const std::vector<DraggableRegion> &) override { note("drag"); }
    void OnNewPage(RefPtr<Browser>, const std::wstring &url) override
    {
        note("newPage");
        newPages.push_back(url);
    }
    bool OnNavigateBlocked(RefPtr<Browser>, const std::wstring &url, const std::string &postData,
                           const std::string &contentType) override
    {
        note("navigateBlocked");
        blocked.push_back({url, postData, contentType});
        return navigateBlockedAnswer;
    }
    bool OnNewPageBlocked(RefPtr<Browser>, const std::wstring &url) override
    {
        note("newPageBlocked");
        newPages.push_back(url);
        return newPageBlockedAnswer;
    }
    WindowHandle OnBeforPopup(RefPtr<Browser>, const QString &, const QString &, WindowOpenDisposition,
                              const PopupFeatures &) override
    {
        note("beforePopup");
        return popupParent;
    }
    void OnKeyboardEmitted(RefPtr<Browser>, int) override { note("key"); }
    bool OnBeforeResourceLoad(RefPtr<Browser>, RefPtr<Frame>, HeaderMap &headers, RefPtr<PostData> postData) override
    {
        note("beforeResourceLoad");
        // Copied before editHeaders runs, so the test's own edits do not show up in the record.
        headerMaps.push_back(headers);
        QByteArray body;
        PostData::ElementVector elements;
        // Without post data the element list stays empty and an empty body is still recorded,
        // which keeps postBodies[i] in line with headerMaps[i].
        if (postData)
            postData->GetElements(elements);
        for (const auto &element : elements) {
            // The buffer is sized first because GetBytes only fills memory it is given. Elements
            // "ab" and "c" give "abc"; a file element has a byte count of 0 and adds nothing, so
            // its name is not visible in postBodies.
            QByteArray bytes(int(element->GetBytesCount()), '\0');
            element->GetBytes(size_t(bytes.size()), bytes.data());
            body += bytes;
        }
        postBodies.push_back(body);
        if (editHeaders)
            editHeaders(headers);
        return beforeResourceLoadAnswer;
    }
    bool OnResourceResponse(RefPtr<Browser>, RefPtr<Frame>, RefPtr<Request> request, RefPtr<Response> response,
                            std::vector<uint8_t> &body) override
    {
        note("resourceResponse");
        responses.push_back({request, response});
        // onBody works on the caller's own vector, so it can change the body in place. The bytes
        // are not recorded: a test that needs them must copy them inside onBody.
        return onBody ? onBody(body) : false;
    }
    int OnSelectClientCertificate(RefPtr<Browser>, bool, const QString &, int,
                                  const X509CertificateList &) override
    {
        note("selectCertificate");
        ++certificateQuestions;
        return certificateAnswer;
    }
    bool OnJSDialog(RefPtr<Browser>, const QString &, JSDialogType, const QString &, const QString &,
                    RefPtr<JSDialogCallback>, bool &) override
    {
        note("jsDialog");
        // The callback and the bool reference are left untouched, so no dialog result ever comes
        // from this class.
        return false;
    }
    bool OnFileDialog(RefPtr<Browser>, FileDialogMode, const QString &, const QString &,
                      const std::vector<QString> &, int, RefPtr<FileDialogCallback>) override
    {
        note("fileDialog");
        return false;
    }
    void OnProcessMessageReceived(RefPtr<Browser>, RefPtr<Frame> sender, ProcessId, RefPtr<ProcessMessage> message) override
    {
        note("message");
        messages.push_back(message);
        // The address and the flag are read now, as the message arrives, so a later navigation
        // does not alter the record. A null sender gives an empty address and false.
        senders.push_back({sender ? sender->GetURL() : QString(), sender && sender->IsServedFromArchive()});
    }
    void OnBeforeDownload(RefPtr<Browser>, RefPtr<DownloadItem> item, const QString &,
                          RefPtr<BeforeDownloadCallback> callback) override
    {
        note("beforeDownload");
        downloads.push_back(item);
        // Continue is called from within the hook, and the callback is not kept, so downloadPath
        // must be set before the download begins.
        if (!downloadPath.isEmpty())
            callback->Continue(downloadPath, false);
    }
    void OnDownloadUpdated(RefPtr<Browser>, RefPtr<DownloadItem> item, RefPtr<DownloadItemCallback>) override
    {
        note("downloadUpdated");
        downloads.push_back(item);
    }

private:
    void note(const QString &event)
    {
        // Without an application object there is no main thread to compare with, and the flag is
        // left as it was.
        if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThreadCall = true;
        events << event;
    }
};

}  // namespace testing
}  // namespace vennic
