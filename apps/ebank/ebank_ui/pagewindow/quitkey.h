#pragma once

#include <functional>

class QAction;

namespace ebank_ui {

// Ctrl+Q, the client's one quit key. Every window that shows pages carries this action and it
// is application-wide, so the key works from whichever of them is active, also while the main
// window is hidden behind the tabbed window; the main window connects it to its quit question.
// Made on first use, owned by the application object. Main thread only.
QAction *QuitKey();

// What a confirmed quit ends with once the main window has let its page go: the application's
// quit path, which destroys every window left (the tabbed and dialog windows too). main sets it;
// unset, QuitApplication does nothing.
void SetApplicationQuit(std::function<void()> quit);
void QuitApplication();

}  // namespace ebank_ui
