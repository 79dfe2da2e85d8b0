// The pages' session storage of one window, kept as JSON text: an object whose members are
// hosts, each an object of key -> string value. Lives in memory only.
#pragma once

#include <QString>

namespace session_storage {

// Sets key to value under host; false, with storage unchanged, when storage does not parse.
bool set(QString &storage, const QString &host, const QString &key, const QString &value);
// The string value of key under host; "" when absent or not a string, "内容解析有误" when
// storage does not parse.
QString get(const QString &storage, const QString &host, const QString &key);
// Removes host with all its keys.
void clean(QString &storage, const QString &host);

}  // namespace session_storage
