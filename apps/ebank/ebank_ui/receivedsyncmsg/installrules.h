#pragma once

#include <QString>
#include <QStringList>

namespace ebank_ui {

// How long "installApp" waits for the opener of an installer: the page's time-out, but never
// less than 120 s.
int InstallWaitMs(int pageTimeoutMs);

// The installation report of "installApp", compact JSON: application_path and file_path (both
// the page's path), flag, msg and success. Without an error it reports success with
// "应用程序安装成功"; with one, that message and success 0.
QString InstallReport(const QString &path, int flag, const QString &error = QString());

// A plug-in name that stays a file name inside the package folder: not empty, without "/",
// "\\" or NUL, not beginning with "." (no "..", no hidden file) or "-" (never read as an option).
bool IsSafePluginName(const QString &name);

// The path as it really is (links resolved) when it is an existing file inside one of folders;
// empty otherwise. Folders that do not exist hold nothing.
QString FileInsideFolders(const QString &path, const QStringList &folders);

// The two security tools the bank's pages know by number.
struct SecurityTool
{
    const char *packageName;
    const char *programName;
    const char *installFolder;
};
// Tool 1 (the USB-key manager) or 2 (the signing messenger); null for any other number.
const SecurityTool *FindSecurityTool(int number);

}  // namespace ebank_ui
