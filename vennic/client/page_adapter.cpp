#include "vennic/client/page_adapter.h"

#include "vennic/app/archive_schemes.h"
#include "vennic/archive/archive_url.h"
#include "vennic/app/kov_util.h"
#include "vennic/relay/archive_interception.h"
#include "vennic/relay/document_marker.h"
#include "vennic/relay/refusal_page.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/cache_clearing.h"
#include "vennic/client/new_tab_page.h"
#include "vennic/client/browser_private.h"
#include "vennic/client/client_handler.h"
#include "vennic/relay/held_navigation.h"
#include "vennic/client/load_error_table.h"
#include "vennic/client/request_interceptor.h"
#include "vennic/client/script_dialog_channel.h"
#include "vennic/messaging/page_channel.h"

#include <QAuthenticator>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebEngineCertificateError>
#include <QWebEngineClientCertificateSelection>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineQuotaRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace vennic {
namespace {

// Chromium's user activation lasts this long after an input event.
constexpr qint64 kGestureWindowMs = 5000;

// Script dialogs of one document waiting in line at most, the one shown included.
constexpr int kScriptDialogsPerDocument = 16;
// At most this many of the page's own origin wait, and this many of all its other origins
// together: however many dialogs and documents a frame of another origin claims, the page's
// own are not refused.
constexpr int kScriptDialogsPerSide = 64;

// Reads the error name the engine's error page carries; null when the page is no error page.
// It runs in a script world of its own, where the page's own definitions are not seen, and
// asks the document's address, which no page can set to the error pages' own.
const char kErrorCodeProbe[] =
    "(function(){if(document.URL.indexOf('chrome-error:')!==0)return null;"
    "var shown=document.querySelector('.error-code');return shown?shown.textContent.trim():'';})()";

LogSeverity severityOf(QWebEnginePage::JavaScriptConsoleMessageLevel level)
{
    switch (level) {
    case QWebEnginePage::InfoMessageLevel: return LOGSEVERITY_INFO;
    case QWebEnginePage::WarningMessageLevel: return LOGSEVERITY_WARNING;
    case QWebEnginePage::ErrorMessageLevel: return LOGSEVERITY_ERROR;
    }
    return LOGSEVERITY_DEFAULT;
}

bool isEngineScheme(const QString &scheme)
{
    static const QStringList schemes = {"http", "https", "file", "data", "about", "blob", "qrc", kArchiveScheme,
                                        kArchiveSecureScheme, kRefusalScheme, "chrome", "chrome-error", "devtools",
                                        "view-source", "ws", "wss", "javascript", "filesystem"};
    return schemes.contains(scheme);
}

}  // namespace

PageAdapter::PageAdapter(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), m_popupBudget(std::make_shared<PopupBudget>())
{
    OpenScriptDialogChannel(this);
    InstallDocumentMarker(this);
    ServeRefusalPage(profile);
    connect(this, &QWebEnginePage::loadStarted, this, &PageAdapter::onLoadStarted);
    connect(this, &QWebEnginePage::loadFinished, this, &PageAdapter::onLoadFinished);
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        if (auto c = client())
            c->OnAddressChange(GetBrowser(), GetBrowser()->GetMainFrame(), ToNetworkUrl(url).toString());
    });
    connect(this, &QWebEnginePage::titleChanged, this, [this](const QString &title) {
        if (auto c = client())
            c->OnTitleChange(GetBrowser(), title);
    });
    connect(this, &QWebEnginePage::iconUrlChanged, this, [this](const QUrl &url) {
        m_iconUrl = url;
        if (auto c = client())
            c->OnFaviconURLChange(GetBrowser(), url.isEmpty() ? std::vector<QString>()
                                                              : std::vector<QString>{ToNetworkUrl(url).toString()});
    });
    connect(this, &QWebEnginePage::iconChanged, this, [this](const QIcon &icon) {
        auto c = client();
        if (!c || icon.isNull() || m_iconUrl.isEmpty())
            return;
        const QImage image = icon.pixmap(16, 16).toImage();
        if (!image.isNull())
            c->OnSetFavicon(GetBrowser(), Image::Create(image), ToNetworkUrl(m_iconUrl).toString());
    });
    connect(this, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        if (auto c = client())
            c->OnFullscreenModeChange(GetBrowser(), request.toggleOn());
    });
    connect(this, &QWebEnginePage::windowCloseRequested, this, &PageAdapter::CloseNow);
    // Qt tells a popup's page the size and place window.open asked for right after making it,
    // before its first address, where the client decides on the popup.
    connect(this, &QWebEnginePage::geometryChangeRequested, this, [this](const QRect &geometry) {
        if (m_pendingPopup && geometry.width() > 0 && geometry.height() > 0)
            m_popupFeatures = {geometry.x(), true, geometry.y(), true, geometry.width(), true, geometry.height(), true};
    });
    connect(this, &QWebEnginePage::quotaRequested, this, [this](QWebEngineQuotaRequest request) {
        auto c = client();
        if (!c) {
            request.reject();
            return;
        }
        auto answer = std::make_shared<RequestCallback>([request](bool allow) mutable {
            allow ? request.accept() : request.reject();
        });
        c->OnQuotaRequest(GetBrowser(), ToNetworkUrl(request.origin()).toString(), request.requestedSize(), answer);
    });
    connect(this, &QWebEnginePage::authenticationRequired, this, [this](const QUrl &url, QAuthenticator *auth) {
        auto c = client();
        if (!c || !c->GetAuthCredentials(GetBrowser(), url.toString(), false, url.host(), url.port(), auth->realm(),
                                         QString()))
            *auth = QAuthenticator();  // a null authenticator cancels the request
    });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &url, QAuthenticator *auth, const QString &proxyHost) {
                auto c = client();
                if (!c || !c->GetAuthCredentials(GetBrowser(), url.toString(), true, proxyHost, 0, auth->realm(),
                                                 QString()))
                    *auth = QAuthenticator();
            });
    connect(this, &QWebEnginePage::selectClientCertificate, this,
            [this](QWebEngineClientCertificateSelection selection) {
                auto c = client();
                if (!c) {
                    selection.selectNone();
                    return;
                }
                X509CertificateList certificates;
                const QVector<QSslCertificate> offered = selection.certificates();
                for (const QSslCertificate &certificate : offered)
                    certificates.push_back(X509Certificate::Create(certificate));
                auto answer = std::make_shared<SelectClientCertificateCallback>(
                    [selection](RefPtr<X509Certificate> chosen) mutable {
                        if (chosen)
                            selection.select(chosen->ToQSslCertificate());
                        else
                            selection.selectNone();
                    });
                const QUrl host = selection.host();
                c->OnSelectClientCertificate(GetBrowser(), false, host.host(), host.port(443), certificates, answer);
            });
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status, int) {
                auto c = client();
                if (!c)
                    return;
                TerminationStatus ts = TS_ABNORMAL_TERMINATION;
                if (status == CrashedTerminationStatus)
                    ts = TS_PROCESS_CRASHED;
                else if (status == KilledTerminationStatus)
                    ts = TS_PROCESS_WAS_KILLED;
                c->OnRenderProcessTerminated(GetBrowser(), ts);
            });
}

PageAdapter::~PageAdapter()
{
    // The interceptor must outlive no page that still refers to it.
    setUrlRequestInterceptor(nullptr);
    // A page destroyed with its window, without being closed, still ends as a close, so
    // no list keeps a page that is gone. Its view is being destroyed too: forget it first.
    auto browser = m_browser.lock();
    if (browser && !m_closing) {
        m_closing = true;
        browser->d->view = nullptr;
        browser->d->page = nullptr;
        auto c = browser->d->client;
        if (c)
            c->DoClose(browser);
        browser->d->closed = true;
        if (c)
            c->OnBeforeClose(browser);
    }
}

void PageAdapter::Attach(const std::shared_ptr<Browser> &browser)
{
    m_browser = browser;
    m_interceptor.reset(new RequestInterceptor(browser));
    setUrlRequestInterceptor(m_interceptor.get());
    if (!m_archive) {
        m_archive = ArchiveInterception::Start(this);
        if (m_archive) {
            connect(m_archive, &ArchiveInterception::mainFrameCommitted, this, [this](const QUrl &url, bool served) {
                m_mainDocuments.Committed(url, served);
                emit mainDocumentsChanged();
            });
            connect(m_archive, &ArchiveInterception::stoppedReporting, this, [this] {
                m_mainDocuments.StopWaiting();
                emit mainDocumentsChanged();
            });
            connect(m_archive, &ArchiveInterception::downloadWanted, this, [this](const QUrl &url) { download(url); });
        }
    }
    PageChannel::Attach(browser);  // the page bridge's channel, before the first load
}

void PageAdapter::Load(const QWebEngineHttpRequest &request)
{
    whenReadyToLoad(request.url(), [this, request] { load(request); });
}

void PageAdapter::ReplaceErrorPage(const QUrl &url)
{
    // Qt offers no load that replaces the current entry: the error document replaces itself.
    // The check comes when the script runs, so a page that has moved on meanwhile keeps its
    // entry; no page can give itself the error pages' address.
    const QByteArray literal =
        QJsonDocument(QJsonArray{QString::fromLatin1(url.toEncoded())}).toJson(QJsonDocument::Compact);
    const QString script =
        QStringLiteral("(function(u){if(document.URL.indexOf('chrome-error:')===0)location.replace(u);})(")
        + QString::fromLatin1(literal.mid(1, literal.size() - 2)) + QLatin1Char(')');
    // The page's own navigation is never held on its way, so it waits here as a load does.
    whenReadyToLoad(url, [this, script] { runJavaScript(script, QWebEngineScript::ApplicationWorld); });
}

void PageAdapter::whenReadyToLoad(const QUrl &url, std::function<void()> go)
{
    QPointer<PageAdapter> self(this);
    if (CacheClearing::Running(profile())) {
        CacheClearing::WhenEnded(profile(), [self, url, go] {
            if (self)
                self->whenReadyToLoad(url, go);
        });
        return;
    }
    // A companion attaching while a load runs puts the page back on an empty document: any
    // load asked for meanwhile waits until it has settled, not only an archive page.
    if (!m_archive || !(m_archive->holds(url) || m_archive->attaching())) {
        go();
        return;
    }
    m_archive->Attach();
    m_archive->whenSettled([self, go] {
        if (self)
            go();
    });
}

bool PageAdapter::ServesArchiveByScheme(const QUrl &url) const
{
    return !m_archive || !m_archive->covers(url);
}

void PageAdapter::StartArchiveInterception()
{
    if (m_archive)
        m_archive->Attach();
}

void PageAdapter::ShowDevTools(QWebEnginePage *devtoolsPage)
{
    if (m_archive)
        m_archive->release("the developer tools were opened");
    setDevToolsPage(devtoolsPage);
}

void PageAdapter::ClearCache(std::function<void()> done)
{
    // Clearing is the profile's: any of its pages whose interception runs can carry it.
    const auto running = [this](PageAdapter *page) {
        return page && page->profile() == profile() && page->m_archive
               && page->m_archive->state() == ArchiveInterception::State::Active;
    };
    PageAdapter *carrier = running(this) ? this : nullptr;
    if (auto c = client()) {
        for (const auto &browser : c->GetBrowserList()) {
            if (carrier)
                break;
            if (running(browser->d->page))
                carrier = browser->d->page;
        }
    }
    CacheClearing::Start(this, carrier ? carrier->m_archive : nullptr, std::move(done));
}

std::shared_ptr<Browser> PageAdapter::GetBrowser() const
{
    return m_browser.lock();
}

std::shared_ptr<ClientHandler> PageAdapter::client() const
{
    auto browser = m_browser.lock();
    return browser ? browser->d->client : nullptr;
}

void PageAdapter::CloseNow()
{
    auto browser = m_browser.lock();
    if (!browser || m_closing)
        return;
    m_closing = true;
    auto c = browser->d->client;
    if (c)
        c->DoClose(browser);
    browser->d->closed = true;
    if (c)
        c->OnBeforeClose(browser);
    if (QWidget *view = browser->d->view) {
        view->hide();
        view->deleteLater();  // deletes this page too
    } else {
        deleteLater();
    }
}

bool PageAdapter::HasRecentUserGesture() const
{
    return m_lastGesture.isValid() && m_lastGesture.msecsTo(QDateTime::currentDateTimeUtc()) <= kGestureWindowMs;
}

QWebEnginePage *PageAdapter::createWindow(WebWindowType type)
{
    auto browser = GetBrowser();
    auto c = client();
    if (!browser || !c)
        return nullptr;
    WindowOpenDisposition disposition = WOD_NEW_FOREGROUND_TAB;
    switch (type) {
    case WebBrowserWindow: disposition = WOD_NEW_WINDOW; break;
    case WebBrowserTab: disposition = WOD_NEW_FOREGROUND_TAB; break;
    case WebDialog: disposition = WOD_NEW_POPUP; break;
    case WebBrowserBackgroundTab: disposition = WOD_NEW_BACKGROUND_TAB; break;
    }
    // Qt asks for the new page before it knows its address. Links the user opens in a
    // background tab (middle or Ctrl click) are refused at once, as new tabs are.
    if (type == WebBrowserBackgroundTab && c->OnOpenURLFromTab(browser, browser->GetMainFrame(), QString(), disposition,
                                                              HasRecentUserGesture()))
        return nullptr;
    // Refused: the page's window.open answers null.
    if (!m_popupBudget->Take())
        return nullptr;
    auto *popup = new PageAdapter(profile(), nullptr);
    popup->m_opener = browser;
    popup->m_popupBudget = m_popupBudget;
    popup->m_pendingPopup = true;
    popup->m_disposition = disposition;
    // A popup opened without an address never navigates: decide on about:blank.
    QPointer<PageAdapter> guarded(popup);
    QTimer::singleShot(500, popup, [guarded]() {
        if (guarded && guarded->m_pendingPopup)
            guarded->decidePopup(QUrl(QStringLiteral("about:blank")));
    });
    return popup;
}

bool PageAdapter::decidePopup(const QUrl &url)
{
    m_pendingPopup = false;
    auto opener = m_opener.lock();
    auto c = opener ? opener->d->client : nullptr;
    WindowInfo info;
    if (c && c->CreatePopupWindow(opener, ToNetworkUrl(url).toString(), QString(), m_disposition, m_popupFeatures,
                                  info)) {
        BrowserHost::adopt(this, info, c, true);
        return true;
    }
    // Refused: the page's window object ends up closed.
    deleteLater();
    return false;
}

bool PageAdapter::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (m_pendingPopup && isMainFrame && !decidePopup(url))
        return false;
    if (isMainFrame && holdForCacheClearing(url, type))
        return false;
    if (m_archive && isMainFrame && holdForInterception(url, type))
        return false;
    // Qt asks here before it hands a URL of an unknown scheme to the system.
    if (!isEngineScheme(url.scheme())) {
        auto c = client();
        if (!c)
            return false;
        auto request = Request::Create();
        request->SetURL(url.toString());
        bool allow = false;
        auto browser = GetBrowser();
        c->OnProtocolExecution(browser, browser->GetMainFrame(), request, HasRecentUserGesture(), allow);
        return allow;
    }
    return true;
}

bool PageAdapter::holdForInterception(const QUrl &url, NavigationType type)
{
    // Interception starts with the page's first archive page, so other pages cost no companion.
    if (!m_archive->holds(url))
        return false;
    m_archive->Attach();
    // A form submission or a redirect may carry a body, which a navigation issued again
    // would lose: it goes on now, and an archive answers it under the archive schemes.
    if (type == NavigationTypeFormSubmitted || type == NavigationTypeRedirect || type == NavigationTypeReload
        || type == NavigationTypeBackForward)
        return false;
    // An archive page loaded now would get the archive schemes' origin: it loads again once
    // interception is ready. Popups, which the engine navigates itself, arrive here.
    const HeldNavigationSource source = heldNavigationSource(type);
    m_holding = true;
    QPointer<PageAdapter> self(this);
    m_archive->whenSettled([self, url, source] {
        if (!self)
            return;
        self->m_holding = false;
        self->issueAgain(url, source);
    });
    return true;
}

HeldNavigationSource PageAdapter::heldNavigationSource(NavigationType type) const
{
    if (type == NavigationTypeTyped)
        return HeldNavigationSource::Client;
    // A new window without a document of its own yet: its first navigation is its opener's.
    const QUrl shown = url();
    if ((shown.isEmpty() || shown.scheme() == QLatin1String("about")) && !m_opener.expired())
        return HeldNavigationSource::Opener;
    return HeldNavigationSource::Page;
}

void PageAdapter::issueAgain(const QUrl &url, HeldNavigationSource source)
{
    QPointer<PageAdapter> self(this);
    const auto again = [self, url, source] {
        if (self)
            self->issueAgain(url, source);
    };
    // The engine takes a navigation issued from a document for a redirect, which neither hold
    // stops: it waits here instead, as a load of the client's does.
    if (CacheClearing::Running(profile())) {
        CacheClearing::WhenEnded(profile(), again);
        return;
    }
    if (m_archive && (m_archive->holds(url) || m_archive->attaching())) {
        m_archive->Attach();
        m_archive->whenSettled(again);
        return;
    }
    const QString script = HeldNavigationScript(url, source);
    if (script.isEmpty()) {
        load(QWebEngineHttpRequest(url));
        return;
    }
    runJavaScript(script, QWebEngineScript::ApplicationWorld, [self, url](const QVariant &navigated) {
        // Its document is gone: it goes as the client's own load, which sends no Referer.
        if (self && !navigated.toBool())
            self->load(QWebEngineHttpRequest(url));
    });
}

bool PageAdapter::holdForCacheClearing(const QUrl &url, NavigationType type)
{
    if (!CacheClearing::Running(profile()))
        return false;
    // Only a navigation that starts now waits, to be loaded again as a plain request: a form's
    // body, a history entry or a redirect under way could not be repeated as they were, and
    // clearing this way leaves their requests alone.
    if (type == NavigationTypeFormSubmitted || type == NavigationTypeBackForward || type == NavigationTypeReload
        || type == NavigationTypeRedirect)
        return false;
    const HeldNavigationSource source = heldNavigationSource(type);
    m_holding = true;
    QPointer<PageAdapter> self(this);
    CacheClearing::WhenEnded(profile(), [self, url, source] {
        if (!self)
            return;
        self->m_holding = false;
        self->issueAgain(url, source);
    });
    return true;
}

quint64 PageAdapter::AskScriptDialog(JSDialogType type, const QUrl &origin, const QString &document,
                                     const QString &message, const QString &prompt, ScriptDialogAnswer done)
{
    // Only a page asking through its own requests, not waiting for them, gets this far; a
    // document that waits for each answer never has more than one in the line.
    const ScriptDialogAsker asker{NetworkOrigin(origin), document};
    const QString pageOrigin = NetworkOrigin(url());
    const bool own = asker.origin == pageOrigin;
    if (m_scriptDialogs.Count([&asker](const ScriptDialogAsker &a) { return a == asker; }) >= kScriptDialogsPerDocument
        || m_scriptDialogs.Count([&](const ScriptDialogAsker &a) { return (a.origin == pageOrigin) == own; })
               >= kScriptDialogsPerSide) {
        done(true, false, QString());
        return 0;
    }
    QPointer<PageAdapter> self(this);
    auto once = std::make_shared<ScriptDialogAnswer>(std::move(done));
    return m_scriptDialogs.Enqueue(
        asker, [self, type, origin, message, prompt, once](std::function<void()> finished) -> std::function<void()> {
            // The first answer counts: the callback's own "dismissed" when it is dropped comes too.
            auto answer = [once, finished](bool handled, bool success, const QString &input) {
                if (auto done = std::exchange(*once, nullptr)) {
                    done(handled, success, input);
                    finished();
                }
            };
            if (!self) {
                answer(false, false, QString());
                return nullptr;
            }
            const std::weak_ptr<JSDialogCallback> shown = self->showScriptDialog(type, origin, message, prompt, answer);
            return [shown, once, finished] {
                // Its asker has gone: nobody is left to hear the answer.
                *once = nullptr;
                if (auto callback = shown.lock())
                    callback->Cancel();
                finished();
            };
        });
}

void PageAdapter::DropScriptDialogsOf(quint64 id)
{
    if (id)
        m_scriptDialogs.DropAskerOf(id);
}

std::shared_ptr<JSDialogCallback> PageAdapter::showScriptDialog(JSDialogType type, const QUrl &origin,
                                                                const QString &message, const QString &prompt,
                                                                const ScriptDialogAnswer &done)
{
    auto browser = GetBrowser();
    auto c = client();
    if (!browser || !c) {
        done(false, false, QString());
        return nullptr;
    }
    auto callback = std::make_shared<JSDialogCallback>(
        [done](bool ok, const QString &text) { done(true, ok, text); });
    bool suppress = false;
    const bool handled = c->OnJSDialog(browser, ToNetworkUrl(origin).toString(), type, message, prompt, callback,
                                       suppress);
    if (!handled && !suppress)
        done(false, false, QString());
    return callback;
}

bool PageAdapter::runScriptDialog(JSDialogType type, const QUrl &origin, const QString &message,
                                  const QString &prompt, bool &success, QString &input)
{
    success = false;
    input.clear();
    // Waiting here for the user would hold every page: a question is dismissed unasked, an
    // alert still reaches the client, though the page does not wait for it.
    if (type != JSDIALOGTYPE_ALERT)
        return true;
    // The client may answer later: the answer then only has to find this flag.
    auto handled = std::make_shared<bool>(true);
    AskScriptDialog(type, origin, QString(), message, prompt,
                    [handled](bool answered, bool, const QString &) { *handled = answered; });
    return *handled;
}

void PageAdapter::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    bool success = false;
    QString input;
    if (!runScriptDialog(JSDIALOGTYPE_ALERT, securityOrigin, msg, QString(), success, input))
        QWebEnginePage::javaScriptAlert(securityOrigin, msg);
}

bool PageAdapter::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    bool success = false;
    QString input;
    if (!runScriptDialog(JSDIALOGTYPE_CONFIRM, securityOrigin, msg, QString(), success, input))
        return QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
    return success;
}

bool PageAdapter::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                   QString *result)
{
    bool success = false;
    QString input;
    if (!runScriptDialog(JSDIALOGTYPE_PROMPT, securityOrigin, msg, defaultValue, success, input))
        return QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    if (success && result)
        *result = input;
    return success;
}

QStringList PageAdapter::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                     const QStringList &acceptedMimeTypes)
{
    auto browser = GetBrowser();
    auto c = client();
    if (!browser || !c)
        return QStringList();
    struct Answer {
        bool done = false;
        QStringList files;
        QEventLoop *loop = nullptr;
    };
    auto answer = std::make_shared<Answer>();
    auto callback = std::make_shared<FileDialogCallback>(
        [answer](bool accepted, int, const std::vector<QString> &paths) {
            answer->done = true;
            if (accepted)
                for (const QString &path : paths)
                    answer->files << path;
            if (answer->loop)
                answer->loop->quit();
        });
    std::vector<QString> filters(acceptedMimeTypes.begin(), acceptedMimeTypes.end());
    const FileDialogMode dialogMode = mode == FileSelectOpenMultiple ? FILE_DIALOG_OPEN_MULTIPLE : FILE_DIALOG_OPEN;
    if (!c->OnFileDialog(browser, dialogMode, QString(), oldFiles.value(0), filters, 0, callback))
        return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    callback.reset();
    if (!answer->done) {
        QEventLoop loop;
        answer->loop = &loop;
        loop.exec();
        answer->loop = nullptr;
    }
    return answer->files;
}

bool PageAdapter::certificateError(const QWebEngineCertificateError &error)
{
    auto c = client();
    if (c)
        c->OnCertificateError(GetBrowser(), int(error.error()), error.url().toString());
    return false;
}

void PageAdapter::GiveUpOnDocument(MainFrameDocuments::Serial serial)
{
    m_mainDocuments.GiveUp(serial);
}

void PageAdapter::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                           int lineNumber, const QString &sourceID)
{
    QUrl created;
    if (IsDocumentMarker(message, &created)) {
        m_mainDocuments.Created(created);
        emit mainDocumentsChanged();
        return;
    }
    if (auto c = client())
        c->OnConsoleMessage(GetBrowser(), severityOf(level), message, ToNetworkUrlText(sourceID), lineNumber);
}

bool PageAdapter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (auto c = client()) {
            if (c->OnDragEnter(GetBrowser())) {
                event->ignore();
                return true;  // dragging content into pages is switched off
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        m_lastGesture = QDateTime::currentDateTimeUtc();
        m_popupBudget->Renew();
        break;
    default:
        break;
    }
    return QWebEnginePage::eventFilter(watched, event);
}

void PageAdapter::watchInput()
{
    QWidget *v = view();
    QObject *target = v ? static_cast<QObject *>(v->focusProxy()) : nullptr;
    if (target && target != m_watchedInput) {
        target->installEventFilter(this);
        m_watchedInput = target;
    }
}

void PageAdapter::onLoadStarted()
{
    if (m_holding)
        return;  // the held navigation: it loads again when interception is ready
    watchInput();
    installFrameScripts();
    auto browser = GetBrowser();
    if (auto c = reportLoadingState(browser, true))
        c->OnLoadStart(browser, browser->GetMainFrame(), TT_EXPLICIT);
}

std::shared_ptr<ClientHandler> PageAdapter::reportLoadingState(const std::shared_ptr<Browser> &browser, bool loading)
{
    if (browser)
        browser->d->loading = loading;
    auto c = client();
    if (c)
        c->OnLoadingStateChange(browser, loading, history()->canGoBack(), history()->canGoForward());
    return c;
}

// The client runs its after-load scripts in the main frame; Qt reaches sub-frames only
// through page scripts, so the same scripts go there as one, renewed for every load.
void PageAdapter::installFrameScripts()
{
    static const QString name = QStringLiteral("vennic-after-load");
    const QWebEngineScript old = scripts().findScript(name);
    if (!old.isNull())
        scripts().remove(old);
    QString source = QString::fromLatin1(kModalDialogScript) + QLatin1Char(';');
    if (!KovUtil::GetCanPrint())
        source += QString::fromLatin1(kNoPrintScript) + QLatin1Char(';');
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::Deferred);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    scripts().insert(script);
}

void PageAdapter::onLoadFinished(bool ok)
{
    if (m_holding)
        return;
    watchInput();
    auto browser = GetBrowser();
    auto c = reportLoadingState(browser, false);
    if (!c)
        return;
    if (ok) {
        c->OnLoadEnd(browser, browser->GetMainFrame(), 200);
        return;
    }
    // Qt drops the error code: read it from the engine's error page. No error page means
    // the load was aborted, which is no error.
    const QUrl failedUrl = ToNetworkUrl(requestedUrl().isEmpty() ? url() : requestedUrl());
    QPointer<PageAdapter> self(this);
    runJavaScript(QString::fromLatin1(kErrorCodeProbe), QWebEngineScript::ApplicationWorld,
                  [self, failedUrl](const QVariant &name) {
                      if (self)
                          self->reportLoadError(failedUrl, name);
                  });
}

void PageAdapter::reportLoadError(const QUrl &failedUrl, const QVariant &errorName)
{
    auto browser = GetBrowser();
    auto c = client();
    if (!c || !browser || errorName.isNull() || errorName.toString().isEmpty())
        return;
    const int code = NetErrorCodeFromName(errorName.toString());
    c->OnLoadError(browser, browser->GetMainFrame(), code, QString(), failedUrl.toString());
    c->OnLoadEnd(browser, browser->GetMainFrame(), 0);
}

}  // namespace vennic
