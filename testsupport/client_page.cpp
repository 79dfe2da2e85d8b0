#include "testsupport/client_page.h"

namespace testsupport {

namespace {

// Enough of the end of the client's output to see why a start failed.
constexpr int kOutputTail = 3000;

std::string outputTail(ClientProcess &client)
{
    const QString text = client.lines().join('\n').right(kOutputTail) + QStringLiteral("\n--- standard error ---\n") +
                         client.errorText().right(kOutputTail);
    return text.toStdString();
}

}  // namespace

::testing::AssertionResult clientIsUp(ClientProcess &client)
{
    if (client.waitUntilUp())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the client did not come up:\n" << outputTail(client);
}

::testing::AssertionResult waitForClientPage(ClientProcess &client, const QString &path, DevToolsClient::Page &page)
{
    ::testing::AssertionResult up = clientIsUp(client);
    if (!up)
        return up;
    const quint16 port = client.devToolsPort();
    if (port == 0)
        return ::testing::AssertionFailure() << "no remote debugging port:\n" << outputTail(client);
    QString seen;
    page = DevToolsClient(port).waitForPage(path, &seen);
    if (page.id.isEmpty())
        return ::testing::AssertionFailure() << "no page at " << path.toStdString() << "; pages: " << seen.toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
