#include "apps/ebank/ebank_ui/mainwindow/downloadpath.h"

#include "apps/ebank/services/config/datapaths.h"

namespace ebank_ui {

QString SafeDownloadFileName(const QString &name)
{
    if (name.contains(QChar(0)))
        return QString();
    const QString last = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return QString();
    return last;
}

QString DownloadFolder(const QString &downloadPathSetting)
{
    if (downloadPathSetting.size() >= 2)
        return downloadPathSetting;
    return DataPaths::homeFolder() + QStringLiteral("/Downloads");
}

}  // namespace ebank_ui
