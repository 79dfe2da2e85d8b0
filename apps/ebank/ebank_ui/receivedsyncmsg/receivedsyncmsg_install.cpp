// Plug-in and application installation: opening one plug-in package or installer, running the
// plug-in installer, and the names and folders of the two security tools.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/bridge/workerthread.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/backgroundwork.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/installrules.h"
#include "apps/ebank/services/config/buildsettings.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdio>

namespace {

constexpr int kOpenerWaitMs = 30000;

const QString kInstallFailed = QStringLiteral("应用程序安装失败");

QString securityToolsFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/depend/");
}

}  // namespace

// Opens folder + name + extension with the opener; the promise resolves once the opener has
// ended. A name that would leave the folder or read as an option opens nothing.
void receivedSyncMsg::repairPlugin(const QList<QVariant> &args, QList<QVariant> &)
{
    const QString name = args.at(0).toString();
    if (!ebank_ui::IsSafePluginName(name)) {
        qDebug() << "repairPlugin: refused a plug-in name that is not a plain file name";
        return;
    }
    const BuildSettings &settings = BuildSettings::instance();
    LateReply later = deferReply();
    ebank_ui::RunTool(this, settings.applicationOpenerPath(),
                      {settings.pluginPackageFolder() + name + settings.pluginPackageExtension()}, kOpenerWaitMs,
                      [later](const ebank_ui::ToolResult &) { later({}); });
}

// Opens an installer that lies in one of the trusted folders and reports when the opener has
// ended (at most InstallWaitMs). The page's option text is never handed to a tool.
void receivedSyncMsg::installApp(const QList<QVariant> &args, QList<QVariant> &result)
{
    if (args.size() < 4) {
        result << ebank_ui::InstallReport(QString(), 0, QStringLiteral("缺少入参"));
        return;
    }
    const QString path = args.at(0).toString();
    std::printf("%s\n", path.toUtf8().constData());
    std::fflush(stdout);
    const int timeout = args.at(2).toInt();
    const int flag = args.at(3).toInt();
    if (flag != 1 && flag != 2) {
        result << ebank_ui::InstallReport(path, 0);
        return;
    }
    const BuildSettings &settings = BuildSettings::instance();
    const QString installer = ebank_ui::FileInsideFolders(path, settings.installTrustedFolders());
    if (installer.isEmpty()) {
        qDebug() << "installApp: refused a file outside the trusted folders";
        result << ebank_ui::InstallReport(path, flag, kInstallFailed);
        return;
    }
    LateReply later = deferReply();
    ebank_ui::RunTool(this, settings.applicationOpenerPath(), {installer}, ebank_ui::InstallWaitMs(timeout),
                      [later, path, flag](const ebank_ui::ToolResult &opener) {
                          later({ebank_ui::InstallReport(path, flag, opener.started ? QString() : kInstallFailed)});
                      });
}

// Replies at once; the installer runs on its own thread, and its end reaches the page through
// handleInstallPluginsResult. Each call has its own thread, freed when it is done.
void receivedSyncMsg::startInstallAllPlugins(const QList<QVariant> &, QList<QVariant> &)
{
    const BuildSettings &settings = BuildSettings::instance();
    auto *worker = new WorkerThread(settings.pluginInstallerPath(),
                                    {settings.pluginPackageFolder(), settings.pluginPackageExtension()});
    connect(worker, &WorkerThread::installAllPluginsFinish, this, &receivedSyncMsg::handleInstallPluginsResult);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void receivedSyncMsg::handleInstallPluginsResult()
{
    std::printf("驱动安装完成\n");
    std::fflush(stdout);
    emit installPluginsFinsh();
}

namespace {

// The tool's value for a tool number; nothing for any other number.
void addSecurityToolValue(const QList<QVariant> &args, QList<QVariant> &result,
                          QString (*value)(const ebank_ui::SecurityTool &tool))
{
    if (const ebank_ui::SecurityTool *tool = ebank_ui::FindSecurityTool(args.at(0).toInt()))
        result << value(*tool);
}

}  // namespace

void receivedSyncMsg::getControlDebName(const QList<QVariant> &args, QList<QVariant> &result)
{
    addSecurityToolValue(args, result, [](const ebank_ui::SecurityTool &tool) {
        return QString::fromLatin1(tool.packageName);
    });
}

void receivedSyncMsg::getControlDebPath(const QList<QVariant> &args, QList<QVariant> &result)
{
    addSecurityToolValue(args, result, [](const ebank_ui::SecurityTool &) { return securityToolsFolder(); });
}

void receivedSyncMsg::getControlBinName(const QList<QVariant> &args, QList<QVariant> &result)
{
    addSecurityToolValue(args, result, [](const ebank_ui::SecurityTool &tool) {
        return QString::fromLatin1(tool.programName);
    });
}

void receivedSyncMsg::getControlBinPath(const QList<QVariant> &args, QList<QVariant> &result)
{
    addSecurityToolValue(args, result, [](const ebank_ui::SecurityTool &tool) {
        return QString::fromLatin1(tool.installFolder);
    });
}
