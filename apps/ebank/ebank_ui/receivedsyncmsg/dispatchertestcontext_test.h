#pragma once

// What the dispatcher tests of the security, installation and cache commands share: a context
// that records cache clearing and catches late replies, a run of one command that waits for
// its reply, and the settings of the stand-in tools these tests make.
#include "apps/ebank/ebank_ui/context/idlecontext_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include <QTest>

#include <string>
#include <vector>

class DispatcherTestContext : public IdleContext
{
public:
    void ClearCache(int flag, std::function<void()>) override { clearedCaches.push_back(flag); }
    ReplySender DeferReply() override
    {
        return [this](const std::wstring &reply) { lateReplies.push_back(reply); };
    }

    std::vector<int> clearedCaches;
    std::vector<std::wstring> lateReplies;
};

// Runs one command and gives its reply: the one written at once, or the late one, waited for
// at most timeoutMs; "<no reply>" when none came.
inline std::wstring replyOf(receivedSyncMsg &dispatcher, DispatcherTestContext &context, const std::string &name,
                            const QList<QVariant> &args, int timeoutMs = 20000)
{
    const size_t before = context.lateReplies.size();
    std::wstring reply;
    dispatcher.OnProcessMessageReceived(name, args, true, reply);
    if (!reply.empty())
        return reply;
    if (!QTest::qWaitFor([&] { return context.lateReplies.size() > before; }, timeoutMs))
        return L"<no reply>";
    return context.lateReplies.back();
}

// The folder of the stand-in tools and packages that the test settings name; made by the test
// binary's environment before anything reads the settings.
QString standInFolder();
