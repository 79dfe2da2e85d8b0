// Build step: writes the default browser configuration that ships beside the client. The plain
// JSON template's "@name@" texts (values and member names) are filled from the build settings
// and the built default home archive. The SDK configuration, the object "encList", becomes the
// compact JSON text of that object SM4-encrypted under keyConfigFileZQ; then the compact JSON
// of the whole is SM4-encrypted under g_keyConfigFile, written as one line of upper-case hex.
// Nothing read from the settings is printed.
//
//   halvor_make_browser_config <settings.ini> <template.json> <home.zip> <output>
#include "apps/ebank/services/config/buildsettings.h"
#include "smcrypto/sm4_text.h"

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

// The value of a text "@name@"; the text itself when it is no placeholder. False (naming the
// placeholder) when the name is unknown.
bool filledText(const QString &text, const QMap<QString, QString> &values, QString *filled, QString *unknown)
{
    *filled = text;
    if (text.size() <= 2 || !text.startsWith(QLatin1Char('@')) || !text.endsWith(QLatin1Char('@')))
        return true;
    const QString name = text.mid(1, text.size() - 2);
    if (!values.contains(name)) {
        *unknown = name;
        return false;
    }
    *filled = values.value(name);
    return true;
}

// Replaces every string value and member name "@name@" by values[name]; false (naming the
// placeholder) when a name is unknown.
bool fill(QJsonValue &value, const QMap<QString, QString> &values, QString *unknown)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject filledObject;
        for (auto it = object.begin(); it != object.end(); ++it) {
            QString name;
            QJsonValue member = it.value();
            if (!filledText(it.key(), values, &name, unknown) || !fill(member, values, unknown))
                return false;
            filledObject.insert(name, member);
        }
        value = filledObject;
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
        QString text;
        if (!filledText(value.toString(), values, &text, unknown))
            return false;
        value = text;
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
    if (settings.keyConfigFileZQ().isEmpty())
        return fail("keyConfigFileZQ is not a 16-character key");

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
    values.insert(QStringLiteral("sdkAppId"), settings.defaultSdkAppId());
    values.insert(QStringLiteral("sdkBusinessId"), settings.defaultSdkBusinessId());
    values.insert(QStringLiteral("sdkKeyVersion"), settings.defaultSdkKeyVersion());
    values.insert(QStringLiteral("sdkToken"), settings.defaultSdkToken());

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

    QJsonObject config = root.toObject();
    const QJsonValue sdk = config.value(QStringLiteral("encList"));
    if (sdk.isObject()) {
        const QByteArray sdkPlain = QJsonDocument(sdk.toObject()).toJson(QJsonDocument::Compact);
        const std::string sdkCipher = SM4EncString(settings.keyConfigFileZQ().toStdString(), sdkPlain.toStdString());
        if (sdkCipher.empty())
            return fail("encryption of encList failed");
        config.insert(QStringLiteral("encList"), QString::fromStdString(sdkCipher));
    }

    const QByteArray plain = QJsonDocument(config).toJson(QJsonDocument::Compact);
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
