#pragma once
// Inside vennic only: the page script that feeds the request-header hook and the response
// body filter from the XMLHttpRequests and fetches a page makes (run through
// PageTransportScript, with the hooks object's name as %1).

namespace vennic {

extern const char kRequestWrapperScript[];

}  // namespace vennic
