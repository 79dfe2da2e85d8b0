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

private:
    Handler m_handler;
};

}  // namespace vennic
