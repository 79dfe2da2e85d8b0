/*
 * Decides whether a packet filter is at work on this machine. readFirewallSources collects the
 * tools' texts, the ufw configuration and whether firewalld runs; firewallActive hands the texts
 * to the three parsers, and a single yes is enough. The parsers see only text, so they work
 * without the tools or root. A source that could not be read is empty and counts as not filtering,
 * so false can also mean that nothing could be read.
 */
#include "platform/probe/firewallstate.h"

#include "platform/process_list/processlist.h"
#include "vennic/common/jsontext.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

namespace probe {

namespace {

// Holds for one tool; three run one after another, so reading the sources can take about 15
// seconds.
constexpr int kToolWaitMs = 5000;

// Gives for example "inet/filter/input". A chain carries its own name under "name", a rule names
// its chain under "chain", hence the parameter. Family and table belong to the key because the
// same chain name can occur in several tables.
QString chainKey(const QJsonObject &object, const char *nameMember)
{
    return object.value(QStringLiteral("family")).toString() + QLatin1Char('/')
           + object.value(QStringLiteral("table")).toString() + QLatin1Char('/')
           + object.value(QLatin1String(nameMember)).toString();
}

// The filter tools live in sbin, which a user's PATH often lacks.
QByteArray toolOutput(const QString &name, const QStringList &arguments)
{
    QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (program.isEmpty())
        return QByteArray();
    // A tool still running after the wait is killed when `process` is destroyed. Its error output
    // stays in a separate channel and out of the text to be parsed.
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForFinished(kToolWaitMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QByteArray fileContent(const QString &path)
{
    // Reads at most 1 MiB (1 << 20 bytes); an unreadable file gives the same result as an empty
    // one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

}  // namespace

bool nftRulesetFilters(const QByteArray &json)
{
    const QJsonArray items = ParseJsonText(json).object().value(QStringLiteral("nftables")).toArray();
    // Two passes, so that a rule counts wherever it stands in the list. Rules in chains without a
    // hook do not count by themselves.
    QSet<QString> baseChains;
    for (const QJsonValue &item : items) {
        const QJsonObject chain = item.toObject().value(QStringLiteral("chain")).toObject();
        if (chain.isEmpty() || !chain.contains(QStringLiteral("hook"))
            || chain.value(QStringLiteral("type")).toString() != QLatin1String("filter"))
            continue;
        if (chain.value(QStringLiteral("policy")).toString() == QLatin1String("drop"))
            return true;
        baseChains << chainKey(chain, "name");
    }
    for (const QJsonValue &item : items) {
        const QJsonObject rule = item.toObject().value(QStringLiteral("rule")).toObject();
        if (!rule.isEmpty() && baseChains.contains(chainKey(rule, "chain")))
            return true;
    }
    return false;
}

bool iptablesFilters(const QByteArray &saveText)
{
    // Each "*" line starts a table, so "*nat" switches the checks off until the next "*filter".
    // This also keeps the two joined outputs apart.
    bool inFilterTable = false;
    for (QByteArray line : saveText.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('*')) {
            inFilterTable = line == "*filter";
        } else if (!inFilterTable) {
            continue;
        } else if (line.startsWith("-A ")) {
            return true;
        } else if (line.startsWith(':')) {
            // ":INPUT ACCEPT [0:0]"; user chains show "-" as their policy.
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() >= 2 && fields[1] != "ACCEPT" && fields[1] != "-")
                return true;
        }
    }
    return false;
}

bool ufwEnabled(const QByteArray &conf)
{
    // The first line starting with ENABLED= decides; "#ENABLED=yes" does not start so. One
    // matching pair of quotes is taken off and case is ignored: ENABLED="Yes" is on.
    for (QByteArray line : conf.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith("ENABLED="))
            continue;
        QByteArray value = line.mid(8).trimmed();
        if (value.size() >= 2 && (value.startsWith('"') || value.startsWith('\'')) && value.endsWith(value.at(0)))
            value = value.mid(1, value.size() - 2);
        return value.toLower() == "yes";
    }
    return false;
}

bool firewallActive(const FirewallSources &sources)
{
    return sources.firewalldRunning || ufwEnabled(sources.ufwConf) || nftRulesetFilters(sources.nftRulesetJson)
           || iptablesFilters(sources.iptablesSave);
}

FirewallSources readFirewallSources()
{
    FirewallSources sources;
    sources.firewalldRunning = processlist::countProcessesNamed(QStringLiteral("firewalld")) > 0;
    sources.ufwConf = fileContent(QStringLiteral("/etc/ufw/ufw.conf"));
    sources.nftRulesetJson = toolOutput(QStringLiteral("nft"), {QStringLiteral("-j"), QStringLiteral("list"),
                                                                QStringLiteral("ruleset")});
    sources.iptablesSave = toolOutput(QStringLiteral("iptables-save"), {})
                           + toolOutput(QStringLiteral("ip6tables-save"), {});
    return sources;
}

}  // namespace probe
