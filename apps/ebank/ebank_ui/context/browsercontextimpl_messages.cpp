// The application context: page calls from the pages' script side.
//
// Not built yet: until then every page call is dropped without a reply.
#include "apps/ebank/ebank_ui/context/browsercontextimpl.h"

void BrowserContextImpl::OnProcessMessageReceived(vennic::RefPtr<vennic::Browser>, vennic::RefPtr<vennic::Frame>,
                                                  vennic::ProcessId, vennic::RefPtr<vennic::ProcessMessage>)
{
}
