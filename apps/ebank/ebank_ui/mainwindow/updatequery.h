#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;

// The bank's update service as the main window asks it at start: whether this client version
// may still be used (version policy), whether a newer version exists (update query), and the
// device report. Building the requests and reading the answers lives here; the window sends
// them and acts on the answers. Main thread only. The application key and the report's token
// are never logged.
namespace ebank_ui {

// This client's version number, as the service knows it.
constexpr int kClientVersionNumber = 2;

// Where the queries go and with which application key: config.json of the cache folder
// ("software_key", "urlprefix", "checkUpdateUrl") over the build's settings.
struct UpdateServiceSources
{
    QString applicationKey;
    QString policyBase;   // base of the version-policy query and of the device report
    QString updateBase;   // base of the update query
    int timeoutMs = 30000;

    static UpdateServiceSources fromConfig();
};

// base + "software-versions?softwareKey=<key>&version=2", the values unencoded.
QUrl VersionPolicyUrl(const UpdateServiceSources &sources);
// Lower-case hex MD5 of the UTF-8 of timestamp, key and uuid joined without separators.
QString UpdateSign(qint64 timestamp, const QString &applicationKey, const QString &uuid);
// base + "software-updates/latest?timestamp=&uuid=&sign=&softwareKey=&ver=2".
QUrl VersionUpdateUrl(const UpdateServiceSources &sources, qint64 timestamp, const QString &uuid);

// A request of the service: "Content-Type" "application/json" and the time limit.
QNetworkRequest ServiceRequest(const QUrl &url, int timeoutMs);

// Whether a finished request succeeded: no network error and a 2xx status. Qt hands over the
// body of an HTTP error too; it is never an answer.
bool Succeeded(QNetworkReply *reply);
// The body of a finished reply when the request succeeded; empty otherwise.
QByteArray AnswerOf(QNetworkReply *reply);

// The window's access manager of one task, created with owner as parent on first use; an
// existing one loses every connection first, so a reply still outstanding from an earlier
// request of the task is handled by nobody.
QNetworkAccessManager *TaskManager(QNetworkAccessManager *&manager, QObject *owner);
// Each reply is freed once it has finished, handled or not.
void FreeWhenFinished(QNetworkReply *reply);
// The body parsed as a JSON object; empty when it is not one.
QJsonObject AnswerObject(const QByteArray &body);

// The version-policy answer: false when an object entry of "result" has status 0 (a missing
// status reads as 0); true otherwise, also for an empty answer.
bool VersionAllowedByPolicy(const QJsonObject &answer);

// What the update answer asks of the window.
struct UpdateDecision
{
    enum Kind {
        DisabledTest,   // failure or no usable newer version: show the notice when disabled
        Nothing,        // success without a result object
        Offer,          // a newer version that this one may update to
    };
    Kind kind = DisabledTest;
    int updateType = 0;
    int newestVersion = 0;
    int minimalVersion = 0;
    QString link;
    QString name;
    QString description;
};
UpdateDecision DecideUpdate(const QJsonObject &answer);

}  // namespace ebank_ui
