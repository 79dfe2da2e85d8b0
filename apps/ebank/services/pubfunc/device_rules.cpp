#include "apps/ebank/services/pubfunc/device_rules.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace device_rules {
namespace {

const QString kLoopbackAddress = QStringLiteral("127.0.0.1");

}  // namespace

QString cpuIdText(std::uint32_t edx, std::uint32_t eax)
{
    return QString::number(edx, 16).toUpper() + QString::number(eax, 16).toUpper();
}

QString localIp(const Interfaces &interfaces)
{
    QString answer;
    for (const auto &iface : interfaces) {
        if (!iface.isRunning)
            continue;
        for (const auto &address : iface.addresses) {
            if (!address.isIpv4 || address.ip == kLoopbackAddress)
                continue;
            if (address.ip.startsWith(QLatin1String("192.168."))) {
                answer = address.ip;
                break;
            }
        }
    }
    return answer;
}

QString localMac(const Interfaces &interfaces)
{
    QString answer;
    for (const auto &iface : interfaces) {
        if (!iface.isUp || !iface.isRunning)
            continue;
        if (answer.isEmpty() || answer < iface.hardwareAddress)
            answer = iface.hardwareAddress;
    }
    return answer;
}

namespace {

template <typename Pick>
QString lastActive(const Interfaces &interfaces, Pick pick)
{
    QString answer;
    for (const auto &iface : interfaces) {
        if (!iface.isUp || !iface.isRunning || iface.isLoopback)
            continue;
        for (const auto &address : iface.addresses) {
            if (address.isIpv4 && address.ip != kLoopbackAddress)
                answer = pick(iface, address);
        }
    }
    return answer;
}

}  // namespace

QString activeIpv4(const Interfaces &interfaces)
{
    return lastActive(interfaces, [](const system_info::NetworkInterfaceInfo &,
                                     const system_info::InterfaceAddress &a) { return a.ip; });
}

QString activeMac(const Interfaces &interfaces)
{
    return lastActive(interfaces, [](const system_info::NetworkInterfaceInfo &i,
                                     const system_info::InterfaceAddress &) { return i.hardwareAddress; });
}

QString machineCodeSource(const Interfaces &interfaces)
{
    static const QStringList skipped = {QStringLiteral("VMware"),  QStringLiteral("Tunnel"),
                                        QStringLiteral("Loopback"), QStringLiteral("Pseudo"),
                                        QStringLiteral("VirtualBox"), QStringLiteral("isatap")};
    QString candidate;
    for (const auto &iface : interfaces) {
        bool skip = false;
        for (const QString &word : skipped) {
            if (iface.humanReadableName.contains(word, Qt::CaseInsensitive)) {
                skip = true;
                break;
            }
        }
        if (skip)
            continue;
        candidate = iface.hardwareAddress.toUpper();
        if (candidate.size() == 17)
            break;
    }
    return candidate;
}

QString machineCode(const QString &source)
{
    QByteArray digest = QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1);
    const int zero = digest.indexOf('\0');
    if (zero >= 0)
        digest.truncate(zero);
    return QString::fromUtf8(digest);
}

QString memoryText(qint64 megabytes)
{
    return QString::number(megabytes) + QLatin1Char('M');
}

QString uuid(const QString &cpuId, const QString &user, const QString &applicationKey)
{
    const QByteArray bytes = (cpuId + user + applicationKey).toLocal8Bit();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString clientInfoJson(const QString &ip, const QString &mac, const QString &systemVersion,
                       const QString &user)
{
    QJsonObject info;
    info.insert(QStringLiteral("clientVersion"), QStringLiteral("1.0.0.0"));
    info.insert(QStringLiteral("ip"), ip);
    info.insert(QStringLiteral("mac"), mac);
    info.insert(QStringLiteral("xyz"), QString());
    info.insert(QStringLiteral("systemUser"), user);
    info.insert(QStringLiteral("system"), QString(QStringLiteral("macOS ") + systemVersion));
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

}  // namespace device_rules
