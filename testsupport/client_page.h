#pragma once
// Starting the real client for a test and finding the page it drives.
#include "testsupport/client_process.h"
#include "testsupport/devtools_client.h"

#include <gtest/gtest.h>

namespace testsupport {

// Waits until client is up (ClientProcess::waitUntilUp); a failure carries the end of what it
// printed.
::testing::AssertionResult clientIsUp(ClientProcess &client);

// Waits until client is up, then until its engine's remote debugging (Options::remoteDebugging)
// lists a page whose URL path is path, and sets page to it. A failure says which step failed,
// with the client's output or the pages it had. Drive the page with
// DevToolsClient(client.devToolsPort()).
::testing::AssertionResult waitForClientPage(ClientProcess &client, const QString &path, DevToolsClient::Page &page);

}  // namespace testsupport
