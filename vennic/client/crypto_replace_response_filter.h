#pragma once
// Gathers the whole body of a marked response, lets the delegate see and replace it, and then
// writes it out. Qt WebEngine offers no response filter: the bodies of a page's marked
// XMLHttpRequests and fetches come whole from the page's script (FilterWhole).
//
// The engine calls Filter with input chunks and then, once the response is complete, with no
// input until Filter answers RESPONSE_FILTER_DONE. The body is taken as complete only then:
// a short chunk in the middle of a body is not its end.

#include "vennic/client/client_handler.h"

#include <cstdint>
#include <vector>

namespace vennic {

class CryptoReplaceResponseFilter {
public:
    enum FilterStatus { RESPONSE_FILTER_NEED_MORE_DATA = 0, RESPONSE_FILTER_DONE = 1, RESPONSE_FILTER_ERROR = 2 };

    CryptoReplaceResponseFilter(ClientHandler::Delegate *delegate, RefPtr<Browser> browser, RefPtr<Frame> frame,
                                RefPtr<Request> request, RefPtr<Response> response);

    bool InitFilter();
    FilterStatus Filter(const void *data_in, size_t data_in_size, size_t &data_in_read, void *data_out,
                        size_t data_out_size, size_t &data_out_written);

    // A whole body through the engine's calls: one with all of it, then calls without input
    // until done. The result is the body as the delegate left it.
    std::vector<uint8_t> FilterWhole(const std::vector<uint8_t> &body);

    // Whether the filter belongs on a request: crypto on, POST/PUT/DELETE, a main-frame,
    // sub-frame or XMLHttpRequest resource carrying the header "usesecbody".
    static bool Applies(bool cryptoEnabled, const RefPtr<Request> &request);

private:
    FilterStatus writeOut(void *data_out, size_t data_out_size, size_t &data_out_written);

    ClientHandler::Delegate *m_delegate;
    RefPtr<Browser> m_browser;
    RefPtr<Frame> m_frame;
    RefPtr<Request> m_request;
    RefPtr<Response> m_response;
    std::vector<uint8_t> m_body;
    size_t m_written = 0;
    bool m_asked = false;
};

}  // namespace vennic
