#pragma once
// Inside vennic only: the keyboard shortcuts, the context menu and the developer tools of
// one page. Attached to the page's view when the page is created and lives as its child.
//
// Main (UI) thread only.

#include "vennic/client/engine_types.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QKeyEvent;
class QWebEngineContextMenuData;
class QWebEngineView;
class QWidget;

namespace vennic {

class Browser;
struct ContextMenuParams;

class PageInputHandler : public QObject
{
    Q_OBJECT
public:
    // Attaches a handler to the page's view; does nothing for a page without a view or one
    // that already has a handler.
    static void Attach(const RefPtr<Browser> &browser);

    // Opens the developer tools of the page in their own top-level window.
    static void ShowDevelopTools(const RefPtr<Browser> &browser, const QPoint &inspectElementAt);
    static void CloseDevelopTools(const RefPtr<Browser> &browser);
    // One zoom step: in (> 0), out (< 0) or back to the normal size (0).
    static void StepZoom(const RefPtr<Browser> &browser, int step);

    ~PageInputHandler() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PageInputHandler(const RefPtr<Browser> &browser, QWebEngineView *view);
    static PageInputHandler *of(const RefPtr<Browser> &browser);

    void watchChild(QObject *child);
    void watchParent();
    bool preKeyEvent(QObject *target, QKeyEvent *event, bool isShortcutOverride);
    bool unhandledKeyEvent(QKeyEvent *event);
    bool focusOnEditableField() const;
    bool viewHasFocus() const;
    void showContextMenu(const QPoint &position);
    void runMenuCommand(int commandId, const ContextMenuParams &params);
    void showDevelopTools(const QPoint &inspectElementAt);

    std::weak_ptr<Browser> m_browser;
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_watchedParent;
    QPointer<QWebEngineView> m_devtools;
    bool m_forwarding = false;
};

}  // namespace vennic
