// HTTP requests. The downloads into files answer later; GetHtml and downloadFileFromURL wait
// in a nested event loop on the calling thread, so the thread's timers, sockets and queued
// work keep running meanwhile.
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include "apps/ebank/services/wholefile/wholefile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

struct FetchResult
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

QNetworkRequest plainGet(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// GET with a time limit; the whole body is kept in memory.
FetchResult fetch(const QUrl &url, int timeoutMs)
{
    FetchResult result;
    QNetworkAccessManager manager;   // owns the reply; both go when this returns
    QNetworkReply *reply = manager.get(plainGet(url));

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();

    if (!reply->isFinished()) {
        reply->abort();
        return result;
    }
    result.finished = true;
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    return result;
}

// The address for a log line: no user name, password or query, which may carry tokens.
QString loggable(const QString &url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Whether a finished reply's body may become the file: status 200 and, when a digest is
// asked for, the body's MD5.
bool acceptable(QNetworkReply *reply, const QByteArray &body, const std::shared_ptr<QString> &expectedMd5)
{
    if (reply->error() != QNetworkReply::NoError
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return false;
    if (!expectedMd5)
        return true;
    const QByteArray md5 = QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex();
    return QString::compare(QString::fromLatin1(md5), expectedMd5->trimmed(), Qt::CaseInsensitive) == 0;
}

// The body is kept in memory until it is checked: a body announced or grown beyond maxBytes
// ends the transfer as failed, so a hostile or broken server cannot fill the memory.
void downloadInto(const QString &filePath, const QString &url, int timeoutMs, qint64 maxBytes,
                  std::shared_ptr<QString> expectedMd5, QObject *owner, std::function<void(bool)> done)
{
    qDebug().noquote() << loggable(url);
    // Everything of the download hangs on one object that belongs to owner, so that owner's end
    // takes the request with it.
    auto *download = new QObject(owner);
    auto *manager = new QNetworkAccessManager(download);
    QNetworkReply *reply = manager->get(plainGet(QUrl(url)));
    auto *limit = new QTimer(download);
    limit->setSingleShot(true);

    auto settle = [=](bool finished) {
        limit->stop();
        QObject::disconnect(reply, nullptr, download, nullptr);
        bool ok = false;
        if (finished) {
            const QByteArray body = reply->readAll();
            ok = acceptable(reply, body, expectedMd5) && WriteWholeFile(filePath, body);
        } else {
            reply->abort();
        }
        download->deleteLater();
        done(ok);
    };
    QObject::connect(reply, &QNetworkReply::finished, download, [settle] { settle(true); });
    QObject::connect(limit, &QTimer::timeout, download, [settle] { settle(false); });
    // The announced size is refused as soon as the headers are in, a growing body at once.
    const auto refuseOversized = [=](qint64 size) {
        if (size <= maxBytes)
            return;
        qDebug().noquote() << "download refused: larger than" << maxBytes << "bytes";
        settle(false);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, download, [=] {
        refuseOversized(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, download, [=] { refuseOversized(reply->bytesAvailable()); });
    limit->start(timeoutMs);
}

}  // namespace

void pubFunc::setNetworkTimeoutMs(int ms)
{
    m_networkTimeoutMs = ms;
}

int pubFunc::networkTimeoutMs() const
{
    return m_networkTimeoutMs;
}

void pubFunc::setDownloadMaxBytes(qint64 bytes)
{
    m_downloadMaxBytes = bytes;
}

QString pubFunc::GetHtml(const QString &url)
{
    const FetchResult r = fetch(QUrl(url), m_networkTimeoutMs);
    if (!r.finished || r.error != QNetworkReply::NoError)
        return QString();
    QByteArray body = r.body;
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    return QString::fromUtf8(body);
}

QString pubFunc::GetNetIP(const QString &page)
{
    QString text = page;
    text.remove(QLatin1Char(' ')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QStringList pieces = text.split(QStringLiteral("<br/>"));
    if (pieces.size() < 14)
        return QString();
    const QStringList parts = pieces.at(13).split(QLatin1Char('='));
    return parts.size() < 2 ? QString() : parts.at(1);
}

void pubFunc::downloadFile(const QString &filePath, const QString &url, QObject *owner,
                           std::function<void(bool ok)> done)
{
    downloadInto(filePath, url, m_networkTimeoutMs, m_downloadMaxBytes, nullptr, owner, std::move(done));
}

void pubFunc::downloadFile(const QString &filePath, const QString &url, const QString &expectedMd5, QObject *owner,
                           std::function<void(bool ok)> done)
{
    downloadInto(filePath, url, m_networkTimeoutMs, m_downloadMaxBytes, std::make_shared<QString>(expectedMd5), owner,
                 std::move(done));
}

bool pubFunc::downloadFileFromURL(const QString &url, const QString &filePath, int idleMs)
{
    WholeFileWriter file(filePath);
    if (!file.open())
        return false;

    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(plainGet(QUrl(url)));

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        file.write(reply->readAll());
        if (idle.isActive())
            idle.start(idleMs);
    });
    if (idleMs > 0)
        idle.start(idleMs);
    if (!reply->isFinished())
        loop.exec();

    QObject::disconnect(reply, nullptr, &loop, nullptr);
    if (!reply->isFinished()) {
        reply->abort();
        file.cancel();
        return false;
    }
    file.write(reply->readAll());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect is not followed, so its body is not the file.
    const bool redirected = status >= 300 && status < 400;
    if (reply->error() != QNetworkReply::NoError || redirected) {
        file.cancel();
        return false;
    }
    return file.commit();
}
