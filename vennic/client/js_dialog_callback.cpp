#include "vennic/client/js_dialog_callback.h"

namespace vennic {

JSDialogCallback::JSDialogCallback(Handler handler) : m_handler(std::move(handler)) {}

// A dialog nobody answered counts as dismissed, so the page does not wait for ever.
JSDialogCallback::~JSDialogCallback()
{
    Continue(false, QString());
}

void JSDialogCallback::Continue(bool success, const QString &user_input)
{
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(success, user_input);
}

void JSDialogCallback::OnCancel(std::function<void()> close)
{
    if (m_cancelled) {
        if (close)
            close();
        return;
    }
    m_close = std::move(close);
}

void JSDialogCallback::Cancel()
{
    if (!m_handler || m_cancelled)
        return;
    m_cancelled = true;
    Continue(false, QString());
    if (auto close = std::exchange(m_close, nullptr))
        close();
}

}  // namespace vennic
