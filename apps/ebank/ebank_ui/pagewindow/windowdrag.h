#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QVariant>

class QWidget;

// The page's own dragging of its window, the page command "dragWindow": mode 0 starts at the
// cursor, 2 moves the window by the cursor's travel since the last step, 1 stops; other modes
// do nothing. Main thread only.
class PageDrag
{
public:
    explicit PageDrag(QWidget *window);

    // The command's arguments, the mode first; without one, logs the error and moves nothing.
    void Run(const QList<QVariant> &args);

private:
    void Step(int mode);

    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_lastCursorPos;
};

// Dragging a window with the left button on its own surface, outside its page. Watches the
// window's mouse events and lets each go on to the window. Main thread only.
class SurfaceDrag : public QObject
{
public:
    // Installs itself as an event filter of window, which must outlive it.
    explicit SurfaceDrag(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_dragging = false;
    QPoint m_startPos;
    QPoint m_windowStartPos;
};
