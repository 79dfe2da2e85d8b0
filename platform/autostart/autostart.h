#pragma once

#include <QString>

namespace autostart {

// Start at login through the desktop's XDG autostart folder: an entry file that the client
// writes when the user turns the start on and removes when it is turned off. Nothing a page
// sends enters the file; it names only the client's own executable.

// "$XDG_CONFIG_HOME/autostart", or "<home>/.config/autostart" when that variable is unset or
// not an absolute path.
QString autostartFolder();

// The entry file of the client in autostartFolder().
QString entryFilePath();

// The entry's text for executable: a desktop entry of type Application whose Exec line
// runs executable without arguments. Empty when the path cannot stand in one line
// (a control character) or is not absolute.
QByteArray entryText(const QString &executable);

// Writes the entry for executable, whole or not at all, creating the folder.
bool enable(const QString &executable);
// Removes the entry; true when none is left.
bool disable();

}  // namespace autostart
