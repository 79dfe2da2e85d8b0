#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The device report that the main window posts to the update service at start ("report-device"),
// and the token its answer carries. Main thread only; the token is never logged.
namespace ebank_ui {

struct UpdateServiceSources;

// The report: fifteen text members describing the machine, its system and user, and this
// client (config.json's "version", else "1.0.0.0"; the application key of sources).
QJsonObject DeviceReport(const UpdateServiceSources &sources);

// result.token of the answer; empty when the answer is no JSON or lacks it.
QString TokenOfReportAnswer(const QByteArray &body);

// Stores the token as the setting "AuthToken" and keeps the settings file readable by its owner
// only, since it now holds a secret.
void StoreAuthToken(const QString &token);

}  // namespace ebank_ui
