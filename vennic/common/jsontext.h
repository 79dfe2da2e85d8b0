#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <string>

namespace Json {
class CharReaderBuilder;
class Value;
}  // namespace Json

// Reads JSON text that comes from outside the client. Qt 5.15's parser leaks the earlier value
// of a key that an object repeats when that value is itself an object or an array, so the text
// is read by jsoncpp first, which keeps the later value as Qt does, and Qt reads the repeat-free
// text written from it. A text jsoncpp cannot read gives an empty document and, when error is
// given, an error other than NoError.
QJsonDocument ParseJsonText(const QByteArray &text, QJsonParseError *error = nullptr);

// Reads text with a reader of builder's settings into root; false when it does not read.
// jsoncpp throws, rather than reports, nesting deeper than its limit; this never throws.
bool ReadJsonValue(const Json::CharReaderBuilder &builder, const std::string &text, Json::Value &root);
