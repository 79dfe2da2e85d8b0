#pragma once

#include <QWindow>

class QBackingStore;
class QEvent;

// The native window that hosts the tabbed browser window's pages. Until a page covers it, it
// shows the opening text on white.
class EmbedWindow : public QWindow
{
    Q_OBJECT

public:
    explicit EmbedWindow(QWindow *parent = nullptr);
    ~EmbedWindow() override;

    // Paints the placeholder over the whole window and flushes it.
    void draw();

protected:
    // Repaints on expose and resize, then leaves the event to QWindow.
    bool event(QEvent *event) override;

private:
    QBackingStore *m_backingStore;
};
