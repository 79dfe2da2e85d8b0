#pragma once

// The kind of top-level window that ebank_ui::CreateView builds. Any other value builds
// no window, so callers may pass a plain number cast to this type.
enum class ViewType : int {
    Main = 0,     // EBankViewImpl, the main window
    Browser = 1,  // BrowserViewImpl, the tabbed browser window
    Dialog = 2,   // DialogViewImpl, a dialog window
};
