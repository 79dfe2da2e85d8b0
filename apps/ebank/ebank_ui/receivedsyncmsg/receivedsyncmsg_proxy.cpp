// Proxy commands: the stored proxy setting and the client's own application proxy.
//
// The application proxy is process-wide: the client's own transfers use it, and Qt WebEngine
// takes it over for page traffic too (type, host and port), as long as nothing switched the
// process to the system's proxy configuration.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/services/config/config.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>

#include <cstdio>

namespace {

// Where a proxy text "host:port" leads; no proxy when it has no ":" or no usable port.
QNetworkProxy proxyOfText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        std::printf("setProxy: no port in the proxy text, not applied\n");
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    std::printf("setProxy ip:%s,port:%s\n", parts[0].toUtf8().constData(), parts[1].toUtf8().constData());
    bool isNumber = false;
    const ushort port = parts[1].toUShort(&isNumber);
    if (!isNumber || port == 0) {
        std::printf("setProxy: port 0, not applied\n");
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    return QNetworkProxy(QNetworkProxy::HttpProxy, parts[0], port);
}

}  // namespace

void receivedSyncMsg::hasSysProxy(const QList<QVariant> &, QList<QVariant> &result)
{
    result << QStringLiteral(":");
}

void receivedSyncMsg::queryProxy(const QList<QVariant> &, QList<QVariant> &result)
{
    Config *config = Config::GetInstance();
    const QJsonObject query{{QStringLiteral("enabled"), config->getItem(QStringLiteral("ProxyEnable")).toInt() != 0},
                            {QStringLiteral("proxyString"), config->getItem(QStringLiteral("Proxy"))}};
    result << QString::fromUtf8(QJsonDocument(query).toJson(QJsonDocument::Compact));
}

void receivedSyncMsg::setProxy(const QList<QVariant> &args, QList<QVariant> &result)
{
    const bool enabled = args[0].toBool();
    const QString text = args[1].toString();
    std::printf("Proxy bEnabled:%d proxyString:%s \n", enabled ? 1 : 0, text.toUtf8().constData());

    Config *config = Config::GetInstance();
    config->setItem(QStringLiteral("ProxyEnable"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
    config->setItem(QStringLiteral("Proxy"), text);
    QNetworkProxy::setApplicationProxy(enabled ? proxyOfText(text) : QNetworkProxy(QNetworkProxy::NoProxy));

    // Qt answers one "no proxy" entry when the system names none: only real proxies count.
    const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery());
    std::printf("Proxy count:%d \n", system.size());
    std::printf("Proxy size:%d \n", system.size());
    int proxies = 0;
    for (const QNetworkProxy &entry : system) {
        std::printf("Proxy type:%d \n", int(entry.type()));
        std::printf("Proxy hostName:%s \n", entry.hostName().toUtf8().constData());
        std::printf("Proxy port:%d \n", int(entry.port()));
        std::printf("Proxy user:%s \n", entry.user().toUtf8().constData());
        if (entry.type() != QNetworkProxy::NoProxy && entry.type() != QNetworkProxy::DefaultProxy)
            ++proxies;
    }
    std::fflush(stdout);
    result << (enabled ? proxies > 0 : proxies == 0);
}
