// Host names and addresses: name lookups, the host file, the machine's addresses and the
// fastest of several server addresses. Lookups, the public-address page and ping answer
// later; nothing here waits on the main thread.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/hostrules.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/backgroundwork.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"

#include <QDebug>
#include <QFile>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

const QString kHostFile = QStringLiteral("/etc/hosts");
// A candidate's sum when it gave no reply time; never wins.
constexpr double kNoReply = 10000.0;

// A failed lookup has an empty address list and so gives an empty text, which lets the callers
// answer with exactly one element in either case. Of several addresses the first one counts, and
// it may be IPv4 or IPv6.
QString firstAddress(const QHostInfo &info)
{
    const QList<QHostAddress> addresses = info.addresses();
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

}  // namespace

void receivedSyncMsg::getOptimalIpFromConfig(const QList<QVariant> &, QList<QVariant> &result)
{
    result << Config::GetInstance()->getItem(QStringLiteral("optinalIp"));
}

// The result list stays empty on purpose, since the answer goes out through the deferred reply
// once the lookup ends. Passing this as the context object means Qt drops the callback if the
// dispatcher is destroyed first. args[0] relies on the AtLeast 1 count in the command table.
void receivedSyncMsg::resolveHostName(const QList<QVariant> &args, QList<QVariant> &result)
{
    (void)result;
    LateReply later = deferReply();
    QHostInfo::lookupHost(args[0].toString(), this, [later](const QHostInfo &info) {
        const QString address = firstAddress(info);
        qDebug().noquote() << "域名解析::::::::::" + address;
        later({address});
    });
}

void receivedSyncMsg::getHostIP(const QList<QVariant> &args, QList<QVariant> &result)
{
    (void)result;
    LateReply later = deferReply();
    QHostInfo::lookupHost(args[0].toString(), this, [later](const QHostInfo &info) {
        // Checks the lookup's error explicitly, but a failure ends the same way as in
        // resolveHostName: one empty text.
        later({info.error() == QHostInfo::NoError ? firstAddress(info) : QString()});
    });
}

void receivedSyncMsg::checkHost(const QList<QVariant> &args, QList<QVariant> &result)
{
    qDebug() << "checkHost" << args;
    // Read directly: the file is local and small, and no shell needs to see the name.
    QByteArray hosts;
    QFile file(kHostFile);
    // A host file that cannot be opened is treated as an empty one, so the page still gets a
    // result object.
    if (file.open(QIODevice::ReadOnly))
        hosts = file.readAll();
    // Only the text before the first NUL byte is searched. indexOf gives -1 when there is none,
    // while 0, a leading NUL, leaves no text at all.
    const int zero = hosts.indexOf('\0');
    if (zero >= 0)
        hosts.truncate(zero);
    result << hostrules::hostFileResult(QString::fromUtf8(hosts), args[0].toString());
}

void receivedSyncMsg::checkHostAddressSync(const QList<QVariant> &, QList<QVariant> &result)
{
    (void)result;
    pubFunc *pub = pubFunc::GetInstance();
    const QString localIp = pub->GetIPAddressPlus();
    const QString mac = pub->GetMacAddressPlus();

    // The public address is fetched even when the local ones are missing.
    LateReply later = deferReply();
    // Each call has its own manager, a child of the dispatcher, so overlapping calls share no
    // state and a pending fetch ends with the dispatcher.
    auto *manager = new QNetworkAccessManager(this);
    QNetworkRequest request(QUrl(BuildSettings::instance().publicAddressPageUrl()));
    // A redirect is not followed: the body of the redirecting answer itself is then read as the
    // page.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    // abort() makes the reply emit finished with an error, so a timeout takes the same path as any
    // failed fetch and the command is still answered. With the reply as context object, the timer
    // does nothing once the reply is gone.
    QTimer::singleShot(waitLimits.publicAddressMs, reply, [reply] { reply->abort(); });
    // Connecting after get() loses nothing, because finished is delivered from the event loop. The
    // local addresses are captured by value since this function has returned by then.
    connect(reply, &QNetworkReply::finished, manager, [manager, reply, later, localIp, mac] {
        QByteArray page;
        if (reply->error() == QNetworkReply::NoError)
            page = reply->readAll();
        const int zero = page.indexOf('\0');
        if (zero >= 0)
            page.truncate(zero);
        // After a failed fetch the page is empty, which yields an empty public address; the local
        // address and the MAC are reported all the same.
        const QString remoteIp = pubFunc::GetInstance()->GetNetIP(QString::fromUtf8(page));
        // Deleted later and not at once: this code runs inside a signal of the reply, which
        // belongs to the manager and would be destroyed while still emitting.
        manager->deleteLater();
        later({hostrules::addressResult(localIp, mac, remoteIp)});
    });
}

void receivedSyncMsg::updateOptimalIp(const QList<QVariant> &args, QList<QVariant> &result)
{
    (void)result;
    QStringList candidates;
    for (const QVariant &arg : args)
        candidates << arg.toString();
    // Starting with an empty winner and a sum of 10000 means that a candidate must come in below
    // 10000 to win; if none does, the page gets an empty text.
    pingCandidates(candidates, 0, QString(), kNoReply, deferReply());
}

// Walks the list one ping at a time: each call starts at most one ping, and its callback calls the
// method again with the next index and the best so far. All state travels in the parameters, so
// several commands can be under way together. For example, sums of 40.4, 20.1 and 40.4 leave the
// second candidate as winner. The late reply is passed along and called once, at the end of the
// list.
void receivedSyncMsg::pingCandidates(QStringList candidates, int index, QString best, double bestSum,
                                     LateReply later)
{
    // An empty candidate, and one that ping would read as an option, is not pinged.
    while (index < candidates.size() &&
           (candidates[index].isEmpty() || candidates[index].startsWith(QLatin1Char('-'))))
        ++index;
    // Tested after the skipping loop, so a list that ends in skipped candidates, or holds nothing
    // else, also gets its answer here.
    if (index >= candidates.size()) {
        later({best});
        return;
    }
    const QString candidate = candidates[index];
    // The candidate is an argument of its own and passes no shell, so characters such as ";" have
    // no special meaning. "-c 4" is a single argument with a space in it, and the tests compare it
    // in that form. The callback copies what it needs because this call has returned long before
    // ping ends.
    ebank_ui::RunTool(this, QStringLiteral("ping"), {QStringLiteral("-c 4"), candidate}, waitLimits.pingMs,
                      [=](const ebank_ui::ToolResult &ping) {
                          // A ping that cannot be started is only logged; the walk goes on, and
                          // with no times in its output the candidate counts as silent.
                          if (!ping.started)
                              qWarning().noquote() << "Tool could not be started: ping";
                          double sum = hostrules::pingTimeSum(ping.output);
                          // A sum of 0 means no reply time was found. Left as it is, it would beat
                          // every real time, so it becomes 10000, which the strict comparison
                          // below never lets win.
                          if (sum == 0)
                              sum = kNoReply;
                          // Strictly greater, so on equal sums the earlier candidate stays.
                          if (bestSum > sum)
                              pingCandidates(candidates, index + 1, candidate, sum, later);
                          else
                              pingCandidates(candidates, index + 1, best, bestSum, later);
                      });
}
