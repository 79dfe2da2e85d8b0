#pragma once

#include <QString>

// The client's UI text tables: simplified Chinese "gb", traditional Chinese "big5" and
// English "en". The current table starts as "gb" at every start and is not persisted.
// Used on the UI thread only.
class Language
{
public:
    Language() = delete;

    // Any code is accepted; codes other than "gb", "big5" and "en" read the "gb" table.
    static void setCurrentLanguage(const QString &code);
    static QString currentLanguage();
    // The key's text in the current table; empty when the table has no such key.
    static QString GetTranslation(const QString &key);
};
