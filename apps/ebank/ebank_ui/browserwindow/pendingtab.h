#pragma once

#include <string>

// A tab asked for with AddTab whose page the engine has not reported yet.
struct PendingTab {
    int key = 0;
    std::wstring url;    // the address the page was asked for with
    std::wstring title;  // empty
    bool background = false;  // true: not selected when its page exists
};
