/*
 * Creates top-level windows through a table of factories indexed by window kind. The table is
 * filled from WindowBuilder() on first use, and CreateView() and SetViewFactory() share it, so a
 * replacement affects every later creation of that kind.
 */
#include "apps/ebank/ebank_ui/views/createview.h"

#include "apps/ebank/ebank_ui/views/windowbuilders.h"

#include <array>

namespace ebank_ui {

namespace {

constexpr int kViewTypes = 3;

bool isKnown(ViewType type)
{
    const int value = static_cast<int>(type);
    return value >= 0 && value < kViewTypes;
}

std::array<ViewFactory, kViewTypes> &factories()
{
    static std::array<ViewFactory, kViewTypes> table = [] {
        std::array<ViewFactory, kViewTypes> builders;
        for (int i = 0; i < kViewTypes; ++i)
            builders[i] = WindowBuilder(static_cast<ViewType>(i));
        return builders;
    }();
    return table;
}

}  // namespace

BrowserView *CreateView(BrowserContext *context, ViewType type)
{
    PopupViewInfo info;
    info.url = L"about:blank";
    return CreateView(info, context, type);
}

BrowserView *CreateView(PopupViewInfo &info, BrowserContext *context, ViewType type)
{
    // The value becomes an array index below, so 3 or -1 must be turned away first. A known kind
    // may still hold an empty factory, which calling would make throw.
    if (!isKnown(type))
        return nullptr;
    const ViewFactory &factory = factories()[static_cast<int>(type)];
    return factory ? factory(info, context) : nullptr;
}

ViewFactory SetViewFactory(ViewType type, ViewFactory factory)
{
    if (!isKnown(type))
        return ViewFactory();
    ViewFactory previous = std::move(factories()[static_cast<int>(type)]);
    factories()[static_cast<int>(type)] = std::move(factory);
    return previous;
}

}  // namespace ebank_ui
