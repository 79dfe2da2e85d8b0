// Security checks: whether a named process or the antivirus product runs, whether the firewall
// is on, whether the bank's root certificate is in place. The firewall and certificate answers
// come from the probe tool; every check answers later, once its probe is done.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/backgroundwork.h"
#include "apps/ebank/services/config/buildsettings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kProbeWaitMs = 30000;

// Indented, members in name order, as the pages read it.
QString certChainResult(bool found)
{
    const QJsonObject result{
        {QStringLiteral("chain_root_state"), found ? QStringLiteral("success") : QStringLiteral("fail")},
        {QStringLiteral("sec_level"), found ? 0 : 1},
        {QStringLiteral("success"), found ? 1 : 0},
    };
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented));
}

}  // namespace

// The name is compared as text with each process's name, never handed to a shell or used as
// a pattern; only exactly one such process answers 1.
void receivedSyncMsg::getProcessIdByName(const QList<QVariant> &args, QList<QVariant> &)
{
    LateReply later = deferReply();
    ebank_ui::CountProcessesNamed(args.at(0).toString(), [later](int count) { later({count == 1 ? 1 : 0}); });
}

// A probe that is missing or says nothing leaves the firewall reported on, as the pages expect.
void receivedSyncMsg::checkFirewall(const QList<QVariant> &, QList<QVariant> &)
{
    LateReply later = deferReply();
    ebank_ui::RunTool(this, BuildSettings::instance().probeToolPath(), {QStringLiteral("firewall")}, kProbeWaitMs,
                      [later](const ebank_ui::ToolResult &probe) {
                          later({!probe.output.contains(QLatin1Char('0'))});
                      });
}

void receivedSyncMsg::checkAntivirusSoftware(const QList<QVariant> &, QList<QVariant> &)
{
    LateReply later = deferReply();
    ebank_ui::CountProcessesNamed(BuildSettings::instance().antivirusProcessName(), [later](int count) {
        later({count > 0 ? QStringLiteral("true") : QStringLiteral("error")});
    });
}

// Only the RSA chain (algorithm type 1; the page's number arrives as 1.0) has a check; for
// any other type nothing runs and the reply is empty.
void receivedSyncMsg::checkCertChain(const QList<QVariant> &args, QList<QVariant> &)
{
    if (args.at(1) != QVariant(1))
        return;
    LateReply later = deferReply();
    ebank_ui::RunTool(this, BuildSettings::instance().probeToolPath(), {QStringLiteral("checkCertChain_RSA")}, kProbeWaitMs,
                      [later](const ebank_ui::ToolResult &probe) {
                          later({certChainResult(probe.output.contains(QLatin1Char('1')))});
                      });
}
