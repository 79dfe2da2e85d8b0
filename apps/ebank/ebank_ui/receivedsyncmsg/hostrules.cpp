/*
 * Turns raw text from the host file, address lookups and ping into results for the host commands.
 * The two JSON builders choose one of several fixed shapes and write it indented, with the keys in
 * alphabetical order because QJsonObject sorts them; the ping reader returns a plain sum. No state
 * passes between calls except the compiled patterns.
 */
#include "apps/ebank/ebank_ui/receivedsyncmsg/hostrules.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

namespace hostrules {

QString hostFileResult(const QString &hostsText, const QString &name)
{
    QJsonObject result;
    // An empty name would be "found" in every file; it names no host.
    if (!name.isEmpty() && hostsText.contains(name)) {
        result = {{QStringLiteral("ip"), QStringLiteral("127.0.0.1")},
                  {QStringLiteral("sec_level"), 0},
                  {QStringLiteral("success"), 1},
                  {QStringLiteral("url"), name}};
    } else {
        result = {{QStringLiteral("sec_level"), 1}, {QStringLiteral("success"), 0}};
    }
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented));
}

QString addressResult(const QString &localIp, const QString &mac, const QString &remoteIp)
{
    QJsonObject result;
    // The order of the checks decides the message: with all three values empty, only the local
    // address is reported.
    if (localIp.isEmpty()) {
        result = {{QStringLiteral("msg"), QStringLiteral("获取本地IP地址失败")}, {QStringLiteral("success"), 0}};
    } else if (mac.isEmpty()) {
        result = {{QStringLiteral("msg"), QStringLiteral("获取mac地址失败")}, {QStringLiteral("success"), 0}};
    } else if (remoteIp.isEmpty()) {
        result = {{QStringLiteral("msg"), QStringLiteral("获取公网IP地址失败")}, {QStringLiteral("success"), 0}};
    } else {
        result = {{QStringLiteral("local_ip"), localIp},
                  {QStringLiteral("mac"), mac},
                  {QStringLiteral("msg"), QStringLiteral("获取IP地址成功")},
                  {QStringLiteral("remote_ip"), remoteIp},
                  {QStringLiteral("success"), 1}};
    }
    return QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented));
}

double pingTimeSum(const QString &output)
{
    // Needs "=", a number and " ms", so "time<1 ms" and the summary's "time 3004ms" do not match.
    static const QRegularExpression replyTime(QStringLiteral("time=(\\d+\\.\\d+|(\\d+)) ms"));
    static const QRegularExpression number(QStringLiteral("(\\d+\\.\\d+|(\\d+))"));
    double sum = 0;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = replyTime.match(line);
        if (!match.hasMatch())
            continue;
        qDebug() << "something cap:" << match.capturedLength();
        // The match is the whole "time=12.3 ms"; the second pattern takes "12.3" out of it before
        // the conversion.
        sum += number.match(match.captured()).captured().toDouble();
    }
    return sum;
}

}  // namespace hostrules
