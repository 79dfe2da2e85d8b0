#pragma once

#include <QMessageBox>
#include <QNetworkReply>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QNetworkAccessManager;
class WholeFileWriter;

namespace Ui {
class UpdatePkgDownloadWindow;
}

// The small window that downloads a new client version into the cache folder's update folder,
// shows the progress and, once the whole package has arrived with status 200, hands a ".pkg"
// package to the system's opener and closes the main window. The package goes to a temporary
// file as it arrives and is put in place only then: a failed or refused download, or the
// window's end (the client quitting), leaves nothing behind; on a failure the window closes and
// a box says why. Main thread only; nothing here waits.
class UpdatePkgDownloadWindow : public QWidget
{
public:
    // parent: the main window, closed once a package has been opened. locale "zh-TW" or "en-US"
    // (case-sensitive) chooses the texts; any other value the simplified Chinese ones.
    UpdatePkgDownloadWindow(QWidget *parent, const QString &locale);
    ~UpdatePkgDownloadWindow() override;

    // The package's address; set before download().
    void setDownloadUrl(const QString &url) { m_downloadUrl = url; }
    // The update service's address: links on its origin (scheme, host, port) are followed.
    void setServiceUrl(const QUrl &url) { m_serviceUrl = url; }
    // Other hosts links may lead to: a host name for its https pages on the default port, a
    // full origin ("http://127.0.0.1:8080") exactly.
    void setPackageHosts(const QStringList &hosts) { m_packageHosts = hosts; }
    // Time limit of a transfer that stays silent.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Largest package taken; a larger one, announced or arriving, is refused.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    // Runs once the box of a failure has been answered.
    void setWhenFailed(std::function<void()> whenFailed) { m_whenFailed = std::move(whenFailed); }

    // Starts the transfer. Refused before a byte is written: a link that may not be followed,
    // or whose last path segment is not a ".pkg" file name; later, a redirect elsewhere.
    void download();

    // "<cache>/data/update/".
    QString updateDir() const { return m_updateDir; }
    // What the window says under the progress bar.
    QString statusText() const;

    // Whether link may be followed: the origin of serviceUrl or one of packageHosts.
    static bool linkAllowed(const QUrl &link, const QUrl &serviceUrl, const QStringList &packageHosts);

private:
    void doProcessReadyRead();
    void doProcessFinished();
    void doProcessDownloadProgress(qint64 received, qint64 total);
    void doProcessError(QNetworkReply::NetworkError code);
    void startTransfer(const QUrl &url);
    // Starts the transfer of a redirect's target when it may be followed.
    bool followRedirect(const QUrl &target);
    // Refuses a package announced larger than the limit.
    void checkAnnouncedSize();
    bool linkAllowed(const QUrl &link) const { return linkAllowed(link, m_serviceUrl, m_packageHosts); }
    // Drops the transfer and the partial file and closes the window (it stays on top of
    // everything), then says why in a box of title, text and icon: a failed transfer asks Yes
    // or No (the answer changes nothing), other boxes have one Ok button.
    void fail(const QString &title, const QString &text, QMessageBox::Icon icon);
    void abortTransfer();

    Ui::UpdatePkgDownloadWindow *ui;
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    WholeFileWriter *m_file = nullptr;
    QString m_updateDir;
    QPointer<QWidget> m_parentWindow;
    QString m_downloadUrl;
    QUrl m_serviceUrl;
    QStringList m_packageHosts;
    int m_timeoutMs = 30000;
    qint64 m_maxBytes = qint64(1024) << 20;
    std::function<void()> m_whenFailed;
    qint64 m_written = 0;
    int m_redirects = 0;
    QString m_fileName;
    bool m_failed = false;
    QString m_tipTitle;
    QString m_openFailText;
    QString m_updateErrorText;
};
