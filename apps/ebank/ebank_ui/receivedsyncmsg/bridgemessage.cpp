#include "apps/ebank/ebank_ui/receivedsyncmsg/bridgemessage.h"

#include "vennic/common/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <json/json.h>


namespace ebank_ui {

namespace {
constexpr size_t kRequestIdLength = 32;
}

std::string CommandOfMessageName(const std::string &name)
{
    const std::wstring wide = QString::fromStdString(name).toStdWString();
    const size_t separator = wide.find(L'_');
    if (separator != kRequestIdLength)
        return name;
    return QString::fromStdWString(wide.substr(separator + 1)).toStdString();
}

std::wstring ArgumentListJson(const vennic::ListValue &args)
{
    QJsonArray array;
    for (size_t i = 0; i < args.GetSize(); ++i) {
        switch (args.GetType(i)) {
        case vennic::VTYPE_BOOL: array.append(args.GetBool(i)); break;
        case vennic::VTYPE_INT: array.append(args.GetInt(i)); break;
        case vennic::VTYPE_DOUBLE: array.append(args.GetDouble(i)); break;
        case vennic::VTYPE_STRING: array.append(args.GetString(i)); break;
        default: array.append(QJsonValue::Null); break;
        }
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)).toStdWString();
}

bool ReplyArguments(const std::wstring &replyText, vennic::ListValue &args)
{
    const std::string text = QString::fromStdWString(replyText).toStdString();
    Json::CharReaderBuilder builder;
    builder["allowTrailingCommas"] = true;
    builder["allowComments"] = false;
    builder["collectComments"] = false;
    builder["failIfExtra"] = true;
    Json::Value root;
    if (!ReadJsonValue(builder, text, root) || !root.isArray())
        return false;

    args.Clear();
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value &value = root[i];
        switch (value.type()) {
        case Json::booleanValue: args.SetBool(i, value.asBool()); break;
        case Json::intValue:
        case Json::uintValue:
            // Written without fraction or exponent; only what fits 32 signed bits is an integer.
            if (value.isInt())
                args.SetInt(i, value.asInt());
            else
                args.SetDouble(i, value.asDouble());
            break;
        case Json::realValue: args.SetDouble(i, value.asDouble()); break;
        case Json::stringValue: args.SetString(i, QString::fromStdString(value.asString())); break;
        default: args.SetNull(i); break;
        }
    }
    return true;
}

namespace {

int defaultPort(const QString &scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

// Scheme, host and port of an http or https address, the port always written out, the host
// in lower case; empty for anything else.
QString originOf(const QUrl &address)
{
    const int port = defaultPort(address.scheme());
    if (!address.isValid() || port < 0 || address.host().isEmpty())
        return QString();
    return address.scheme() + QStringLiteral("://") + address.host().toLower() + QLatin1Char(':')
        + QString::number(address.port(port));
}

}  // namespace

bool IsTrustedPageUrl(const QString &url, const PageTrust &trust)
{
    const QUrl address(url);
    const QString origin = originOf(address);
    if (origin.isEmpty())
        return false;
    const bool defaultPortOnly = address.port(-1) == -1 || address.port() == defaultPort(address.scheme());
    if (defaultPortOnly && trust.servedFromArchive)
        return true;
    if (origin == originOf(QUrl(trust.ebankingOrigin)))
        return true;
    for (const QString &entry : trust.trustedHosts) {
        if (entry.contains(QStringLiteral("://"))) {
            if (origin == originOf(QUrl(entry)))
                return true;
        } else if (address.scheme() == QLatin1String("https") && defaultPortOnly
                   && address.host().compare(entry, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace ebank_ui
