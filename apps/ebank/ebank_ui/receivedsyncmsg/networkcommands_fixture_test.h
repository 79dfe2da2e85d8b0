#pragma once
// What the tests of the network commands share: a context that records late replies, stub
// tools on the search path that write down their arguments, and a loopback server that the
// settings name as the public-address page and the crash-upload service.

#include "apps/ebank/ebank_ui/context/idlecontext_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "testsupport/loopback_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace nettest {

// A context that only answers late replies, keeping each one's reply array text.
class LateReplyContext : public IdleContext
{
public:
    ReplySender DeferReply() override
    {
        return [this](const std::wstring &replyArray) { lateReplies.push_back(replyArray); };
    }

    std::vector<std::wstring> lateReplies;
};

// The values of a reply array text.
QVariantList values(const std::wstring &replyArray);

// A dispatcher with a recording context and the waits shortened for tests.
struct Dispatcher
{
    Dispatcher();

    // The reply given at once; empty when the command answers later.
    std::wstring callNow(const std::string &name, const QList<QVariant> &args = {});
    // The command's reply values, at once or once its late reply came (within waitMs);
    // fails the test when none came.
    QVariantList call(const std::string &name, const QList<QVariant> &args = {}, int waitMs = 30000);

    LateReplyContext context;
    receivedSyncMsg dispatcher;
};

// The stub tools' folder (first on the search path) and what they were run with.
class StubTools
{
public:
    // Every run so far, one line each: the tool's name and each argument in brackets, e.g.
    // "ping [-c 4] [10.0.0.1]".
    static QStringList runs();
    static void clearRuns();
    // ping's answer for a target: printed, then, when sleepSeconds > 0, ping sleeps.
    static void setPingReply(const QString &target, const QByteArray &output, int sleepSeconds = 0);
    static QString folder();
    // Four reply lines of ping with these times.
    static QByteArray pingOutput(const QStringList &times);
};

// The loopback server of this test binary; the settings name it as the public-address page
// (/) and the crash-upload service (/Assistant_Manage_DLRB_Local/dmpupload).
testsupport::LoopbackHttpServer &server();

// Runs the search path as a folder without any tool while it lives.
class NoToolsOnPath
{
public:
    NoToolsOnPath();
    ~NoToolsOnPath();

private:
    QByteArray m_path;
    QTemporaryDir m_empty;
};

}  // namespace nettest
