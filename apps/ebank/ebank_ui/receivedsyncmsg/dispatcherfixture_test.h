#pragma once
// A dispatcher between a fake window and a context that records what it is asked: the
// signals the dispatcher emits, the windows it opens, the replies it sends later and the
// lines it logs.

#include "apps/ebank/ebank_ui/context/idlecontext_test.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/datapaths.h"
#include "testsupport/log_capture.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dispatchertest {

const std::wstring kEmptyReply = L"[\n]\n";
const QString kMissingArguments = QStringLiteral("ClientWindow::on_browser_receivedSyncMsg: error: ");

// Records the popup windows asked for and the replies sent later; does nothing else.
class RecordingContext : public IdleContext
{
public:
    std::vector<PopupViewInfo> popups;
    std::vector<vennic::WindowOpenDisposition> dispositions;
    std::vector<std::wstring> lateReplies;

    vennic::WindowHandle CreateNewPopupView(PopupViewInfo &info, vennic::WindowOpenDisposition disposition) override
    {
        popups.push_back(info);
        dispositions.push_back(disposition);
        return nullptr;
    }
    ReplySender DeferReply() override
    {
        return [this](const std::wstring &reply) { lateReplies.push_back(reply); };
    }
};

// One row of a command table: the command, its arguments, the reply text, the signal it
// emits (null: none) and a line it logs (null: no missing-argument line).
struct Row {
    const char *command;
    QList<QVariant> args;
    std::wstring reply;
    const char *signal;
    QString line;
};

class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file of this test's fresh home, as the main window's start makes it.
        ASSERT_TRUE(QDir().mkpath(DataPaths::dataFolder()));
        Config::GetInstance()->init();
        const struct {
            void (receivedSyncMsg::*signal)();
            const char *name;
        } recorded[] = {{&receivedSyncMsg::receivedSyncMsgClose, "receivedSyncMsgClose"},
                        {&receivedSyncMsg::receivedSyncMsgHide, "receivedSyncMsgHide"},
                        {&receivedSyncMsg::installPluginsFinsh, "installPluginsFinsh"},
                        {&receivedSyncMsg::showOneClickReassemblyWnd, "showOneClickReassemblyWnd"},
                        {&receivedSyncMsg::goToUpdate, "goToUpdate"}};
        for (const auto &r : recorded)
            QObject::connect(&dispatcher, r.signal, &window, [this, name = r.name] { emitted << name; });
    }

    std::wstring run(const std::string &name, const QList<QVariant> &args = {})
    {
        std::wstring reply = L"untouched";
        dispatcher.OnProcessMessageReceived(name, args, true, reply);
        return reply;
    }

    // Runs each row on its own and checks its reply, signal and line.
    void runTable(const std::vector<Row> &rows)
    {
        for (const Row &row : rows) {
            emitted.clear();
            testsupport::LogCapture log;
            EXPECT_EQ(run(row.command, row.args), row.reply) << row.command;
            EXPECT_EQ(emitted, row.signal ? QStringList{QString::fromLatin1(row.signal)} : QStringList()) << row.command;
            if (row.line.isEmpty())
                EXPECT_FALSE(log.text().contains(kMissingArguments)) << row.command << ": " << log.text().toStdString();
            else
                EXPECT_TRUE(log.lines().contains(row.line)) << row.command << ": " << log.text().toStdString();
        }
    }

    QWidget window;
    RecordingContext context;
    receivedSyncMsg dispatcher{&window, &context};
    QStringList emitted;
};

// The reply array text of one text value, as the dispatcher writes it.
inline std::wstring textReply(const QString &text)
{
    return QString(QStringLiteral("[\n    \"") + text + QStringLiteral("\"\n]\n")).toStdWString();
}

}  // namespace dispatchertest
