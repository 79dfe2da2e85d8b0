#pragma once

// For tests of windows and the dispatcher: a context that does nothing and makes no page.
// A test overrides what it records.
#include "apps/ebank/ebank_ui/context/browsercontext.h"

class IdleContext : public BrowserContext
{
public:
    void CloseView(vennic::WindowHandle) override {}
    void SetCurrentBrowserView(BrowserView *) override {}
    vennic::WindowHandle CreateNewPopupView(PopupViewInfo &, vennic::WindowOpenDisposition) override
    {
        return nullptr;
    }
    BrowserView *getBrowserViewByHandle(vennic::WindowHandle) override { return nullptr; }
    int NewPage(vennic::WindowHandle, const std::wstring &, bool) override { return -1; }
    void DelPage(int) override {}
    void ShowPage(int, int, int, int, int) override {}
    void HidePage(int) override {}
    void LoadURL(int, const std::wstring &) override {}
    void GoBack(int) override {}
    void GoForward(int) override {}
    void ReLoad(int) override {}
    void InvalidateView(int, int, int, int, int) override {}
    void UpdateZoom(int, int) override {}
    void PrintPage(int) override {}
    void ClearCache(int, std::function<void()>) override {}
};
