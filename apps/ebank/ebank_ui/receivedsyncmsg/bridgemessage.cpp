#include "apps/ebank/ebank_ui/receivedsyncmsg/bridgemessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include <json/json.h>

#include <memory>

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
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr) || !root.isArray())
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

bool IsTrustedPageUrl(const QString &url, const QStringList &trustedHosts)
{
    const QUrl address(url);
    if (!address.isValid())
        return false;
    const QString scheme = address.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = address.host();
    return !host.isEmpty() && trustedHosts.contains(host, Qt::CaseInsensitive);
}

}  // namespace ebank_ui
