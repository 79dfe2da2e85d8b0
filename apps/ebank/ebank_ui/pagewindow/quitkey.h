#pragma once

class QAction;

namespace ebank_ui {

// Ctrl+Q, the client's one quit key. Every window that shows pages carries this action and it
// is application-wide, so the key works from whichever of them is active, also while the main
// window is hidden behind the tabbed window; the main window connects it to its quit question.
// Made on first use, owned by the application object. Main thread only.
QAction *QuitKey();

}  // namespace ebank_ui
