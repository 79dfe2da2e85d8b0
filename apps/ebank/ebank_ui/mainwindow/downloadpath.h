#pragma once

#include <QString>

namespace ebank_ui {

// A download's file name as it may stand in a path: the name's last path component.
// Empty (refused) when that is empty, "." or "..", or when the name holds a NUL character:
// the name comes from a server or a page and must not leave the download folder.
QString SafeDownloadFileName(const QString &name);

// The folder that receives downloads: the "downloadPath" setting when it holds at least two
// characters, else the home folder's "Downloads".
QString DownloadFolder(const QString &downloadPathSetting);

}  // namespace ebank_ui
