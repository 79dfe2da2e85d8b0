#pragma once

#include <QString>
#include <QVariantMap>

// The small JSON configuration files the client reads whole on the main thread ("config.json",
// the documents folder's "config_app", the application folder's "info") hold a few short
// members. A file far beyond that is not read at all: parsed, it would hold the main thread and
// several times its size in memory, and keep the client from ending meanwhile.
constexpr qint64 kMaxJsonConfigFileBytes = qint64(1) << 20;

// The top-level members of the JSON object in the file at path; empty when it is missing, holds
// no object, or is refused (ReadLimitedFile: one log line) for being larger than
// kMaxJsonConfigFileBytes or no regular file.
QVariantMap ReadJsonObjectFile(const QString &path);
