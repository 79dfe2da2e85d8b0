#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// The largest settings file read: its keys and values are a few short texts. A larger file, or
// one that is no regular file, is set aside (PrepareLimitedFile) and the settings start afresh.
constexpr qint64 kMaxSettingsFileBytes = qint64(1) << 20;

// The most rolled log files kept ("logsSaveDays"), a year's worth of 200 KiB files.
constexpr int kMaxKeptLogFiles = 365;

// The client's user settings: "profile.ini" (group "General") in the cache folder's data
// folder, plus the paths of the data files kept there. Every read and write goes to the
// file; nothing is cached in memory. Used on the UI thread.
class Config
{
public:
    // The process-wide settings object, created on first use; never freed.
    static Config *GetInstance();

    // Points the object at "<cache>/data/profile.ini" and writes the first-run and
    // every-start keys. Called once by the main window.
    void init();

    // Value of the key in group "General" as text; empty when absent or before init().
    QString getItem(const QString &key);
    // Value as a boolean by QVariant rules ("", "0", "false" in any case are false).
    bool getBool(const QString &key);
    // Stored at once; lost before init().
    void setItem(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);

    // Sets the software id to "3" and answers "3.0.0.1" (edition flag 1) or "3.0.0.5".
    QString getAppVersion();
    // All keys of group "General" as one indented JSON object text.
    QString readSettings();
    // Top-level members of "<cache>/config.json" (ReadJsonObjectFile: empty when missing, over
    // its size limit or not an object).
    QVariantMap getAppConfigValues();

    void SetEntOrPer(int entOrPer);
    int GetEntOrPer() const;

    // Path getters work before init() and need no object.
    static QString GetCachePath();
    static QString GetBrowserConfigFilePath();
    static QString GetBrowserHomeZipFilePath();
    // Creates the file empty when it is missing; answers the path either way.
    static QString GetConfigFilePath();

    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;

private:
    Config() = default;

    // Writes the defaults on the first start and the keys renewed at every start.
    void initSettings();
    // Whether the settings file may be opened: init() has run and the file is missing or a
    // regular file within kMaxSettingsFileBytes (a refused one is set aside first).
    bool settingsUsable() const;
    // The key's value in group "General"; invalid before init().
    QVariant readValue(const QString &key) const;
    void writeValue(const QString &key, const QVariant &value);

    int m_entOrPer = 0;
    QString m_settingsPath;
    QString m_softwareId = QStringLiteral("3");
};
