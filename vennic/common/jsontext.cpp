/*
 * Reads JSON in two passes: jsoncpp checks the text and settles repeated keys, then Qt parses the
 * text written from the result.
 */
#include "vennic/common/jsontext.h"

#include <json/json.h>

#include <memory>
#include <string>

QJsonDocument ParseJsonText(const QByteArray &text, QJsonParseError *error)
{
    // As strict as Qt's own parser, except that a repeated key is kept (its later value).
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Must follow strictMode, which turns rejectDupKeys on.
    builder["rejectDupKeys"] = false;
    builder["allowTrailingCommas"] = false;
    Json::Value root;
    if (!ReadJsonValue(builder, text.toStdString(), root)) {
        if (error) {
            error->error = QJsonParseError::IllegalValue;
            // The reader's position is not passed on, so 0 does not point at the fault.
            error->offset = 0;
        }
        return QJsonDocument();
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    const std::string canonical = Json::writeString(writer, root);
    // An error set here has its offset in the rewritten text, not in the caller's.
    return QJsonDocument::fromJson(QByteArray::fromStdString(canonical), error);
}

bool ReadJsonValue(const Json::CharReaderBuilder &builder, const std::string &text, Json::Value &root)
{
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, nullptr);
    } catch (const Json::Exception &) {
        return false;
    }
}
