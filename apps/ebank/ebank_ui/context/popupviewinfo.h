#pragma once

#include <string>

// Size, place and first address of a window to be created.
struct PopupViewInfo {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    std::wstring url;  // empty for none
};
