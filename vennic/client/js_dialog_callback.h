#pragma once
// Completes a page's alert, confirm or prompt dialog. The first call counts; later calls do nothing.

#include "vennic/client/engine_types.h"

#include <QString>
#include <functional>

namespace vennic {

class JSDialogCallback {
public:
    using Handler = std::function<void(bool success, const QString &user_input)>;
    explicit JSDialogCallback(Handler handler);
    ~JSDialogCallback();

    void Continue(bool success, const QString &user_input);

    // The engine cancels a dialog whose asker has gone (its document was left or removed) before
    // the user answered: the dialog counts as dismissed, and whatever shows it is to close.
    // close runs once then, or at once when the dialog has been cancelled already.
    void OnCancel(std::function<void()> close);
    // Cancels the dialog (see OnCancel); nothing more when it has been answered.
    void Cancel();

private:
    Handler m_handler;
    std::function<void()> m_close;
    bool m_cancelled = false;
};

}  // namespace vennic
