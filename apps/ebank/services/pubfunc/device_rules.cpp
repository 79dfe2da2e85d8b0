#include "apps/ebank/services/pubfunc/device_rules.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace device_rules {
namespace {

const QString kLoopbackAddress = QStringLiteral("127.0.0.1");

// The client's application id for deriving its machine id; not a secret.
const char kGuidApplicationId[] = "28c0b019ca2648f2ac017449db7ab3f4";

// sd_id128_get_machine_app_specific(): HMAC-SHA256 keyed with the machine id over the
// application id, its first 16 bytes marked as a random (version 4) UUID.
QString applicationSpecificId(const QString &machineId)
{
    QByteArray id = QMessageAuthenticationCode::hash(QByteArray::fromHex(kGuidApplicationId),
                                                     QByteArray::fromHex(machineId.toLatin1()),
                                                     QCryptographicHash::Sha256)
                        .left(16);
    id[6] = static_cast<char>((id[6] & 0x0F) | 0x40);
    id[8] = static_cast<char>((id[8] & 0x3F) | 0x80);
    return QString::fromLatin1(id.toHex());
}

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

QString clientInfoJson(const QString &ip, const QString &mac, const QString &systemName,
                       const QString &user)
{
    QJsonObject info;
    info.insert(QStringLiteral("clientVersion"), QStringLiteral("1.0.0.0"));
    info.insert(QStringLiteral("ip"), ip);
    info.insert(QStringLiteral("mac"), mac);
    info.insert(QStringLiteral("xyz"), QString());
    info.insert(QStringLiteral("systemUser"), user);
    info.insert(QStringLiteral("system"), systemName);
    return QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
}

QString guid(const QString &serial, const QString &machineId)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    const QString serialText = QString(serial).remove(whiteSpace);
    if (!serialText.isEmpty())
        return serialText;
    return machineId.isEmpty() ? QString() : applicationSpecificId(machineId);
}

}  // namespace device_rules
