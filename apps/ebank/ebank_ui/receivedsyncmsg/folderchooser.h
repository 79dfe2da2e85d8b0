#pragma once

#include <QString>

#include <functional>

namespace ebank_ui {

// Asks the user for a folder without holding the main thread: done runs once, later, with
// the chosen folder, or with the empty text when the user cancelled. The system's folder
// dialog unless a test has put its own chooser in place.
using FolderChosen = std::function<void(const QString &folder)>;
using FolderChooser = std::function<void(const QString &caption, const QString &startFolder, FolderChosen done)>;

void ChooseFolder(const QString &caption, const QString &startFolder, FolderChosen done);

// Makes chooser the one ChooseFolder uses and returns the one it replaced (empty when the
// system's was in use). An empty chooser puts the system's back.
FolderChooser SetFolderChooser(FolderChooser chooser);

}  // namespace ebank_ui
