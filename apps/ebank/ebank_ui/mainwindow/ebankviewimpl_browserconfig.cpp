// The main window's browser configuration: its first address and the home-page archive that
// the context maps for the bank's host.
#include "apps/ebank/ebank_ui/mainwindow/ebankviewimpl.h"

#include "apps/ebank/ebank_ui/mainwindow/browserconfigrefresh.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include <QTimer>
#include <QVariant>

void EBankViewImpl::GetUrlFromConfig(std::wstring &url)
{
    const QVariant address = pubFunc::GetInstance()->getAppConfigValues().value(QStringLiteral("address"));
    if (address.type() == QVariant::String && !address.toString().isEmpty())
        url = address.toString().toStdWString();
    else
        url = BuildSettings::instance().pageHomeZip().toStdWString();
}

void EBankViewImpl::GetHomeZipInfoConfig(std::wstring &host, std::wstring &archivePath, std::wstring &password)
{
    const std::string config = decryptBrowserConfig();
    if (config.empty())
        return;
    QString url, md5, pwd;
    pubFunc::GetInstance()->GetHomeZipInfoByContent(QString::fromStdString(config), url, md5, pwd);
    password = pwd.toStdWString();
    archivePath = Config::GetBrowserHomeZipFilePath().toStdWString();
    host = BuildSettings::instance().bankDomainPro().toStdWString();
}

void EBankViewImpl::UpdateBrowserConfigFile()
{
    // The download belongs to this object, not to the window, so that quitting can drop it.
    m_startupDownload = new QObject(this);
    // Started on the next turn of the event loop, after the page was asked for: setting up the
    // network access costs tens of milliseconds that the engine's renderer start can overlap.
    QTimer::singleShot(0, m_startupDownload, [this] {
        ebank_ui::RefreshBrowserConfig(ebank_ui::BrowserConfigSources::fromBuild(), m_startupDownload,
                                       [this](const ebank_ui::BrowserConfigRefreshResult &) {
                                           m_startupDownload->deleteLater();
                                           FinishStartupTasks();
                                       });
    });
}

std::string EBankViewImpl::decryptBrowserConfig()
{
    return ebank_ui::DecryptBrowserConfigFile(Config::GetBrowserConfigFilePath(),
                                              ebank_ui::BrowserConfigSources::fromBuild().configKey);
}
