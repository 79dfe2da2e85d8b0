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

}  // namespace vennic
