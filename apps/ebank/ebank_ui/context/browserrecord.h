#pragma once

#include "vennic/client/engine_types.h"

class BrowserView;

// The context's record of one page: the window it belongs to.
struct BrowserRecord {
    int browserId = -1;
    vennic::WindowHandle containerHandle = nullptr;  // of view, when the page was created
    BrowserView *view = nullptr;                      // not owned
};
