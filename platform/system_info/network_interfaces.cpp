/*
 * Copies what Qt reports about the network interfaces into plain structs. Each hardware address
 * passes through one filter on the way, so loopback and all-zero addresses reach the caller as
 * empty text.
 */
#include "platform/system_info/network_interfaces.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QNetworkInterface>

namespace system_info {

QString effectiveHardwareAddress(const QString &reported, bool isLoopback)
{
    if (isLoopback)
        return QString();
    bool anyNonZero = false;
    for (const QChar c : reported) {
        // Separators are skipped, so "00:00:00:00:00:00" has no hit, while "a4:83:e7:01:02:03"
        // stops at its first character. An empty text has none either.
        if (c.isLetterOrNumber() && c != QLatin1Char('0')) {
            anyNonZero = true;
            break;
        }
    }
    return anyNonZero ? reported.toUpper() : QString();
}

QVector<NetworkInterfaceInfo> networkInterfaces()
{
    QVector<NetworkInterfaceInfo> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        NetworkInterfaceInfo info;
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        info.name = iface.name();
        info.humanReadableName = iface.humanReadableName();
        info.isUp = flags.testFlag(QNetworkInterface::IsUp);
        info.isRunning = flags.testFlag(QNetworkInterface::IsRunning);
        info.isLoopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        // Needs isLoopback, so the flags are taken over first.
        info.hardwareAddress = effectiveHardwareAddress(iface.hardwareAddress(), info.isLoopback);
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            InterfaceAddress a;
            // Addresses of other protocols are kept as well, with isIpv4 false.
            a.isIpv4 = entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
            a.ip = entry.ip().toString();
            info.addresses.append(a);
        }
        result.append(info);
    }
    return result;
}

}  // namespace system_info
