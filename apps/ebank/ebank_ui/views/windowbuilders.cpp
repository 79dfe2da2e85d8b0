#include "apps/ebank/ebank_ui/views/windowbuilders.h"

#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"
#include "apps/ebank/ebank_ui/dialogwindow/dialogviewimpl.h"
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

namespace ebank_ui {

ViewFactory WindowBuilder(ViewType type)
{
    // Each window plugs in here with a builder such as
    //   [](const PopupViewInfo &, BrowserContext *context) { return new EBankViewImpl(context); }
    // and its library is linked to ebank_ui_views.
    switch (type) {
    case ViewType::Main:
        return [](const PopupViewInfo &, BrowserContext *context) -> BrowserView * {
            return new EBankViewImpl(context);
        };
    case ViewType::Browser:
        return [](const PopupViewInfo &, BrowserContext *context) -> BrowserView * {
            return new BrowserViewImpl(context);
        };
    case ViewType::Dialog:
        return [](const PopupViewInfo &info, BrowserContext *context) -> BrowserView * {
            return new DialogViewImpl(info, context);
        };
    }
    return ViewFactory();
}

}  // namespace ebank_ui
