/*
 * Runs dialogs strictly in turn. Enqueue starts one at once if none is shown, and otherwise the
 * finished callback of the shown dialog starts the next through showNext. Dropping an asker first
 * clears its waiting dialogs, then gives up the shown one, which moves the queue on by the same
 * path.
 */
#include "vennic/client/script_dialog_queue.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace vennic {

struct ScriptDialogQueue::State {
    struct Entry {
        quint64 id;
        ScriptDialogAsker asker;
        Dialog dialog;
    };
    std::deque<Entry> waiting;
    quint64 lastId = 0;
    // The dialog shown: its number (0 for none), asker and what gives it up.
    quint64 shownId = 0;
    ScriptDialogAsker shownAsker;
    std::function<void()> giveUpShown;
};

ScriptDialogQueue::ScriptDialogQueue() : m_state(std::make_shared<State>()) {}

quint64 ScriptDialogQueue::Enqueue(const ScriptDialogAsker &asker, Dialog dialog)
{
    const quint64 id = ++m_state->lastId;
    m_state->waiting.push_back({id, asker, std::move(dialog)});
    // The dialog may be shown, and even end, before Enqueue returns its number.
    if (!m_state->shownId)
        showNext(m_state);
    return id;
}

void ScriptDialogQueue::DropAskerOf(quint64 id)
{
    auto &waiting = m_state->waiting;
    const auto it = std::find_if(waiting.begin(), waiting.end(), [id](const State::Entry &e) { return e.id == id; });
    if (it == waiting.end() && id != m_state->shownId)
        return;
    // A copy, because the erase below invalidates the iterator and giving up changes shownAsker.
    const ScriptDialogAsker asker = it != waiting.end() ? it->asker : m_state->shownAsker;
    // Must come before giving up: that calls showNext, which could otherwise show another dialog
    // of the asker that has gone.
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [&asker](const State::Entry &e) { return e.asker == asker; }),
                  waiting.end());
    if (!m_state->shownId || !(m_state->shownAsker == asker))
        return;
    // Giving up ends the dialog: the next one comes.
    if (auto giveUp = std::exchange(m_state->giveUpShown, nullptr))
        giveUp();
}

int ScriptDialogQueue::Count(const std::function<bool(const ScriptDialogAsker &asker)> &which) const
{
    const auto &waiting = m_state->waiting;
    const int queued = static_cast<int>(
        std::count_if(waiting.begin(), waiting.end(), [&which](const State::Entry &e) { return which(e.asker); }));
    return queued + (m_state->shownId && which(m_state->shownAsker) ? 1 : 0);
}

void ScriptDialogQueue::showNext(const std::shared_ptr<State> &state)
{
    while (!state->shownId && !state->waiting.empty()) {
        State::Entry next = std::move(state->waiting.front());
        state->waiting.pop_front();
        // Set before dialog runs, so an Enqueue from inside it only queues.
        state->shownId = next.id;
        state->shownAsker = next.asker;
        std::weak_ptr<State> weak = state;
        const quint64 id = next.id;
        // May come at once, from inside dialog: the loop then goes on to the next. Only the
        // first call counts.
        auto giveUp = next.dialog([weak, id] {
            auto alive = weak.lock();
            if (!alive || alive->shownId != id)
                return;
            alive->shownId = 0;
            alive->giveUpShown = nullptr;
            showNext(alive);
        });
        // If 2 finishes inside its own call while 3 waits, shownId is already 3 here, and storing
        // 2's giveUp would attach it to 3.
        if (state->shownId == id)
            state->giveUpShown = std::move(giveUp);
    }
}

}  // namespace vennic
