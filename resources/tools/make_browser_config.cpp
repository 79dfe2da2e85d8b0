// Build step: writes the default browser configuration that ships beside the client. The plain
// JSON template's "@name@" texts are filled from the build settings and the built default home
// archive, and the compact JSON is SM4-encrypted under g_keyConfigFile, written as one line of
// upper-case hex. Nothing read from the settings is printed.
//
//   halvor_make_browser_config <settings.ini> <template.json> <home.zip> <output>
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/crypto/sm4_text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QUrl>

#include <iostream>

namespace {

int fail(const std::string &message)
{
    std::cerr << "make_browser_config: " << message << std::endl;
    return 1;
}

// Replaces every string value "@name@" by values[name]; false (naming the placeholder) when a
// name is unknown.
bool fill(QJsonValue &value, const QMap<QString, QString> &values, QString *unknown)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            QJsonValue member = it.value();
            if (!fill(member, values, unknown))
                return false;
            it.value() = member;
        }
        value = object;
    } else if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            QJsonValue item = array.at(i);
            if (!fill(item, values, unknown))
                return false;
            array.replace(i, item);
        }
        value = array;
    } else if (value.isString()) {
        const QString text = value.toString();
        if (text.size() > 2 && text.startsWith(QLatin1Char('@')) && text.endsWith(QLatin1Char('@'))) {
            const QString name = text.mid(1, text.size() - 2);
            if (!values.contains(name)) {
                *unknown = name;
                return false;
            }
            value = values.value(name);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return fail("usage: make_browser_config <settings.ini> <template.json> <home.zip> <output>");
    const QString settingsPath = QFile::decodeName(argv[1]);
    const QString templatePath = QFile::decodeName(argv[2]);
    const QString homeZipPath = QFile::decodeName(argv[3]);
    const QString outputPath = QFile::decodeName(argv[4]);

    const BuildSettings settings(settingsPath);
    if (!settings.isLoaded())
        return fail("cannot read the settings file");
    const QUrl configUrl(settings.downloadConfigUrl());
    if (!configUrl.isValid() || configUrl.host().isEmpty())
        return fail("g_downloadconfig_url is not an address");
    if (settings.keyConfigFile().isEmpty())
        return fail("g_keyConfigFile is not a 16-character key");
    if (settings.defaultHomeZipPassword().isEmpty())
        return fail("defaultHomeZipPassword is not set");

    QFile homeZip(homeZipPath);
    if (!homeZip.open(QIODevice::ReadOnly))
        return fail("cannot read the home archive");
    const QString md5 =
        QString::fromLatin1(QCryptographicHash::hash(homeZip.readAll(), QCryptographicHash::Md5).toHex());

    QMap<QString, QString> values;
    // The content network's base address, and the archive beside the configuration there.
    values.insert(QStringLiteral("baseCDN"),
                  configUrl.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                                     QUrl::RemoveFragment).toString() + QLatin1Char('/'));
    values.insert(QStringLiteral("homeZipUrl"), configUrl.resolved(QUrl(QStringLiteral("home.zip"))).toString());
    values.insert(QStringLiteral("homeZipMd5"), md5);
    values.insert(QStringLiteral("homeZipPwd"), settings.defaultHomeZipPassword());

    QFile templateFile(templatePath);
    if (!templateFile.open(QIODevice::ReadOnly))
        return fail("cannot read the template");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(templateFile.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail("the template is not a JSON object");
    QJsonValue root = document.object();
    QString unknown;
    if (!fill(root, values, &unknown))
        return fail("unknown template placeholder @" + unknown.toStdString() + "@");

    const QByteArray plain = QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact);
    const std::string cipher = SM4EncString(settings.keyConfigFile().toStdString(), plain.toStdString());
    if (cipher.empty())
        return fail("encryption failed");

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly))
        return fail("cannot write the output");
    output.write(cipher.data(), static_cast<qint64>(cipher.size()));
    if (!output.commit())
        return fail("cannot write the output");
    return 0;
}
