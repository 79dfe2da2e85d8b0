// The tabbed browser window: where downloads are saved, and opening downloaded files.
#include "apps/ebank/ebank_ui/browserwindow/browserviewimpl.h"

#include "apps/ebank/ebank_ui/mainwindow/downloadpath.h"
#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/services/config/config.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

std::wstring BrowserViewImpl::GetSaveFilePath(std::wstring fileName)
{
    // The name comes from a server or a page: it may not leave the download folder.
    const QString name = ebank_ui::SafeDownloadFileName(QString::fromStdWString(fileName));
    if (name.isEmpty()) {
        qDebug().noquote() << "BrowserViewImpl::GetSaveFilePath: file name refused";
        return std::wstring();
    }
    const QString setting = Config::GetInstance()->getItem(QStringLiteral("downloadPath"));
    const QString path = ebank_ui::DownloadFolder(setting) + QLatin1Char('/') + name;
    if (setting.size() >= 2)
        qDebug().noquote() << "BrowserViewImpl::GetSaveFilePath:" << path;
    return path.toStdWString();
}

void BrowserViewImpl::OpenFilePath(std::wstring path)
{
    const QString file = QString::fromStdWString(path);
    if (file.isEmpty())
        return;  // would name the working folder
    const QFileInfo info(file);
    qDebug().noquote() << "BrowserViewImpl::OpenFilePath:" << info.absoluteFilePath();
    ebank_ui::OpenUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void BrowserViewImpl::OpenFile(std::wstring path)
{
    const QString file = QString::fromStdWString(path);
    qDebug().noquote() << "BrowserViewImpl::OpenFile:" << file;
    if (file.isEmpty())
        return;
    ebank_ui::OpenUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}
