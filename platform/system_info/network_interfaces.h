#pragma once

#include <QString>
#include <QVector>

namespace system_info {

struct InterfaceAddress
{
    QString ip;          // text form: dotted decimal for IPv4
    bool isIpv4 = false;
};

// One network interface as the client's rules look at it.
struct NetworkInterfaceInfo
{
    QString name;                // e.g. "enp3s0"
    QString humanReadableName;   // the same as name on Linux
    QString hardwareAddress;     // "A4:83:E7:01:02:03", or empty when absent (see below)
    bool isUp = false;
    bool isRunning = false;
    bool isLoopback = false;
    QVector<InterfaceAddress> addresses;
};

// The hardware address as the client treats it: the platform's text upper-cased, and empty
// for a loopback interface and for an all-zero address. Linux reports 00:00:00:00:00:00 for
// "lo" and for tunnels; taken at face value, every machine would share that identity.
QString effectiveHardwareAddress(const QString &reported, bool isLoopback);

// The machine's interfaces in the order the platform lists them.
QVector<NetworkInterfaceInfo> networkInterfaces();

}  // namespace system_info
