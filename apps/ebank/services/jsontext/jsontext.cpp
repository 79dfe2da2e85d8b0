#include "apps/ebank/services/jsontext/jsontext.h"

#include <json/json.h>

#include <memory>
#include <string>

QJsonDocument ParseJsonText(const QByteArray &text, QJsonParseError *error)
{
    // As strict as Qt's own parser, except that a repeated key is kept (its later value).
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["rejectDupKeys"] = false;
    builder["allowTrailingCommas"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string failure;
    if (!reader->parse(text.constData(), text.constData() + text.size(), &root, &failure)) {
        if (error) {
            error->error = QJsonParseError::IllegalValue;
            error->offset = 0;
        }
        return QJsonDocument();
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    const std::string canonical = Json::writeString(writer, root);
    return QJsonDocument::fromJson(QByteArray::fromStdString(canonical), error);
}
