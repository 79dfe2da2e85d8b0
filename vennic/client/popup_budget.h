#pragma once
// Inside vennic only: the windows a tree of pages may open without the user. A page and every
// popup it opened, and theirs, share one budget: a popup that opens windows of its own spends
// its opener's, so a page opening windows that open windows gets no more than one that opens
// them itself. A key or button pressed in any of the tree's pages renews it.

namespace vennic {

class PopupBudget {
public:
    // Takes one window from the budget; false when none is left.
    bool Take() { return ++m_opened <= kWindowsPerGesture; }
    void Renew() { m_opened = 0; }

private:
    // Per press of a key or a button (and before the first): a page opening windows on its own,
    // in a loop or on a timer, gets no more than these.
    static constexpr int kWindowsPerGesture = 3;
    int m_opened = 0;
};

}  // namespace vennic
