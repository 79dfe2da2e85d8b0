#pragma once

#include <QString>

namespace system_info {

// The value of one variable of os-release text (shell-style KEY=VALUE lines; the value may be
// quoted with double or single quotes and use backslash escapes inside double quotes).
// The empty text when the variable is absent.
QString osReleaseValue(const QString &osReleaseText, const QString &key);

// The system's version number (VERSION_ID) from os-release text, for example "12".
QString osVersionFromOsRelease(const QString &osReleaseText);

// The system's name for people from os-release text: PRETTY_NAME, else NAME and VERSION_ID,
// else "Linux" (the default os-release gives for a missing PRETTY_NAME).
QString osNameFromOsRelease(const QString &osReleaseText);

// The same two, read from /etc/os-release, or /usr/lib/os-release when that is missing.
QString osVersion();
QString osName();

}  // namespace system_info
