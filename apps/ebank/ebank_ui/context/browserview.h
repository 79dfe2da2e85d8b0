#pragma once

#include "vennic/client/browser.h"
#include "vennic/client/engine_types.h"
#include "vennic/client/file_dialog_callback.h"
#include "vennic/client/image.h"
#include "vennic/client/js_dialog_callback.h"
#include "vennic/client/x509_certificate.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

// A top-level window that hosts pages: the main window, the tabbed browser window and the
// dialog windows. The application context owns every window and names it by its
// container handle, the widget that hosts its pages.
//
// An operation a window does not implement does nothing; one with a result then answers
// as if there were no window: an empty path, false, or -1 for no certificate.
class BrowserView
{
public:
    virtual ~BrowserView() = default;

    // The widget that hosts this window's pages; unique among the live windows.
    virtual vennic::WindowHandle GetContanierHandle() = 0;
    // Shows that address in the window.
    virtual void LoadUrl(std::wstring url) { (void)url; }
    // Full path under which a download of fileName is saved.
    virtual std::wstring GetSaveFilePath(std::wstring fileName)
    {
        (void)fileName;
        return std::wstring();
    }
    virtual void showHideWindow() {}
    virtual void hideWindow() {}
    // Connects this window's slots to the signals of the window of handle.
    virtual void connectEbankWithBrowser(vennic::WindowHandle handle) { (void)handle; }
    // Tell the user that a download has finished or started.
    virtual void showDownloadCompleteWnd() {}
    virtual void showStartDownloadWnd() {}
    // Tell the user that a download was refused: no name for its file fits the download folder.
    virtual void showDownloadFailedWnd() {}
    // Open the folder that holds path, or the file itself, with the system's handler.
    virtual void OpenFilePath(std::wstring path) { (void)path; }
    virtual void OpenFile(std::wstring path) { (void)path; }
    // Runs next once the window's start-up tasks have settled what its first page needs: at
    // once for a window without any; never once the window has gone or begun to quit.
    virtual void AfterStartupTasks(std::function<void()> next) { next(); }
    // Replaces url by the window's configured first address.
    virtual void GetUrlFromConfig(std::wstring &url) { (void)url; }
    // The home-page archive's mapping; the strings are left as they are when there is none.
    virtual void GetHomeZipInfoConfig(std::wstring &host, std::wstring &archivePath, std::wstring &password)
    {
        (void)host;
        (void)archivePath;
        (void)password;
    }
    // A page command; reply is left empty or receives one JSON array.
    virtual void OnProcessMessageReceived(std::string name, std::wstring argsJson, bool sync, std::wstring &reply)
    {
        (void)name;
        (void)argsJson;
        (void)sync;
        (void)reply;
    }

    // Events of the window's pages, passed on by the context.
    virtual void OnBrowserCreated(vennic::RefPtr<vennic::Browser> browser) { (void)browser; }
    virtual void OnBrowserClosing(vennic::RefPtr<vennic::Browser> browser) { (void)browser; }
    virtual void OnBrowserClosed(vennic::RefPtr<vennic::Browser> browser) { (void)browser; }
    virtual void OnPopupCreated(vennic::RefPtr<vennic::Browser> browser) { (void)browser; }
    virtual void OnNewPage(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
    {
        (void)browser;
        (void)url;
    }
    virtual void OnSetTitle(vennic::RefPtr<vennic::Browser> browser, const std::wstring &title)
    {
        (void)browser;
        (void)title;
    }
    virtual void OnSetFavicon(vennic::RefPtr<vennic::Browser> browser, vennic::RefPtr<vennic::Image> image,
                              const QString &iconUrl)
    {
        (void)browser;
        (void)image;
        (void)iconUrl;
    }
    virtual void OnSetAddress(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
    {
        (void)browser;
        (void)url;
    }
    virtual void OnSetFullscreen(vennic::RefPtr<vennic::Browser> browser, bool fullscreen)
    {
        (void)browser;
        (void)fullscreen;
    }
    virtual bool OnNavigateBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url,
                                   const std::string &postBody, const std::string &contentType)
    {
        (void)browser;
        (void)url;
        (void)postBody;
        (void)contentType;
        return false;
    }
    virtual bool OnNewPageBlocked(vennic::RefPtr<vennic::Browser> browser, const std::wstring &url)
    {
        (void)browser;
        (void)url;
        return false;
    }
    virtual void OnKeyboardEmitted(vennic::RefPtr<vennic::Browser> browser, int keyCode)
    {
        (void)browser;
        (void)keyCode;
    }
    // Index of the chosen certificate, -1 for none.
    virtual int OnSelectClientCertificate(vennic::RefPtr<vennic::Browser> browser, bool isProxy,
                                          const QString &host, int port,
                                          const vennic::X509CertificateList &certificates)
    {
        (void)browser;
        (void)isProxy;
        (void)host;
        (void)port;
        (void)certificates;
        return -1;
    }
    // true: the window runs the dialog and answers through the callback.
    virtual bool OnJSDialog(vennic::RefPtr<vennic::Browser> browser, const QString &origin_url,
                            vennic::JSDialogType dialog_type, const QString &message_text,
                            const QString &default_prompt_text, vennic::RefPtr<vennic::JSDialogCallback> callback,
                            bool &suppress_message)
    {
        (void)browser;
        (void)origin_url;
        (void)dialog_type;
        (void)message_text;
        (void)default_prompt_text;
        (void)callback;
        (void)suppress_message;
        return false;
    }
    virtual bool OnFileDialog(vennic::RefPtr<vennic::Browser> browser, vennic::FileDialogMode mode,
                              const QString &title, const QString &default_file_path,
                              const std::vector<QString> &accept_filters, int selected_accept_filter,
                              vennic::RefPtr<vennic::FileDialogCallback> callback)
    {
        (void)browser;
        (void)mode;
        (void)title;
        (void)default_file_path;
        (void)accept_filters;
        (void)selected_accept_filter;
        (void)callback;
        return false;
    }
};
