#pragma once

#include <string>

// One tab of the tabbed browser window whose page exists.
struct TabInfo {
    // The page's browser id; also the tab-bar entry's data and the key of the tab map.
    int browserId = -1;
    // The page's last address; empty until the page reports one.
    std::wstring url;
    // The page's last title; empty until the page reports one.
    std::wstring title;
    // Raised when the tab is selected while another tab is, so the tabs selected most
    // recently have the highest values; the window falls back on the highest one.
    int activeOrder = 0;
};
