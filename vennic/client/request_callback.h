#pragma once
// Answers a question of the engine that allows or refuses (storage quota).

#include "vennic/client/engine_types.h"

#include <functional>

namespace vennic {

class RequestCallback {
public:
    using Handler = std::function<void(bool allow)>;
    explicit RequestCallback(Handler handler);
    ~RequestCallback();

    void Continue(bool allow);
    void Cancel();

private:
    Handler m_handler;
};

}  // namespace vennic
