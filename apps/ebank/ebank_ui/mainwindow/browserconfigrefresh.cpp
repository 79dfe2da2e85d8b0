#include "apps/ebank/ebank_ui/mainwindow/browserconfigrefresh.h"

#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/crypto/sm4_text.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>

namespace ebank_ui {

BrowserConfigSources BrowserConfigSources::fromBuild()
{
    const BuildSettings &settings = BuildSettings::instance();
    BrowserConfigSources sources;
    sources.downloadConfigUrl = settings.downloadConfigUrl();
    sources.configKey = settings.keyConfigFile();
    sources.defaultsFolder = QCoreApplication::applicationDirPath();
    return sources;
}

std::string DecryptBrowserConfigFile(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cout << "读取文件失败" << std::endl;
        return std::string();
    }
    // The file is one line of hex; whatever follows its last line break is that line, so a
    // file that ends with a line break holds nothing to decrypt.
    const QByteArray bytes = file.readAll();
    const QByteArray candidate = bytes.mid(bytes.lastIndexOf('\n') + 1);
    if (candidate.isEmpty())
        return std::string();
    return SM4DecString(key.toStdString(), candidate.toStdString());
}

}  // namespace ebank_ui
