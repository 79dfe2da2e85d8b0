#pragma once

#include <QTabBar>

class QContextMenuEvent;

// The tab bar of the tabbed browser window: one entry per page, the entry's data holding the
// page's browser id. Scrolls when the tabs do not fit and opens no context menu.
class BrowserTabBar : public QTabBar
{
public:
    explicit BrowserTabBar(QWidget *parent = nullptr);

protected:
    // Handed to QWidget directly, skipping QTabBar's handling: no menu opens.
    void contextMenuEvent(QContextMenuEvent *event) override;
};
