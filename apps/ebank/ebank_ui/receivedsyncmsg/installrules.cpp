/*
 * Rules for installing what a page asks for: how long to wait, what to report, which names and
 * paths are accepted, and where two known tools live. The functions keep no state and do not call
 * each other. Only FileInsideFolders looks at the disk, so its answer holds for the moment of the
 * call.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/installrules.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace ebank_ui {

namespace {

constexpr int kLeastInstallWaitMs = 120000;

// Tool number n is entry n - 1, so the order matters, and the upper bound in FindSecurityTool must
// grow with the table.
const SecurityTool kSecurityTools[] = {
    {"ftgm.deb", "InterPass3000GM_SKF_Manager", "/opt/apps/com.ftsafe.interpass3000-dlrbank/files/bin/"},
    {"signmessenger.deb", "signmessenger.dl", "/opt/apps/cn.microdone.signmessenger.dl/files/"},
};

}  // namespace

int InstallWaitMs(int pageTimeoutMs)
{
    return std::max(pageTimeoutMs, kLeastInstallWaitMs);
}

QString InstallReport(const QString &path, int flag, const QString &error)
{
    // Qt writes the members in name order, which is the report's order.
    const QJsonObject report{
        {QStringLiteral("application_path"), path},
        {QStringLiteral("file_path"), path},
        {QStringLiteral("flag"), flag},
        {QStringLiteral("msg"), error.isEmpty() ? QStringLiteral("应用程序安装成功") : error},
        {QStringLiteral("success"), error.isEmpty() ? 1 : 0},
    };
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
}

bool IsSafePluginName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('-'))
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString FileInsideFolders(const QString &path, const QStringList &folders)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return QString();
    // Links are resolved on both sides before comparing, so a link inside a folder that points
    // outside it is refused.
    const QString real = file.canonicalFilePath();
    for (const QString &folder : folders) {
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        // The added slash keeps /a/bc out of folder /a/b; the root folder already ends in one. A
        // missing folder resolves to an empty string, which would otherwise make the prefix "/"
        // and match every absolute path.
        if (!realFolder.isEmpty() && QFileInfo(realFolder).isDir()
            && real.startsWith(realFolder + (realFolder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"))))
            return real;
    }
    return QString();
}

const SecurityTool *FindSecurityTool(int number)
{
    if (number < 1 || number > 2)
        return nullptr;
    return &kSecurityTools[number - 1];
}

}  // namespace ebank_ui
