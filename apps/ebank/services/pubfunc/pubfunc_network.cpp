// Blocking HTTP requests. Each waits in a nested event loop on the calling thread, so the
// thread's timers, sockets and queued work keep running meanwhile.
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

bool downloadInto(const QString &filePath, const QString &url, int timeoutMs, const QString *expectedMd5)
{
    qDebug().noquote() << loggable(url);
    const FetchResult r = fetch(QUrl(url), timeoutMs);
    if (!r.finished || r.error != QNetworkReply::NoError || r.status != 200)
        return false;
    if (expectedMd5) {
        const QByteArray md5 = QCryptographicHash::hash(r.body, QCryptographicHash::Md5).toHex();
        if (QString::compare(QString::fromLatin1(md5), expectedMd5->trimmed(), Qt::CaseInsensitive) != 0)
            return false;
    }
    return WriteWholeFile(filePath, r.body);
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

bool pubFunc::syncDownloadFile(const QString &filePath, const QString &url)
{
    return downloadInto(filePath, url, m_networkTimeoutMs, nullptr);
}

bool pubFunc::syncDownloadFile(const QString &filePath, const QString &url, const QString &expectedMd5)
{
    return downloadInto(filePath, url, m_networkTimeoutMs, &expectedMd5);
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
