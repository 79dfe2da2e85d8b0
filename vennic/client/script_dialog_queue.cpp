#include "vennic/client/script_dialog_queue.h"

#include <utility>

namespace vennic {

struct ScriptDialogQueue::State {
    struct Entry {
        Dialog dialog;
        std::function<bool()> stillWanted;
    };
    std::deque<Entry> waiting;
    bool showing = false;
};

ScriptDialogQueue::ScriptDialogQueue() : m_state(std::make_shared<State>()) {}

void ScriptDialogQueue::Enqueue(Dialog dialog, std::function<bool()> stillWanted)
{
    m_state->waiting.push_back({std::move(dialog), std::move(stillWanted)});
    if (!m_state->showing)
        showNext(m_state);
}

int ScriptDialogQueue::Count() const
{
    return static_cast<int>(m_state->waiting.size()) + (m_state->showing ? 1 : 0);
}

void ScriptDialogQueue::showNext(const std::shared_ptr<State> &state)
{
    while (!state->showing && !state->waiting.empty()) {
        State::Entry next = std::move(state->waiting.front());
        state->waiting.pop_front();
        if (next.stillWanted && !next.stillWanted())
            continue;
        state->showing = true;
        std::weak_ptr<State> weak = state;
        auto once = std::make_shared<bool>(false);
        // May come at once, from inside dialog: the loop then goes on to the next.
        next.dialog([weak, once] {
            if (std::exchange(*once, true))
                return;
            auto alive = weak.lock();
            if (!alive)
                return;
            alive->showing = false;
            showNext(alive);
        });
    }
}

}  // namespace vennic
