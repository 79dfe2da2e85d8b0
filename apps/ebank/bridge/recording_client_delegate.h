/*
 * Turns each incoming page message into a Received, appends it to messages and then hands it to
 * onMessage, so an owner's answer runs inside the delivering callback with the message already
 * recorded. Matching console lines go into lines, and load ends are only counted. The other
 * overrides that must return something give a fixed value: false, a null window handle or -1.
 * Nothing here locks, so read the fields on the thread that delivers the callbacks.
 */
#pragma once
// For the bridge's tests and benchmark: an engine client delegate that records the page
// messages and the lines pages log with a leading "T ", and lets its owner answer messages
// as they come. Everything else it receives is ignored.

#include "vennic/client/client_handler.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace bridge_testing {

using namespace vennic;

// Filled by position from a braced list in OnProcessMessageReceived, so the order of the fields
// must match that list. frameUrl is the frame's address at arrival and stays as it was if the
// frame later navigates.
struct Received {
    RefPtr<Browser> browser;
    QString frameUrl;
    ProcessId source = PID_BROWSER;
    RefPtr<ProcessMessage> message;
};

// Records the page messages and the lines pages log with a leading "T ".
class RecordingDelegate : public ClientHandler::Delegate {
public:
    void OnBrowserCreated(RefPtr<Browser>) override {}
    void OnBrowserClosing(RefPtr<Browser>) override {}
    void OnBrowserClosed(RefPtr<Browser>) override {}
    void OnLoadStart(RefPtr<Browser>, RefPtr<Frame>, TransitionType) override {}
    // Counts every call whatever the frame or the int, so a page and its one iframe both reporting
    // an end add 2.
    void OnLoadEnd(RefPtr<Browser>, RefPtr<Frame>, int) override { ++loads; }
    void OnSetAddress(RefPtr<Browser>, const QString &) override {}
    void OnSetTitle(RefPtr<Browser>, const QString &) override {}
    void OnSetFavicon(RefPtr<Browser>, RefPtr<Image>, const QString &) override {}
    void OnSetFullscreen(RefPtr<Browser>, bool) override {}
    void OnConsoleMessage(RefPtr<Browser>, LogSeverity, const QString &message, const QString &, int) override
    {
        // The match is case-sensitive and includes the space: "T done" is kept as "done", "Total"
        // is dropped, and a bare "T " adds an empty string.
        if (message.startsWith(QLatin1String("T ")))
            lines.push_back(message.mid(2));
    }
    void OnLoadError(RefPtr<Frame>, int, const QString &, const QString &) override {}
    void OnSetLoadingState(RefPtr<Browser>, bool, bool, bool) override {}
    void OnSetDraggableRegions(RefPtr<Browser>, const std::vector<DraggableRegion> &) override {}
    void OnNewPage(RefPtr<Browser>, const std::wstring &) override {}
    bool OnNavigateBlocked(RefPtr<Browser>, const std::wstring &, const std::string &, const std::string &) override
    {
        return false;
    }
    bool OnNewPageBlocked(RefPtr<Browser>, const std::wstring &) override { return false; }
    WindowHandle OnBeforPopup(RefPtr<Browser>, const QString &, const QString &, WindowOpenDisposition,
                              const PopupFeatures &) override
    {
        return nullptr;
    }
    void OnKeyboardEmitted(RefPtr<Browser>, int) override {}
    bool OnBeforeResourceLoad(RefPtr<Browser>, RefPtr<Frame>, HeaderMap &, RefPtr<PostData>) override { return false; }
    bool OnResourceResponse(RefPtr<Browser>, RefPtr<Frame>, RefPtr<Request>, RefPtr<Response>,
                            std::vector<uint8_t> &) override
    {
        return false;
    }
    int OnSelectClientCertificate(RefPtr<Browser>, bool, const QString &, int, const X509CertificateList &) override
    {
        return -1;
    }
    bool OnJSDialog(RefPtr<Browser>, const QString &, JSDialogType, const QString &, const QString &,
                    RefPtr<JSDialogCallback>, bool &) override
    {
        return false;
    }
    bool OnFileDialog(RefPtr<Browser>, FileDialogMode, const QString &, const QString &, const std::vector<QString> &,
                      int, RefPtr<FileDialogCallback>) override
    {
        return false;
    }
    void OnProcessMessageReceived(RefPtr<Browser> browser, RefPtr<Frame> frame, ProcessId source,
                                  RefPtr<ProcessMessage> message) override
    {
        // A message without a frame is still recorded, with a null frameUrl.
        messages.push_back({browser, frame ? frame->GetURL() : QString(), source, message});
        // Calling an empty std::function would throw, hence the test. The reference passed on
        // points into messages and dies when the vector reallocates or is cleared, so a handler
        // that needs the record later must copy it.
        if (onMessage)
            onMessage(messages.back());
    }
    void OnBeforeDownload(RefPtr<Browser>, RefPtr<DownloadItem>, const QString &,
                          RefPtr<BeforeDownloadCallback>) override
    {
    }
    void OnDownloadUpdated(RefPtr<Browser>, RefPtr<DownloadItem>, RefPtr<DownloadItemCallback>) override {}

    // Optional; messages that came before it was set are not replayed, but remain in messages.
    std::function<void(const Received &)> onMessage;
    int loads = 0;
    std::vector<Received> messages;
    QStringList lines;
};

}  // namespace bridge_testing
