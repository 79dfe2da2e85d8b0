#include "apps/ebank/ebank_ui/browserwindow/browsertabbar.h"

#include <QWidget>

BrowserTabBar::BrowserTabBar(QWidget *parent) : QTabBar(parent)
{
    setUsesScrollButtons(true);
    setStyleSheet(QStringLiteral(
        "QTabBar::tab:selected {  color: #000000;}"
        "QTabBar::close-button{  border-image: url(:/resources/images/icon/close.png);}"
        "QTabBar::tab {   padding-left: 5px;  padding-right: 5px;  alignment: right;  icon-size: 12px 12px;}"));
}

void BrowserTabBar::contextMenuEvent(QContextMenuEvent *event)
{
    QWidget::contextMenuEvent(event);
}
