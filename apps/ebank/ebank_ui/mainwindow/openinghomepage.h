#pragma once

#include <QString>

class QWidget;

// What the main window shows while its start-up download settles the first address: the
// bank's home page is on its way. Main thread only.
namespace ebank_ui {

// "即将为您打开网银客户端主页..."
QString OpeningHomePageText();
// The text centred on white in the page host, under the page; the caller deletes it once the
// first address is on its way.
QWidget *CreateOpeningHomePageLabel(QWidget *host);
// Shows the same in the page's empty first document; does nothing in any document that was
// navigated to, so it can never reach a page of the bank.
QString OpeningHomePageScript();

}  // namespace ebank_ui
