#pragma once

#include <QString>

class QWidget;

// What the main window shows while its start-up download settles the first address: the
// bank's home page is on its way. Main thread only.
namespace ebank_ui {

// "即将为您打开网银客户端主页..."
QString OpeningHomePageText();
// The text centred on white, filling the page host; the caller keeps it in front of the page
// and deletes it once the page shows the first address.
QWidget *CreateOpeningHomePageLabel(QWidget *host);

}  // namespace ebank_ui
