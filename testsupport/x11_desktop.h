#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <memory>

namespace testsupport {

// A real X display (Xvfb, 1280x800x24) with a window manager (openbox) on it, for tests that
// must see what a person sees: which window is on top, which one has the focus, what is
// painted. The display number is the first free one (Xvfb picks it), so several desktops may
// run side by side. Windows are X window ids of the clients' own top-level windows (not the
// window manager's frames).
//
//   X11Desktop desktop;
//   if (!desktop.start())
//       GTEST_SKIP() << desktop.whyNotStarted();
class X11Desktop
{
public:
    X11Desktop();
    ~X11Desktop();  // stops openbox and Xvfb

    // Starts Xvfb and openbox and waits until the window manager runs; false when either is
    // missing or does not come up (whyNotStarted() says which).
    bool start();
    QString whyNotStarted() const { return m_why; }
    // ":N", the value for DISPLAY.
    QString display() const { return m_display; }

    // The managed top-level windows, bottom to top.
    QList<quint32> stacking() const;
    // The window the window manager has made active, 0 when none.
    quint32 activeWindow() const;
    // The managed windows of one process, bottom to top.
    QList<quint32> windowsOfProcess(qint64 pid) const;
    qint64 processOf(quint32 window) const;
    QString title(quint32 window) const;
    // The window's own area (without the frame) in screen coordinates; empty when unknown.
    QRect geometry(quint32 window) const;
    bool isViewable(quint32 window) const;
    // The process's managed window titled title that is on screen (the topmost of several); 0
    // when there is none.
    quint32 viewableWindow(qint64 pid, const QString &title) const;
    // What the screen shows in the window's area now (a window stacked above covers it), as a
    // person would see it; the whole screen for window 0. Null on failure.
    QImage grab(quint32 window = 0) const;
    // Saves what the whole screen shows as name.png in the folder HALVOR_TEST_SCREENSHOTS
    // names; nothing when it names none.
    void keepScreen(const char *name) const;
    // Presses and releases one key (an X key name such as "Escape" or "Return"), or a chord
    // of keys joined by "+" ("Control_L+q"), on the keyboard, while the window is the active
    // one; false when it is not.
    bool pressKey(quint32 window, const QString &keyName) const;
    // Moves the pointer to pos, in the window's own coordinates, and clicks the left button
    // there (whatever is on top at that place receives it).
    bool click(quint32 window, const QPoint &pos) const;
    // Asks the window manager to make the window active, as a click on its task bar entry would.
    bool activate(quint32 window) const;
    // Asks the window to close as the window manager does for its close button (WM_DELETE_WINDOW),
    // sent straight to it: it arrives before the keys and clicks this desktop sends later.
    bool askToClose(quint32 window) const;

private:
    struct Connection;

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
    QString m_why;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace testsupport
