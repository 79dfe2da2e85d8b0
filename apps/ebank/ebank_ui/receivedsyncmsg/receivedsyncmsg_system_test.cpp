// System information and identity commands through the dispatcher of a window.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "smcrypto/crypto_test_support.h"
#include "platform/system_info/machine_id.h"
#include "testsupport/log_capture.h"

#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The dispatcher of a window, the window itself, and every signal the dispatcher sends.
class SystemCommands : public ::testing::Test
{
protected:
    // The test framework calls this once the members below are constructed, so the dispatcher
    // already exists when the spies attach to it.
    void SetUp() override
    {
        // SIGNAL() turns each signature into text that Qt looks up at run time, so these must
        // match the declared signals exactly. A spy on a name that is not found counts nothing,
        // and signalsSent() would then be zero for that signal whatever happened.
        const char *signalNames[] = {SIGNAL(receivedSyncMsgClose()), SIGNAL(receivedSyncMsgHide()),
                                     SIGNAL(installPluginsFinsh()), SIGNAL(showOneClickReassemblyWnd()),
                                     SIGNAL(goToUpdate())};
        for (const char *signal : signalNames)
            spies.emplace_back(new QSignalSpy(&dispatcher, signal));
        // The user name is read from the environment at each call, so fixing it here makes the
        // replies that contain it predictable on every machine.
        qputenv("USER", "anna");
    }

    // The reply's values as the page receives them.
    QJsonArray run(const std::string &name, const QList<QVariant> &args = {})
    {
        std::wstring reply;
        dispatcher.OnProcessMessageReceived(name, args, true, reply);
        const QJsonDocument doc = QJsonDocument::fromJson(QString::fromStdWString(reply).toUtf8());
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // A malformed reply still gives the caller an empty array to compare.
        EXPECT_TRUE(doc.isArray()) << name;
        return doc.array();
    }

    // Adds up all spies. A count cannot be negative, so a total of zero proves that none of the
    // watched signals was sent.
    int signalsSent() const
    {
        int sent = 0;
        for (const auto &spy : spies)
            sent += spy->count();
        return sent;
    }

    // The order of these members matters: the dispatcher receives the window's address and must be
    // built after it, and the spies, declared last, are destroyed before the dispatcher they
    // listen to.
    QWidget window;
    receivedSyncMsg dispatcher{&window, nullptr};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

// Computes the expected digest apart from the command under test. The length is passed explicitly,
// so an empty array is hashed as zero bytes and embedded nulls would count.
QString sm3Hex(const QByteArray &bytes)
{
    return QString::fromStdString(crypto_test::toHex(
        crypto_test::opensslSm3(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size())));
}

// The system label the bank's services know: "macOS " and the version number of the system's
// release file, read here on its own rather than through the client's reader.
QString expectedSystemLabel()
{
    // The file under /etc takes precedence and the one under /usr/lib is the fallback, the usual
    // lookup order for os-release.
    QFile file(QFile::exists(QStringLiteral("/etc/os-release")) ? QStringLiteral("/etc/os-release")
                                                               : QStringLiteral("/usr/lib/os-release"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // MultilineOption lets ^ match at the start of any line, not just of the file. The opening
    // quote is optional and the capture stops at a closing quote or the line end:
    // VERSION_ID="22.04" captures 22.04 and gives the label "macOS 22.04".
    const QRegularExpression versionId(QStringLiteral("^VERSION_ID=[\"']?([^\"'\n]*)"),
                                       QRegularExpression::MultilineOption);
    return QStringLiteral("macOS ") + versionId.match(QString::fromUtf8(file.readAll())).captured(1);
}

// Accepts exactly 32 lower-case hexadecimal digits, so a UUID written with dashes, braces or
// capitals does not pass.
bool isLowerHex32(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(text).hasMatch();
}

TEST_F(SystemCommands, Table)
{
    // getClientInfo keeps the label the device report sends; detectSystem names the system alone.
    const QString os = expectedSystemLabel();
    // "macOS " alone is 6 characters, so a longer label proves that a version was captured.
    // Without this stop, an empty version could go unnoticed in the getClientInfo row.
    ASSERT_GT(os.size(), 6) << "no VERSION_ID in the release file";
    using Check = std::function<void(const QJsonArray &)>;
    // Builds a check for the whole reply, which also fixes the number and JSON type of its values.
    // The expected array is captured by value because the check outlives this call.
    auto is = [](const QJsonArray &expected) -> Check {
        return [expected](const QJsonArray &reply) { EXPECT_EQ(reply, expected); };
    };
    // For replies whose text depends on the machine: requires a single string and hands it to the
    // given check. A failed ASSERT leaves only the inner lambda, so the table carries on with its
    // next row.
    auto oneText = [](std::function<void(const QString &)> check) -> Check {
        return [check](const QJsonArray &reply) {
            ASSERT_EQ(reply.size(), 1);
            ASSERT_TRUE(reply[0].isString());
            check(reply[0].toString());
        };
    };
    // One call of a command with what must come back and what must be logged; a command may have
    // several rows.
    struct Case {
        const char *name;
        QList<QVariant> args;
        Check reply;
        QString line;   // the one debug line written; empty: none
    };
    const Case cases[] = {
        // No key state is read: false whatever the key.
        {"getCapslockState", {}, is({false}), {}},
        {"getCapslockState", {true}, is({false}), {}},
        {"getUUID", {}, oneText([](const QString &uuid) { EXPECT_TRUE(isLowerHex32(uuid)) << uuid.toStdString(); }), {}},
        {"getGUID", {}, oneText([](const QString &guid) {
             // Never the machine id itself; without a readable serial, the id derived from it.
             const QString machineId = system_info::machineId();
             // With no machine id to read there is nothing to compare, and the inequality would
             // merely demand a non-empty GUID.
             if (!machineId.isEmpty())
                 EXPECT_NE(guid, machineId);
             // Catches, for example, a line end left over from reading an identifier out of a file
             // or a program's output.
             EXPECT_FALSE(guid.contains(QRegularExpression(QStringLiteral("\\s")))) << guid.toStdString();
         }), {}},
        {"getComputerName", {}, is({QHostInfo::localHostName()}), {}},
        {"getMachineCode", {}, oneText([](const QString &code) { EXPECT_LE(code.size(), 20); }), {}},
        {"getClientInfo", {}, oneText([os](const QString &info) {
             const QJsonObject object = QJsonDocument::fromJson(info.toUtf8()).object();
             // The keys are compared as a complete list, so an added or dropped member fails. The
             // values of ip and mac depend on the machine and are not compared.
             EXPECT_EQ(object.keys(), (QStringList{"clientVersion", "ip", "mac", "system", "systemUser", "xyz"}));
             EXPECT_EQ(object.value("clientVersion"), QJsonValue("1.0.0.0"));
             EXPECT_EQ(object.value("system"), QJsonValue(os));
             EXPECT_EQ(object.value("systemUser"), QJsonValue("anna"));
             EXPECT_EQ(object.value("xyz"), QJsonValue(""));
             // Compact, members in sorted order.
             EXPECT_EQ(info, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
         }), {}},
        {"detectSystem", {}, is({QStringLiteral("操作系统版本：MAC OS;用户：anna")}),
         QStringLiteral("::::::::::::操作系统版本：MAC OS;用户：anna")},
        {"getSystemUsername", {}, is({"anna"}), {}},
        {"getSystemUsername", {1, 2}, is({"anna"}), {}},
        // GB/T 32905 example 1.
        {"calSM3", {QStringLiteral("abc")}, is({"66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0"}), {}},
        // Numbers arrive as doubles and hash as their decimal text; booleans as their word.
        {"calSM3", {12.0}, is({sm3Hex("12")}), {}},
        {"calSM3", {true}, is({sm3Hex("true")}), {}},
        {"calSM3", {QStringLiteral("银行")}, is({sm3Hex(QStringLiteral("银行").toUtf8())}), {}},
        {"calSM3", {QString()}, is({sm3Hex(QByteArray())}), {}},
        {"calSM3", {}, is({}), QStringLiteral("ClientWindow::on_browser_receivedSyncMsg: error: calSM3 need 1 arguments ()")},
    };
    // Each row gets a log capture of its own, so a line written by one command cannot be counted
    // against the next. The trace adds the command name to failures raised inside the shared
    // checks.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        c.reply(run(c.name, c.args));
        const QStringList lines = log.lines();
        if (c.line.isEmpty())
            EXPECT_TRUE(lines.isEmpty() || (lines.size() == 1 && lines[0] == QLatin1String("getCPUID")))
                << log.text().toStdString();
        else
            EXPECT_EQ(lines, QStringList{c.line});
    }
    // Checked once after the loop: the spies have been counting since SetUp, so this covers every
    // row together.
    EXPECT_EQ(signalsSent(), 0);
}

TEST_F(SystemCommands, UserNameTakesPartInTheUuidAndMayBeUnset)
{
    const QJsonArray first = run("getUUID");
    // With the same user name the identifier has to repeat, otherwise the inequality after the
    // change to "bert" would prove nothing.
    EXPECT_EQ(run("getUUID"), first);
    qputenv("USER", "bert");
    EXPECT_NE(run("getUUID"), first);

    // An unset variable reads as an empty string, so the reply still holds one value, "", and
    // detectSystem ends right after its user label. The environment belongs to the whole process;
    // SetUp sets the name again before each test of this fixture.
    qunsetenv("USER");
    EXPECT_EQ(run("getSystemUsername"), QJsonArray{""});
    EXPECT_EQ(run("detectSystem"), QJsonArray{QStringLiteral("操作系统版本：MAC OS;用户：")});
}

}  // namespace
