#pragma once

class QCoreApplication;

namespace ebank_ui {

// Qt's own texts (standard buttons, file chooser, page confirm boxes) in simplified Chinese,
// the client's language at every start. Returns false when Qt's translation is not installed;
// the texts then stay English.
bool InstallQtTranslations(QCoreApplication *application);

}  // namespace ebank_ui
