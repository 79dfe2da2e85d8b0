#pragma once

#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class QNetworkAccessManager;
class QSaveFile;

namespace Ui {
class UpdatePkgDownloadWindow;
}

// The small window that downloads a new client version into the cache folder's update folder,
// shows the progress and, once the whole package has arrived with status 200, hands a ".pkg"
// package to the system's opener and closes the main window. The package is written to a
// temporary file and put in place only then: a failed or refused download leaves nothing behind
// and says so in the window and in a box, after which the window closes. Main thread only;
// nothing here waits.
class UpdatePkgDownloadWindow : public QWidget
{
public:
    // parent: the main window, closed once a package has been opened. locale "zh-TW" or "en-US"
    // (case-sensitive) chooses the texts; any other value the simplified Chinese ones.
    UpdatePkgDownloadWindow(QWidget *parent, const QString &locale);
    ~UpdatePkgDownloadWindow() override;

    // The package's address; set before download().
    void setDownloadUrl(const QString &url) { m_downloadUrl = url; }
    // Besides https links, links on this origin (scheme, host, port) are followed: the update
    // service's own.
    void setServiceUrl(const QUrl &url) { m_serviceUrl = url; }
    // Time limit of a transfer that stays silent.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Starts the transfer; a link that may not be followed or has no file name is refused.
    void download();

    // "<cache>/data/update/".
    QString updateDir() const { return m_updateDir; }
    // What the window says under the progress bar.
    QString statusText() const;

    // Whether link may be followed: https, or the origin of serviceUrl.
    static bool linkAllowed(const QUrl &link, const QUrl &serviceUrl);

private:
    void doProcessReadyRead();
    void doProcessFinished();
    void doProcessDownloadProgress(qint64 received, qint64 total);
    void doProcessError(QNetworkReply::NetworkError code);
    // Drops the transfer and the partial file, says why in the window and in a box of title
    // and text; the window closes once the box is answered.
    void fail(const QString &title, const QString &text, bool critical);
    void abortTransfer();

    Ui::UpdatePkgDownloadWindow *ui;
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QSaveFile *m_file = nullptr;
    QString m_updateDir;
    QPointer<QWidget> m_parentWindow;
    QString m_downloadUrl;
    QUrl m_serviceUrl;
    int m_timeoutMs = 30000;
    QString m_fileName;
    bool m_failed = false;
    QString m_tipTitle;
    QString m_openFailText;
    QString m_updateErrorText;
};
