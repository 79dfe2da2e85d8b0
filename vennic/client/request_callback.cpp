/*
 * Passes one yes or no to a stored handler, and the destructor refuses if nobody has answered.
 */
#include "vennic/client/request_callback.h"

namespace vennic {

RequestCallback::RequestCallback(Handler handler) : m_handler(std::move(handler)) {}

RequestCallback::~RequestCallback()
{
    Cancel();
}

void RequestCallback::Continue(bool allow)
{
    // Emptied before the call, so a second answer from inside the handler finds nothing.
    if (auto handler = std::exchange(m_handler, nullptr))
        handler(allow);
}

void RequestCallback::Cancel()
{
    Continue(false);
}

}  // namespace vennic
