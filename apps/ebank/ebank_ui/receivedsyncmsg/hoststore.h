// Key/value store files: one flat JSON object of string values, kept either as plain JSON or,
// as the client writes it, encrypted (SM4 text form, upper-case hex) under the store key.
#pragma once

#include <QString>

#include <string>

// Store files are read within a limit (ReadLimitedFile): one that is no regular file or larger
// counts as missing.
//
// Sets key to value in the store file at path, keeping its other keys; the object is written
// compact with its members in sorted key order, encrypted under storeKey.
// A file whose content does not decrypt (or is empty) is removed and the key is not stored; a
// file holding no JSON object, or refused, is replaced by one holding only the key. False when
// nothing was stored: the file could not be read, removed as above, its folder could not be
// made, the store would grow past the limit, or storeKey is not a 16-byte key (the file is then
// left untouched). Logs paths, never values.
bool StoreConfigByFile(const QString &path, const QString &key, const QString &value, const std::string &storeKey);

// The text value of key in the store file at path: a file starting with "{" is read as plain
// JSON, any other is decrypted under storeKey first. "" when the file is missing, unreadable or refused,
// does not decrypt, holds no JSON object, or the key is absent or not a string.
QString GetConfigByFile(const QString &path, const QString &key, const std::string &storeKey);
