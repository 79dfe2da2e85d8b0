// Facts about the machine and its user, and the identifiers made from them.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/config/jsonobjectfile.h"
#include "smcrypto/hex.h"
#include "smcrypto/sm3.h"
#include "apps/ebank/services/pubfunc/device_rules.h"
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "platform/system_info/cpu_info.h"
#include "platform/system_info/dmi_info.h"
#include "platform/system_info/machine_id.h"
#include "platform/system_info/memory_info.h"
#include "platform/system_info/network_interfaces.h"
#include "platform/system_info/os_release.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpSocket>

#include <cstdio>
#include <iostream>

namespace {

// The application's preference store; on Linux an INI file under ~/.config/halvor.
const char kPreferencesOrganization[] = "halvor";
// Also the base name of the preference file, halvor/DorvanClient.conf. Changing either constant
// moves the store, and values saved under the old name are no longer found.
const char kPreferencesApplication[] = "DorvanClient";

// Whether QSettings may open the store: it reads the store and the organisation's file beside
// it by name and whole, and would wait for ever on a named pipe.
bool preferencesUsable()
{
    // Rebuilds by hand the paths QSettings derives from the two names, so the check and the later
    // open must keep using the same constants.
    const QString organization = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                 + QLatin1Char('/') + QLatin1String(kPreferencesOrganization);
    // Both files must pass, since QSettings falls back to halvor.conf for keys that
    // DorvanClient.conf lacks.
    return PrepareLimitedFile(organization + QLatin1Char('/') + QLatin1String(kPreferencesApplication)
                                  + QStringLiteral(".conf"),
                              kMaxSettingsFileBytes)
           && PrepareLimitedFile(organization + QStringLiteral(".conf"), kMaxSettingsFileBytes);
}

QString userName()
{
    // Taken from the environment, so it is empty when USER is not set and is whatever the
    // launching process put there.
    return QString::fromUtf8(qgetenv("USER"));
}

}  // namespace

QString pubFunc::getCPUID()
{
    qDebug() << "getCPUID";
    // Leaf 1 returns the processor signature in EAX and feature flags in EDX. EDX is passed first,
    // and swapping the two would change the text and the identifier getUUID() builds from it.
    const system_info::CpuidRegisters r = system_info::cpuid(1);
    return device_rules::cpuIdText(r.edx, r.eax);
}

// The 4 in the parameter is not enforced, as an array parameter is a pointer: the caller must
// supply room for four values. They are stored in the order EAX, EBX, ECX, EDX.
void pubFunc::getcpuid(std::uint32_t cpuInfo[4], std::uint32_t leaf)
{
    const system_info::CpuidRegisters r = system_info::cpuid(leaf);
    cpuInfo[0] = r.eax;
    cpuInfo[1] = r.ebx;
    cpuInfo[2] = r.ecx;
    cpuInfo[3] = r.edx;
}

QString pubFunc::localmachineName()
{
    return QHostInfo::localHostName();
}

QString pubFunc::localIp()
{
    return device_rules::localIp(system_info::networkInterfaces());
}

QString pubFunc::LocalMac()
{
    return device_rules::localMac(system_info::networkInterfaces());
}

// Applies another rule than localIp() to the same interface list, so the two may differ on one
// machine. getClientInfo() reports the address chosen here.
QString pubFunc::GetIPAddressPlus()
{
    return device_rules::activeIpv4(system_info::networkInterfaces());
}

QString pubFunc::GetMacAddressPlus()
{
    return device_rules::activeMac(system_info::networkInterfaces());
}

QString pubFunc::GetIPAddress()
{
    return QString();
}

QString pubFunc::GetMacAddress()
{
    return QString();
}

// Returns the platform serial, the same value that getGUID() combines with the machine id.
QString pubFunc::LocalDiskSerial()
{
    return system_info::platformSerial();
}

QString pubFunc::getGUID()
{
    return device_rules::guid(system_info::platformSerial(), system_info::machineId());
}

QString pubFunc::LocalSysInfor()
{
    return QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion();
}

QString pubFunc::GetSysMemory()
{
    return device_rules::memoryText(system_info::totalMemoryMb());
}

QString pubFunc::LocalCPUInfor()
{
    return system_info::cpuBrand();
}

// The prefix is fixed and does not depend on the system the program runs on; only the version is
// looked up. The text also goes into getClientInfo().
QString pubFunc::getSystemVersion()
{
    return QStringLiteral("macOS ") + system_info::osVersion();
}

QString pubFunc::GetSysInfo()
{
    return QStringLiteral("MAC OS");
}

QString pubFunc::getClientVersion()
{
    return QStringLiteral("1.0.0.0");
}

bool pubFunc::getCapsLockOn()
{
    return false;
}

QString pubFunc::getClientInfo()
{
    // The interfaces are listed once, so the address and the MAC are chosen from the same snapshot
    // even if the network changes meanwhile.
    const auto interfaces = system_info::networkInterfaces();
    return device_rules::clientInfoJson(device_rules::activeIpv4(interfaces),
                                        device_rules::activeMac(interfaces), getSystemVersion(),
                                        userName());
}

QString pubFunc::getMachineCode()
{
    return device_rules::machineCode(device_rules::machineCodeSource(system_info::networkInterfaces()));
}

QString pubFunc::getUUID()
{
    // The identifier depends on the processor, the USER variable and the software key. A change in
    // any of these inputs can change it, so it belongs to a user on a machine and not to the
    // machine alone.
    return device_rules::uuid(getCPUID(), userName(), BuildSettings::instance().softwareKey());
}

QString pubFunc::getAuthToken()
{
    return Config::GetInstance()->getItem(QStringLiteral("AuthToken"));
}

QVariant pubFunc::getSettingsValue(const QString &key, const QVariant &defaultValue)
{
    // The check must come before the QSettings object is built, because opening the store is what
    // could block. A refused store looks to the caller just like a missing key.
    if (!preferencesUsable())
        return defaultValue;
    // The braces are needed: with parentheses this line would declare a function taking two
    // QLatin1String parameters.
    QSettings settings{QLatin1String(kPreferencesOrganization), QLatin1String(kPreferencesApplication)};
    return settings.value(key, defaultValue);
}

void pubFunc::setSettingsValue(const QString &key, const QVariant &value)
{
    // The value is dropped without a sign to the caller when the store is refused.
    if (!preferencesUsable())
        return;
    QSettings settings{QLatin1String(kPreferencesOrganization), QLatin1String(kPreferencesApplication)};
    settings.setValue(key, value);
    // Writes the change out at once, so it is on disk before this call returns.
    settings.sync();
}

QMap<QString, QVariant> pubFunc::getAppConfigValues()
{
    // A missing file, a top-level array and text that does not parse all give an empty map, so
    // callers cannot tell them apart.
    return ReadJsonObjectFile(DataPaths::homeFolder() + QStringLiteral("/Documents/Halvor/Kestrum/config_app"));
}

QMap<QString, QVariant> pubFunc::getInfoValues()
{
    return ReadJsonObjectFile(QCoreApplication::applicationDirPath() + QStringLiteral("/info"));
}

QDir pubFunc::configDir()
{
    // locate() returns an empty path when there is no .config directory in the home folder, and
    // QDir takes an empty path as the working directory.
    return QDir(QStandardPaths::locate(QStandardPaths::HomeLocation, QStringLiteral(".config"),
                                       QStandardPaths::LocateDirectory));
}

QString pubFunc::CalculationSM3(const QByteArray &data)
{
    // The 32 digest bytes become 64 uppercase hex digits. Empty data is valid input and gives the
    // digest of the empty message.
    unsigned char digest[kSm3DigestSize];
    SM3(reinterpret_cast<const unsigned char *>(data.constData()), data.size(), digest);
    return QString::fromStdString(Bytes2Hex(digest, kSm3DigestSize));
}

QString pubFunc::queryProxy()
{
    // A fixed answer: no proxy setting is consulted. QJsonObject keeps its keys sorted, so the
    // compact text is the same on every call.
    QJsonObject proxy;
    proxy.insert(QStringLiteral("enabled"), false);
    proxy.insert(QStringLiteral("proxyString"), QString());
    return QString::fromUtf8(QJsonDocument(proxy).toJson(QJsonDocument::Compact));
}

bool pubFunc::IPLive(const QString &address, int port)
{
    // Only address literals: a host name would start a blocking name lookup.
    const QHostAddress host(address);
    // The range check has to precede the cast to quint16, where 65537 would wrap to 1 and probe
    // the wrong port.
    if (host.isNull() || port <= 0 || port > 65535)
        return false;
    QTcpSocket socket;
    socket.connectToHost(host, static_cast<quint16>(port));
    // Blocks the calling thread for up to 100 ms, so a host that answers more slowly counts as not
    // live.
    const bool live = socket.waitForConnected(100);
    // Drops the connection or the pending attempt immediately, with no wait for an orderly close.
    socket.abort();
    return live;
}

// Returns 0 only for a file that yields no bytes. Both a failed open and a file with content
// return -1; in the first case out keeps its old value, in the second it holds the content.
// Callers have to look at out as well as the result.
int pubFunc::readFile(const std::string &path, std::string &out)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "无法打开文件：" << path << std::endl;
        return -1;
    }
    out = file.readAll().toStdString();
    if (!out.empty()) {
        // The length only: the file may hold anything, secrets included.
        std::cout << "文件为不为空：" << out.size() << " bytes" << std::endl;
        return -1;
    }
    std::cout << "文件为空：" << path << std::endl;
    return 0;
}

// Installs a Debian package with raised rights and blocks until the installer ends. 0 means that
// pkexec was started and has finished; the exit code is not looked at, and the error messages are
// in the file at errorPath.
int pubFunc::getSystemArchitecture(const std::string &packagePath, const std::string &errorPath)
{
    const QString package = QString::fromStdString(packagePath);
    // The path reaches dpkg as an argument of its own; one that reads as an option is refused.
    if (package.isEmpty() || package.startsWith(QLatin1Char('-'))) {
        std::cout << "无法执行命令" << std::endl;
        return -1;
    }
    // No shell is involved, so blanks and shell characters in the path stay part of one argument.
    // The command printed below is for display only.
    const QStringList arguments = {QStringLiteral("dpkg"), QStringLiteral("-i"), package};
    std::printf("command:[%s]\n", ("pkexec dpkg -i " + packagePath).c_str());
    std::fflush(stdout);

    QProcess installer;
    // Must be set before start() to take effect. A refused path returns earlier, so it leaves no
    // error file behind.
    installer.setStandardErrorFile(QString::fromStdString(errorPath));
    installer.start(QStringLiteral("pkexec"), arguments);
    // Fails when pkexec cannot be launched, for example because it is not installed.
    if (!installer.waitForStarted()) {
        std::cout << "无法执行命令" << std::endl;
        return -1;
    }
    // An installer asks for a password and may take long: wait for it to end.
    installer.waitForFinished(-1);
    // QProcess buffers the standard output while it waits, so all of it can be read here after the
    // end.
    const QByteArray output = installer.readAllStandardOutput();
    std::printf("安装结果:[%s]\n", output.constData());
    std::fflush(stdout);
    return 0;
}
