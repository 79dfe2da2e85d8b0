#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

// Reads JSON text that comes from outside the client. Qt 5.15's parser leaks the earlier value
// of a key that an object repeats when that value is itself an object or an array, so the text
// is read by jsoncpp first, which keeps the later value as Qt does, and Qt reads the repeat-free
// text written from it. A text jsoncpp cannot read gives an empty document and, when error is
// given, an error other than NoError.
QJsonDocument ParseJsonText(const QByteArray &text, QJsonParseError *error = nullptr);
