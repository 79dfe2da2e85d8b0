#pragma once
// Inside vennic only: a page's script dialogs, one at a time. A page may ask again before its
// user has answered (another frame, a dialog that reached the engine's own path): that one waits
// its turn instead of being answered for the user or put over the first.

#include <deque>
#include <functional>
#include <memory>

namespace vennic {

class ScriptDialogQueue {
public:
    // Shows one dialog; calls finished once its user has answered (or it was given up).
    using Dialog = std::function<void(std::function<void()> finished)>;

    ScriptDialogQueue();

    // Shows dialog once every dialog queued before it has finished; at its turn, a dialog whose
    // stillWanted answers false (its asker has gone) is left out. stillWanted may be empty.
    void Enqueue(Dialog dialog, std::function<bool()> stillWanted);
    // Dialogs queued and not finished, the one shown included.
    int Count() const;

private:
    struct State;
    static void showNext(const std::shared_ptr<State> &state);

    // Shared with the finished callbacks, which may come after the queue has gone.
    std::shared_ptr<State> m_state;
};

}  // namespace vennic
