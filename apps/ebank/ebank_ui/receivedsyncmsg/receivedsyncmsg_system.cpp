// System information and identity commands: facts about the computer and its user, the
// identifiers the bank recognises the device by, and an SM3 digest for the page.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/services/pubfunc/pubfunc.h"

#include <QDebug>

namespace {

QString userName()
{
    return qEnvironmentVariable("USER");
}

}  // namespace

void receivedSyncMsg::getCapslockState(const QList<QVariant> &, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->getCapsLockOn();
}

void receivedSyncMsg::getUUID(const QList<QVariant> &, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->getUUID();
}

void receivedSyncMsg::getGUID(const QList<QVariant> &, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->getGUID();
}

void receivedSyncMsg::getComputerName(const QList<QVariant> &, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->localmachineName();
}

void receivedSyncMsg::getMachineCode(const QList<QVariant> &, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->getMachineCode();
}

void receivedSyncMsg::getClientInfo(const QList<QVariant> &, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->getClientInfo();
}

void receivedSyncMsg::detectSystem(const QList<QVariant> &, QList<QVariant> &result)
{
    // A fixed system name, unlike the device report and getClientInfo, whose "macOS " form with
    // the version the bank's services read.
    const QString text = QStringLiteral("操作系统版本：") + pubFunc::GetInstance()->GetSysInfo() +
                         QStringLiteral(";用户：") + userName();
    qDebug().noquote() << QStringLiteral("::::::::::::") + text;
    result << text;
}

void receivedSyncMsg::getSystemUsername(const QList<QVariant> &, QList<QVariant> &result)
{
    result << userName();
}

void receivedSyncMsg::calSM3(const QList<QVariant> &args, QList<QVariant> &result)
{
    result << pubFunc::GetInstance()->CalculationSM3(args.at(0).toByteArray());
}
