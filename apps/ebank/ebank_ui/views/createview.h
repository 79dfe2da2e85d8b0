#pragma once

#include "apps/ebank/ebank_ui/context/popupviewinfo.h"
#include "apps/ebank/ebank_ui/context/viewtype.h"

#include <functional>

class BrowserContext;
class BrowserView;

namespace ebank_ui {

// Builds one kind of top-level window for context. info gives the size, place and first
// address; only the dialog window uses it. The caller owns the result.
using ViewFactory = std::function<BrowserView *(const PopupViewInfo &info, BrowserContext *context)>;

// A new top-level window of the given kind, owned by the caller; null for a kind that has
// no builder (any value other than Main, Browser and Dialog). A dialog window is built
// with width, height, x and y 0 and the address "about:blank".
BrowserView *CreateView(BrowserContext *context, ViewType type);
// As above; a dialog window is sized, placed and addressed by info.
BrowserView *CreateView(PopupViewInfo &info, BrowserContext *context, ViewType type);

// Replaces the builder of one window kind and returns the one it replaced; an empty
// factory builds no window. Each window's own builder is installed at start; tests put
// windows of their own in its place.
ViewFactory SetViewFactory(ViewType type, ViewFactory factory);

}  // namespace ebank_ui
