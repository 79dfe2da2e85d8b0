/*
 * Puts the application's rules between a web view and the user's keys and right clicks. A handler
 * lives as a child of its view and filters events on the view, on the view's child widgets and on
 * its parent. A key is judged first on its way into the engine's widget, and once more at the
 * parent if the page left it unhandled; the rules decide, and the handler carries out their
 * decision. Menus are built from the engine's data, cut down by the same kind of rules and run
 * through one command switch. The browser is locked anew for each event, so a handler that
 * outlasts it does nothing.
 */
#include "vennic/browser/page_input_handler.h"

#include "vennic/app/kov_util.h"
#include "vennic/archive/archive_url.h"
#include "vennic/browser/context_menu_rules.h"
#include "vennic/browser/key_conversion.h"
#include "vennic/browser/key_table.h"
#include "vennic/browser/zoom_level.h"
#include "vennic/client/browser.h"
#include "vennic/client/browser_host.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/page_adapter.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWebEngineContextMenuData>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <iostream>

namespace vennic {
namespace {

// Read anew for every key, so a switch changed by the application applies from the next key on
// without telling the handler.
KeySwitches keySwitches()
{
    KeySwitches s;
    s.canCopy = KovUtil::GetCanCopy();
    s.canSave = KovUtil::GetCanSave();
    s.canPrint = KovUtil::GetCanPrint();
    s.canShowDevtools = KovUtil::GetCanShowDevtools();
    return s;
}

ContextMenuSwitches menuSwitches()
{
    ContextMenuSwitches s;
    s.contextMenu = KovUtil::GetContextMenuState();
    s.canCopy = KovUtil::GetCanCopy();
    s.canSave = KovUtil::GetCanSave();
    s.canPrint = KovUtil::GetCanPrint();
    s.canViewSource = KovUtil::GetCanViewSource();
    s.canShowDevtools = KovUtil::GetCanShowDevtools();
    return s;
}

// A canvas is treated as a file. A value that matches no case ends at the last return and counts
// as no media.
int mediaTypeOf(QWebEngineContextMenuData::MediaType type)
{
    switch (type) {
    case QWebEngineContextMenuData::MediaTypeNone: return CM_MEDIATYPE_NONE;
    case QWebEngineContextMenuData::MediaTypeImage: return CM_MEDIATYPE_IMAGE;
    case QWebEngineContextMenuData::MediaTypeVideo: return CM_MEDIATYPE_VIDEO;
    case QWebEngineContextMenuData::MediaTypeAudio: return CM_MEDIATYPE_AUDIO;
    case QWebEngineContextMenuData::MediaTypePlugin: return CM_MEDIATYPE_PLUGIN;
    case QWebEngineContextMenuData::MediaTypeCanvas:
    case QWebEngineContextMenuData::MediaTypeFile: return CM_MEDIATYPE_FILE;
    }
    return CM_MEDIATYPE_NONE;
}

// The flags add up: a picture inside a link gives page, link and media together. Both addresses
// pass through ToNetworkUrl, so the commands work with the network form and not the address the
// engine used.
ContextMenuParams paramsOf(const QWebEngineContextMenuData &data)
{
    ContextMenuParams params;
    params.typeFlags = CM_TYPEFLAG_PAGE;
    if (!data.linkUrl().isEmpty())
        params.typeFlags |= CM_TYPEFLAG_LINK;
    params.mediaType = mediaTypeOf(data.mediaType());
    if (params.mediaType != CM_MEDIATYPE_NONE)
        params.typeFlags |= CM_TYPEFLAG_MEDIA;
    if (!data.selectedText().isEmpty())
        params.typeFlags |= CM_TYPEFLAG_SELECTION;
    if (data.isContentEditable())
        params.typeFlags |= CM_TYPEFLAG_EDITABLE;
    params.linkUrl = ToNetworkUrl(data.linkUrl()).toString();
    params.sourceUrl = ToNetworkUrl(data.mediaUrl()).toString();
    return params;
}

// Everything but a release counts as a key down, ShortcutOverride included. That gives the
// override the same decision as the key press that follows it.
KeyEventInfo keyEventOf(const QKeyEvent *event, bool editable)
{
    KeyEventInfo info;
    info.type = event->type() == QEvent::KeyRelease ? KEYEVENT_KEYUP : KEYEVENT_RAWKEYDOWN;
    info.modifiers = EventFlagsFromQt(event->modifiers());
    info.windowsKeyCode = WindowsKeyCodeFromQt(event->key(), event->modifiers());
    info.focusOnEditableField = editable;
    return info;
}

// The browser must not be null. Without a client or a delegate the key is dropped silently.
void emitKey(const RefPtr<Browser> &browser, int keyCode)
{
    RefPtr<ClientHandler> client = browser->GetHost()->GetClient();
    if (ClientHandler::Delegate *delegate = client ? client->GetDelegate() : nullptr)
        delegate->OnKeyboardEmitted(browser, keyCode);
}

void notifyNewTab(const RefPtr<Browser> &browser, const QString &url)
{
    if (RefPtr<ClientHandler> client = browser->GetHost()->GetClient())
        client->NotifyNewTab(browser, url);
}

}  // namespace

// The view becomes the parent, so the handler is deleted with it. Children that already exist are
// watched here, since ChildAdded reports only those added later.
PageInputHandler::PageInputHandler(const RefPtr<Browser> &browser, QWebEngineView *view)
    : QObject(view), m_browser(browser), m_view(view)
{
    setObjectName(QStringLiteral("vennic-page-input"));
    view->installEventFilter(this);
    for (QObject *child : view->children())
        watchChild(child);
    watchParent();

    // With this policy Qt emits a signal in place of calling the view's own context menu handler,
    // so the engine's standard menu does not open beside ours.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &PageInputHandler::showContextMenu);
}

// The developer tools window has no parent and would stay open without its page's handler. It is
// deleted through the event loop, in case it is still handling an event.
PageInputHandler::~PageInputHandler()
{
    if (m_devtools)
        m_devtools->deleteLater();
}

// Can be called repeatedly: a view that already has a handler among its direct children keeps it.
// A second handler would filter the same keys and run their actions twice.
void PageInputHandler::Attach(const RefPtr<Browser> &browser)
{
    QWebEngineView *view = browser ? browser->GetQtView() : nullptr;
    if (!view || view->findChild<PageInputHandler *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new PageInputHandler(browser, view);
}

// The view's child list is the only record of the handler, so no separate table needs upkeep. The
// answer is null for a null browser, a browser without a view, or a view never attached.
PageInputHandler *PageInputHandler::of(const RefPtr<Browser> &browser)
{
    QWebEngineView *view = browser ? browser->GetQtView() : nullptr;
    return view ? view->findChild<PageInputHandler *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PageInputHandler::ShowDevelopTools(const RefPtr<Browser> &browser, const QPoint &inspectElementAt)
{
    if (PageInputHandler *handler = of(browser))
        handler->showDevelopTools(inspectElementAt);
}

// Closing also deletes the window, because it is created with WA_DeleteOnClose; the next request
// builds a new one.
void PageInputHandler::CloseDevelopTools(const RefPtr<Browser> &browser)
{
    PageInputHandler *handler = of(browser);
    if (handler && handler->m_devtools)
        handler->m_devtools->close();
}

// A step of 1 zooms in, -1 zooms out and 0 goes back to the normal size.
void PageInputHandler::StepZoom(const RefPtr<Browser> &browser, int step)
{
    if (!browser)
        return;
    RefPtr<BrowserHost> host = browser->GetHost();
    host->SetZoomLevel(NextZoomLevel(host->GetZoomLevel(), step));
}

void PageInputHandler::watchChild(QObject *child)
{
    // The engine renders into a child widget of the view that takes the keyboard focus.
    if (child->isWidgetType())
        child->installEventFilter(this);
}

void PageInputHandler::watchParent()
{
    // Keys the page did not handle are sent on to the view's parent.
    QWidget *parent = m_view ? m_view->parentWidget() : nullptr;
    // Nothing to do when the parent is unchanged. Otherwise the old parent's filter has to go
    // first, or keys of a window the view has left would still be judged here.
    if (parent == m_watchedParent)
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parent;
    if (parent)
        parent->installEventFilter(this);
}

// Sorts events by the object they were sent to. Returning true stops an event from reaching that
// object, so everything not decided here is passed on with false.
bool PageInputHandler::eventFilter(QObject *watched, QEvent *event)
{
    // The view's own events are only observed, to keep the set of watched widgets up to date when
    // the engine replaces its widget or the view is moved.
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded)
            watchChild(static_cast<QChildEvent *>(event)->child());
        else if (event->type() == QEvent::ParentChange)
            watchParent();
        return false;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Only presses count at the parent; a release would otherwise run the same decision a second
    // time.
    if (watched == m_watchedParent)
        return type == QEvent::KeyPress && unhandledKeyEvent(key);
    // A widget that has since moved out of the view may still carry the filter, so its present
    // parent is checked.
    if (m_view && watched->parent() == m_view)
        return preKeyEvent(watched, key, type == QEvent::ShortcutOverride);
    return false;
}

bool PageInputHandler::preKeyEvent(QObject *target, QKeyEvent *event, bool isShortcutOverride)
{
    // The copy of the key sent below passes through this same filter. Without the check it would
    // be decided again and paste without end.
    if (m_forwarding)
        return false;
    RefPtr<Browser> browser = m_browser.lock();
    if (!browser)
        return false;
    const KeyDecision decision = DecidePreKeyEvent(keyEventOf(event, focusOnEditableField()), keySwitches());
    if (isShortcutOverride) {
        // Keep the window's shortcuts from taking a key that the page's shortcuts handle.
        if (decision.consumed || decision.action != KeyAction::None) {
            // Qt asks with ShortcutOverride before it sends the key press. Accepting makes it
            // deliver the key as a normal press, and the action runs then; running it here too
            // would zoom two steps for one Ctrl+Plus.
            event->accept();
            return true;
        }
        return false;
    }
    switch (decision.action) {
    case KeyAction::None:
        break;
    case KeyAction::Copy:
    // The clipboard command is run on the focused frame, so it also works when the cursor is in an
    // inner frame.
    case KeyAction::Paste: {
        if (decision.action == KeyAction::Copy)
            browser->GetFocusedFrame()->Copy();
        else
            browser->GetFocusedFrame()->Paste();
        // The page still gets the key, but without its text: the engine would otherwise
        // type the letter after the paste.
        QKeyEvent withoutText(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                              event->nativeVirtualKey(), event->nativeModifiers(), QString(),
                              event->isAutoRepeat(), event->count());
        // The event is delivered before sendEvent returns, so the flag covers just this one key
        // and later keys are judged normally.
        m_forwarding = true;
        QCoreApplication::sendEvent(target, &withoutText);
        m_forwarding = false;
        // The original is stopped because the page already has the copy; letting it through would
        // deliver the key twice.
        return true;
    }
    case KeyAction::RefuseClipboard:
        std::cout << RefusedClipboardLine(keyEventOf(event, false)) << std::flush;
        break;
    case KeyAction::Emit:
        emitKey(browser, decision.emittedKeyCode);
        break;
    case KeyAction::ZoomReset:
        StepZoom(browser, 0);
        break;
    case KeyAction::ZoomIn:
        StepZoom(browser, 1);
        break;
    case KeyAction::ZoomOut:
        StepZoom(browser, -1);
        break;
    }
    // Whether the page sees the key is a separate part of the decision from the action, so a key
    // can be reported to the application and still go on.
    return decision.consumed;
}

// Runs for keys that arrive at the view's parent. The parent also receives keys from its other
// children, so the focus check keeps those from opening the tools of this page.
bool PageInputHandler::unhandledKeyEvent(QKeyEvent *event)
{
    RefPtr<Browser> browser = m_browser.lock();
    if (!browser || !viewHasFocus())
        return false;
    const DevtoolsKeyDecision decision = DecideKeyEvent(keyEventOf(event, focusOnEditableField()), keySwitches());
    if (decision.openDevtools)
        showDevelopTools(QPoint(0, 0));
    return decision.consumed;
}

bool PageInputHandler::viewHasFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    // isAncestorOf does not count a widget as its own ancestor, hence the separate comparison with
    // the view. The focus widget is null while no window of the application has the focus.
    return m_view && focus && (focus == m_view || m_view->isAncestorOf(focus));
}

bool PageInputHandler::focusOnEditableField() const
{
    QWidget *proxy = m_view ? m_view->focusProxy() : nullptr;
    // Whether a text field is focused inside the page is read from the engine's widget, which
    // accepts input methods only while there is something to type into. Without a proxy the answer
    // is no.
    return proxy && proxy->inputMethodQuery(Qt::ImEnabled).toBool();
}

void PageInputHandler::showContextMenu(const QPoint &position)
{
    RefPtr<Browser> browser = m_browser.lock();
    QWebEnginePage *page = browser ? browser->GetQtPage() : nullptr;
    if (!page || !m_view)
        return;
    // The order matters: the engine's full menu is built first, then the rules change it. If
    // nothing is left, as when the menu is switched off, no empty box is shown.
    const ContextMenuParams params = paramsOf(page->contextMenuData());
    ContextMenuModel model = EngineContextMenu(params);
    ApplyContextMenuRules(model, params, menuSwitches());
    if (model.IsEmpty())
        return;

    auto *menu = new QMenu(m_view);
    // popup() below returns at once, so the menu cannot be a local object; it deletes itself on
    // closing, or goes with the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("vennic-context-menu"));
    for (const ContextMenuItem &item : model.Items()) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        action->setData(item.id);
        // The parameters are copied into the action, since the engine's data may describe another
        // place by the time an entry is chosen. Naming this as the context drops the connection if
        // the handler is deleted first.
        connect(action, &QAction::triggered, this, [this, id = item.id, params]() { runMenuCommand(id, params); });
    }
    menu->popup(m_view->mapToGlobal(position));
}

void PageInputHandler::runMenuCommand(int commandId, const ContextMenuParams &params)
{
    // The browser is locked again because the page may have closed while the menu was open.
    RefPtr<Browser> browser = m_browser.lock();
    QWebEnginePage *page = browser ? browser->GetQtPage() : nullptr;
    if (!page)
        return;
    RefPtr<Frame> frame = browser->GetFocusedFrame();
    // Links and pictures are opened or saved by the address stored with the menu, editing goes to
    // the focused frame, and the copy-address commands are left to the page. An unknown id does
    // nothing.
    switch (commandId) {
    case MENU_ID_OPEN_LINK_NEW_TAB: notifyNewTab(browser, params.linkUrl); break;
    case MENU_ID_DEVTOOLS: showDevelopTools(QPoint(0, 0)); break;
    case MENU_ID_OPEN_IMAGE_NEW_TAB: notifyNewTab(browser, params.sourceUrl); break;
    case MENU_ID_SAVE_IMAGE_AS: browser->GetHost()->StartDownload(params.sourceUrl); break;
    case MENU_ID_COPY_LINK_ADDRESS: page->triggerAction(QWebEnginePage::CopyLinkToClipboard); break;
    case MENU_ID_COPY_IMAGE_ADDRESS: page->triggerAction(QWebEnginePage::CopyImageUrlToClipboard); break;
    // The engine's own commands.
    case MENU_ID_BACK: browser->GoBack(); break;
    case MENU_ID_FORWARD: browser->GoForward(); break;
    case MENU_ID_RELOAD: browser->Reload(); break;
    case MENU_ID_RELOAD_NOCACHE: browser->ReloadIgnoreCache(); break;
    case MENU_ID_STOPLOAD: browser->StopLoad(); break;
    case MENU_ID_UNDO: frame->Undo(); break;
    case MENU_ID_REDO: frame->Redo(); break;
    case MENU_ID_CUT: frame->Cut(); break;
    case MENU_ID_COPY: frame->Copy(); break;
    case MENU_ID_PASTE: frame->Paste(); break;
    case MENU_ID_DELETE: frame->Delete(); break;
    case MENU_ID_SELECT_ALL: frame->SelectAll(); break;
    case MENU_ID_PRINT: browser->GetHost()->Print(); break;
    case MENU_ID_VIEW_SOURCE: page->triggerAction(QWebEnginePage::ViewSource); break;
    default: break;
    }
}

void PageInputHandler::showDevelopTools(const QPoint &)
{
    // Qt inspects the page as a whole; the element point is not used.
    RefPtr<Browser> browser = m_browser.lock();
    QWebEnginePage *page = browser ? browser->GetQtPage() : nullptr;
    if (!page)
        return;
    // There is one tools window per handler; asking again only shows and raises it, keeping its
    // size and place.
    if (!m_devtools) {
        m_devtools = new QWebEngineView();
        m_devtools->setAttribute(Qt::WA_DeleteOnClose);
        m_devtools->setObjectName(QStringLiteral("vennic-devtools"));
        // The tools page shares the profile of the inspected page and belongs to the tools view,
        // so closing the window deletes both.
        auto *devtoolsPage = new QWebEnginePage(page->profile(), m_devtools);
        m_devtools->setPage(devtoolsPage);
        // A page that is a PageAdapter makes the connection itself; a plain engine page is
        // connected through Qt directly.
        if (auto *adapter = qobject_cast<PageAdapter *>(page))
            adapter->ShowDevTools(devtoolsPage);
        else
            page->setDevToolsPage(devtoolsPage);
        m_devtools->resize(800, 600);
        m_devtools->move(0, 0);
    }
    m_devtools->show();
    m_devtools->raise();
}

}  // namespace vennic
