#pragma once

#include "platform/system_info/network_interfaces.h"

#include <QString>
#include <QVector>

#include <cstdint>

// The rules by which pubFunc turns machine facts into the values it reports. Pure functions,
// so they are checked against fixture facts instead of the machine's own.
namespace device_rules {

using Interfaces = QVector<system_info::NetworkInterfaceInfo>;

// EDX then EAX in upper-case hex without leading zeros.
QString cpuIdText(std::uint32_t edx, std::uint32_t eax);

// The first "192.168." IPv4 address (127.0.0.1 skipped) of the last running interface that has one.
QString localIp(const Interfaces &interfaces);
// The greatest hardware address (code-unit order) of the up and running interfaces.
QString localMac(const Interfaces &interfaces);
// The last IPv4 address (not 127.0.0.1) of the last up, running, non-loopback interface, and
// that interface's hardware address.
QString activeIpv4(const Interfaces &interfaces);
QString activeMac(const Interfaces &interfaces);

// The hardware address the machine code is made from: the first 17-character address of an
// interface whose name names no virtual, tunnel or loopback device; else the last one seen.
QString machineCodeSource(const Interfaces &interfaces);
// SHA-1 of the source's UTF-8 bytes, the digest up to its first zero byte decoded as UTF-8
// (malformed sequences become U+FFFD). Not hex: the bank's services receive this form.
QString machineCode(const QString &source);

// The memory figure as reported: "<megabytes>M".
QString memoryText(qint64 megabytes);

// MD5 (lower-case hex) of cpuId + user + applicationKey in the local 8-bit encoding.
QString uuid(const QString &cpuId, const QString &user, const QString &applicationKey);

// Compact JSON text with the members clientVersion, ip, mac, system, systemUser, xyz.
QString clientInfoJson(const QString &ip, const QString &mac, const QString &systemName,
                       const QString &user);

// The GUID the bank recognises the machine by: the serial number without white space; without
// one, the client's own id derived from the machine id (32 lower-case hex digits) as
// machine-id(5) asks, so the machine id itself never leaves the machine; "" when neither is
// known.
QString guid(const QString &serial, const QString &machineId);

}  // namespace device_rules
