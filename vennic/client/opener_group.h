#pragma once
// Inside vennic only: pages whose windows can reach one another. A popup's script and its
// opener's hold each other's windows, and through them every window the others opened, so each
// document can script every document of its own origin among them. An archive page among them
// is then only as trustworthy as the least of those documents: one the client did not serve can
// put script into it, which stays there after that document has gone.

#include <QList>
#include <QPointer>

namespace vennic {

class PageAdapter;

class OpenerGroup {
public:
    void Add(PageAdapter *page);
    // Takes the archive standing from each archive document of the group that another document
    // of the group could script, until that page shows its next document.
    void TakeExposedStanding();

private:
    QList<QPointer<PageAdapter>> m_pages;  // pages the engine has deleted are null
};

}  // namespace vennic
