/*
 * Fixes the rules of the command table and of the dispatcher that reads it. The two table tests
 * look rows up and run their argument tests directly, without a dispatcher, so no handler runs.
 * The remaining tests send calls through OnProcessMessageReceived, where an argument test that
 * fails decides the reply, and compare the exact JSON text returned. Debug output is part of what
 * is checked: a collector replaces Qt's process-wide message handler while it lives, so two
 * collectors must not overlap.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include <QSet>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    // The pointer is set before the handler is installed, because a message may arrive as soon as
    // the handler is active and handle() dereferences s_current without a test. The destructor
    // goes the other way round: first the previous handler returns, then the pointer is cleared.
    DebugLines() { s_current = this, m_previous = qInstallMessageHandler(&DebugLines::handle); }
    ~DebugLines() { qInstallMessageHandler(m_previous), s_current = nullptr; }
    QStringList lines;

private:
    // Static because Qt takes a plain function pointer, which carries no object; s_current
    // supplies the object instead. The message type is ignored, so warnings are collected along
    // with debug lines.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_current->lines << message;
    }
    static DebugLines *s_current;
    QtMessageHandler m_previous;
};
DebugLines *DebugLines::s_current = nullptr;

// An empty array as Qt's indented JSON writes it, with a line end after each bracket.
const std::wstring kEmptyReply = L"[\n]\n";

// Makes a call that asks for a reply. The starting text differs from every expected reply, so a
// dispatcher that failed to write one would be noticed.
std::wstring run(receivedSyncMsg &dispatcher, const std::string &name, const QList<QVariant> &args = {})
{
    std::wstring reply = L"untouched";
    dispatcher.OnProcessMessageReceived(name, args, true, reply);
    return reply;
}

}  // namespace

TEST(ReceivedSyncMsgTable, NamesInComparisonOrderFirstRowWins)
{
    // Taken by reference, because the test compares the address of the found row with an element
    // of this same table.
    const auto &rows = receivedSyncMsg::commands();
    // Stops the test on a different size, since the fixed indexes 47 and 49 below rely on it.
    ASSERT_EQ(rows.size(), 96u);
    EXPECT_STREQ(rows.front().name, "getInitUrl");
    EXPECT_STREQ(rows.back().name, "zqHMacVerify");

    QSet<QString> names;
    for (const auto &row : rows)
        names << QString::fromLatin1(row.name);
    // The set drops repeated names: 96 rows with one name standing twice leave 95.
    EXPECT_EQ(names.size(), 95);  // "deleteInvalidResourceHandle" stands twice

    // The first of the two rows serves the name; the second is never selected.
    const receivedSyncMsg::Command *found = receivedSyncMsg::findCommand("deleteInvalidResourceHandle");
    ASSERT_NE(found, nullptr);
    // Both rows carry the same name, so only the address tells which of them was found. Moving or
    // inserting rows before them changes these indexes.
    EXPECT_EQ(found, &rows[47]);
    EXPECT_STREQ(rows[49].name, "deleteInvalidResourceHandle");

    // Exact, case-sensitive, whole-name comparison.
    for (const char *name : {"ShowMinimized", "getversion", "getVersion ", "getVersio", "", "getVersion\n"})
        EXPECT_EQ(receivedSyncMsg::findCommand(name), nullptr) << name;
    // Stops here on a null result, because the next line dereferences it.
    ASSERT_NE(receivedSyncMsg::findCommand("getVersion"), nullptr);
    EXPECT_STREQ(receivedSyncMsg::findCommand("getVersion")->name, "getVersion");
}

// Runs only the argument test of each row, not its handler. That is why commands such as
// closeClient or installApp can stand in this table without taking effect.
TEST(ReceivedSyncMsgTable, ArgumentCountTests)
{
    const QString x = QStringLiteral("x");
    struct Case {
        const char *name;
        QList<QVariant> args;
        bool passes;
        const char *line;  // the debug line of a failed test; null: none
        // What the failed test itself puts into the result, which becomes the reply: nothing for
        // most rows, false for storeConfig and setProxy, a message for updateOptimalIp.
        QList<QVariant> failure;
    };
    const Case cases[] = {
        {"showWindow", {}, false, "showWindow need 1 arguments ()", {}},
        {"showWindow", {true}, true, nullptr, {}},
        {"runApp", {}, false, "runApp need 2 arguments ()", {}},
        {"runApp", {x}, true, nullptr, {}},
        {"runAppAsAdmin", {}, false, "runAppAsAdmin need 2 arguments ()", {}},
        {"pathExist", {}, false, "pathExist need 1 arguments ()", {}},
        {"getProcessIdByName", {}, false, "getProcessIdByName need 1 arguments ()", {}},
        {"openExternal", {}, false, "openExternal need 1 arguments ()", {}},
        {"setStartup", {}, false, "setStartup need 1 arguments ()", {}},
        {"setQuitMode", {}, false, "setQuitMode need 1 arguments ()", {}},
        {"getConfig", {}, false, "getConfig need 1 arguments ()", {}},
        {"setMasterNoMode", {}, false, "setMasterNoMode need 1 arguments ()", {}},
        {"calSM3", {}, false, "calSM3 need 1 arguments ()", {}},
        {"addNewPage", {}, false, "addNewPage need 1 arguments ()", {}},
        // The argument list follows the text as the debug stream prints it.
        {"storeConfig", {x}, false, "storeConfig need 2 arguments (QVariant(QString, \"x\"))", {false}},
        {"storeConfig", {x, x}, true, nullptr, {}},
        {"setProxy", {true}, false, nullptr, {false}},
        {"updateOptimalIp", {x, x}, false, nullptr, {QStringLiteral("参数有误")}},
        {"updateOptimalIp", {x, x, x}, true, nullptr, {}},
        {"checkFileExists", {}, false, nullptr, {}},
        {"repairPlugin", {}, false, nullptr, {}},
        {"setLanguage", {}, false, nullptr, {}},
        {"setCheckUpdate", {}, false, nullptr, {}},
        {"resolveHostName", {}, false, nullptr, {}},
        {"checkCertChain", {x}, false, nullptr, {}},
        {"getControlBinPath", {}, false, nullptr, {}},
        {"setClientLocalStorage", {x, x}, false, nullptr, {}},
        {"getClientSessionStorage", {x}, false, nullptr, {}},
        {"getNetInfo", {x}, false, nullptr, {}},
        // Extra arguments are ignored.
        {"getVersion", {x, 1}, true, nullptr, {}},
        {"getHostIP", {x, x, x}, true, nullptr, {}},
        // Act only without any argument.
        {"closeClient", {}, true, nullptr, {}},
        {"closeClient", {x}, false, nullptr, {}},
        {"hidePopWindow", {false}, false, nullptr, {}},
        // Their handlers answer too few arguments with their own reply.
        {"installApp", {x, x, 1}, true, nullptr, {}},
        {"zqInitEnv", {}, true, nullptr, {}},
        {"zqHMacVerify", {x}, true, nullptr, {}},
    };
    for (const Case &c : cases) {
        const receivedSyncMsg::Command *row = receivedSyncMsg::findCommand(c.name);
        // The row is dereferenced below, so a name missing from the table has to end the test
        // here.
        ASSERT_NE(row, nullptr) << c.name;
        // Created afresh for each case, so the lines seen belong to this one argument test.
        DebugLines debug;
        QList<QVariant> result;
        EXPECT_EQ(receivedSyncMsg::passesCountTest(*row, c.args, result), c.passes) << c.name;
        // Checked for passing cases too: their expected list is empty, so a test that passes must
        // leave the result untouched for the handler to fill.
        EXPECT_EQ(result, c.failure) << c.name;
        if (c.line) {
            // The first line is read next, so its existence has to be certain.
            ASSERT_EQ(debug.lines.size(), 1) << c.name;
            EXPECT_EQ(debug.lines[0], QStringLiteral("ClientWindow::on_browser_receivedSyncMsg: error: ") +
                                          QString::fromUtf8(c.line));
        } else {
            EXPECT_TRUE(debug.lines.isEmpty()) << c.name << ": " << debug.lines.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST(ReceivedSyncMsg, UnknownNamesAnswerTheEmptyArray)
{
    // Null pointers are enough here, as none of these names leads to a handler that would need a
    // window.
    receivedSyncMsg dispatcher(nullptr, nullptr);
    DebugLines debug;
    EXPECT_EQ(run(dispatcher, "noSuchCommand"), kEmptyReply);
    EXPECT_EQ(run(dispatcher, "login", {1, QStringLiteral("a")}), kEmptyReply);
    EXPECT_EQ(run(dispatcher, "showMinimized"), kEmptyReply);  // a window command never reaches a row
    EXPECT_TRUE(debug.lines.isEmpty()) << debug.lines.join(QLatin1Char('|')).toStdString();
}

// The same argument tests seen from outside: the list that a failed test leaves behind arrives as
// JSON text, so {false} becomes a bracketed array with false indented by four spaces.
TEST(ReceivedSyncMsg, EveryCallRunsItsRowsCountTestFirst)
{
    receivedSyncMsg dispatcher(nullptr, nullptr);
    struct Case {
        const char *name;
        QList<QVariant> args;
        std::wstring reply;
        const char *line;  // null: none
    };
    const Case cases[] = {
        {"storeConfig", {QStringLiteral("k")}, L"[\n    false\n]\n",
         "ClientWindow::on_browser_receivedSyncMsg: error: storeConfig need 2 arguments (QVariant(QString, \"k\"))"},
        {"updateOptimalIp", {QStringLiteral("a"), QStringLiteral("b")}, L"[\n    \"参数有误\"\n]\n", nullptr},
        {"setProxy", {true}, L"[\n    false\n]\n", nullptr},
        {"showWindow", {}, kEmptyReply, "ClientWindow::on_browser_receivedSyncMsg: error: showWindow need 1 arguments ()"},
        {"getNetInfo", {QStringLiteral("u")}, kEmptyReply, nullptr},
    };
    for (const Case &c : cases) {
        DebugLines debug;
        EXPECT_EQ(run(dispatcher, c.name, c.args), c.reply) << c.name;
        // Compares the whole list, so a case without an expected line also fails if anything at
        // all was written.
        EXPECT_EQ(debug.lines, c.line ? QStringList{QString::fromUtf8(c.line)} : QStringList()) << c.name;
    }
}

TEST(ReceivedSyncMsg, BranchesThatDoNothing)
{
    receivedSyncMsg dispatcher(nullptr, nullptr);
    {
        // The inner block ends this collector before the next one is created; both use the same
        // static pointer and message handler.
        DebugLines debug;
        for (const char *name : {"deleteInvalidResourceHandle", "getProxy", "clearWebBrowserCache"}) {
            EXPECT_EQ(run(dispatcher, name), kEmptyReply) << name;
            // An extra argument must not change the outcome: these rows still answer an empty
            // array and write no line.
            EXPECT_EQ(run(dispatcher, name, {1}), kEmptyReply) << name;
        }
        EXPECT_EQ(run(dispatcher, "runAppAsAdmin", {QStringLiteral("/bin/true"), QStringLiteral("-x")}), kEmptyReply);
        EXPECT_TRUE(debug.lines.isEmpty());
    }
    DebugLines debug;
    // The argument test still runs for a command that does nothing, so the reply is the same empty
    // array as above but a line is written.
    EXPECT_EQ(run(dispatcher, "runAppAsAdmin"), kEmptyReply);
    EXPECT_EQ(debug.lines,
              QStringList{QStringLiteral("ClientWindow::on_browser_receivedSyncMsg: error: runAppAsAdmin need 2 arguments ()")});
}

TEST(ReceivedSyncMsg, WithoutSyncTheReplyIsLeftAsItWas)
{
    receivedSyncMsg dispatcher(nullptr, nullptr);
    // Three ways to an empty result: a name without a row, a branch that does nothing, and a
    // failed argument test. None of them may touch the caller's string when no reply is asked for.
    for (const char *name : {"noSuchCommand", "getProxy", "runAppAsAdmin"}) {
        std::wstring reply = L"kept";
        dispatcher.OnProcessMessageReceived(name, {}, false, reply);
        EXPECT_EQ(reply, L"kept") << name;
    }
    // With sync the whole former content is replaced.
    std::wstring reply = L"[\n    \"former\"\n]\n";
    // Starting from a valid JSON array shows that the new reply replaces the old text and is
    // neither appended nor merged.
    dispatcher.OnProcessMessageReceived("getProxy", {}, true, reply);
    EXPECT_EQ(reply, kEmptyReply);
}
