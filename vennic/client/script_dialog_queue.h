#pragma once
// Inside vennic only: a page's script dialogs, one at a time. A page may ask again before its
// user has answered (another frame, a dialog that reached the engine's own path): that one waits
// its turn instead of being answered for the user or put over the first. Each dialog belongs to
// the document that asked, which may go before its turn has come or while it is shown.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace vennic {

// The document a script dialog belongs to: its origin (NetworkOrigin of the request's
// initiator) and the mark the page's dialog script gave that document (empty when the dialog
// came another way).
struct ScriptDialogAsker {
    QString origin;
    QString document;

    bool operator==(const ScriptDialogAsker &other) const
    {
        return origin == other.origin && document == other.document;
    }
};

class ScriptDialogQueue {
public:
    // Shows one dialog and calls finished once it has ended (answered, or given up); may call it
    // at once. Returns what gives the dialog up while it is shown, which ends it; empty when it
    // cannot be given up.
    using Dialog = std::function<std::function<void()>(std::function<void()> finished)>;

    ScriptDialogQueue();

    // Queues dialog of asker, shown once every dialog queued before it has ended. Returns the
    // dialog's number, never 0.
    quint64 Enqueue(const ScriptDialogAsker &asker, Dialog dialog);
    // The asker of dialog number id has gone, and every dialog of that asker goes with it: those
    // waiting are left out, the one shown is given up. Nothing once id has ended.
    void DropAskerOf(quint64 id);
    // Dialogs queued and not ended, the one shown included, of the askers that which accepts.
    int Count(const std::function<bool(const ScriptDialogAsker &asker)> &which) const;

private:
    struct State;
    static void showNext(const std::shared_ptr<State> &state);

    // Shared with the finished callbacks, which may come after the queue has gone.
    std::shared_ptr<State> m_state;
};

}  // namespace vennic
