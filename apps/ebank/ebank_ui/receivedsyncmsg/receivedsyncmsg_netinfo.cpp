// Network diagnostics report and the start-up time line.
//
// The report is a header file written here and the output of a fixed script run by "sh"; the
// two host names from the page reach the script only as its positional parameters, never as
// script text. The script runs without holding up the main thread and the call is answered
// when it ends, cannot start, or runs out of time (it is then ended with every tool it
// started). One script runs at a time: a new report ends the one before.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/receivedsyncmsg/netprocess.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/pubfunc/pubfunc.h"
#include "apps/ebank/services/wholefile/limitedfile.h"
#include "apps/ebank/services/wholefile/wholefile.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace {

const QString kOsVersionFile = QStringLiteral("/etc/os-version");

// $1 is the bank's host, $2 the content network's; printf, unlike echo, prints them as they
// are. A name that ping would read as an option is not pinged.
const QString kReportScript = QStringLiteral(
    "echo 正在采集网络信息，请不要关闭窗口。\n"
    "ip addr show \n"
    "netstat -ant \n"
    "printf '%s\\n' \"ping 域名：$1\"\n"
    "case \"$1\" in -*) ;; *) ping -c 4 \"$1\" ;; esac\n"
    "printf '%s\\n' \"ping CDN：$2\"\n"
    "case \"$2\" in -*) ;; *) ping -c 4 \"$2\" ;; esac\n"
    "printf '%s\\n' \"tracert 域名：$1\"\n"
    "echo finish");

QString headerText()
{
    QSettings os(kOsVersionFile, QSettings::IniFormat);
    auto value = [&os](const char *key) { return os.value(QStringLiteral("Version/") + QLatin1String(key)).toString(); };
    return QStringLiteral("开始测试时间：") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\n') +
           QStringLiteral("操作系统信息：") + value("SystemName") + QLatin1Char(' ') + value("EditionName") +
           QLatin1Char(' ') + value("MinorVersion") + QLatin1Char('(') + value("OsBuild") + QStringLiteral(")\n") +
           QLatin1Char('\n') + QString(30, QLatin1Char('=')) + QStringLiteral("[TCP/IP]") +
           QString(30, QLatin1Char('=')) + QLatin1Char('\n');
}

// The tools' output of one report: a few screens of text.
constexpr qint64 kMaxReportBytes = qint64(1) << 20;

void writeHeader(const QString &path)
{
    // Replaced rather than opened for writing: whatever stands at the path (a named pipe would
    // hold the main thread until someone read it) goes.
    if (!WriteWholeFile(path, headerText().toUtf8()))
        qDebug().noquote() << "Network diagnostics: the report header could not be written";
}

QByteArray readWhole(const QString &path)
{
    QByteArray bytes;
    ReadLimitedFile(path, kMaxReportBytes, bytes);
    return bytes;
}

}  // namespace

void receivedSyncMsg::getNetInfo(const QList<QVariant> &args, QList<QVariant> &result)
{
    (void)result;
    stopNetInfo();
    const QString url = args[0].toString();
    const QString cdn = args[1].toString();

    // A fresh client has no "config" folder yet; without it there would be no report at all.
    pubFunc::GetInstance()->createDirectory(DataPaths::storeFolder());
    writeHeader(DataPaths::netInfoFile());

    LateReply later = deferReply();
    auto *process = new NetProcess(this);
    netProcess = process;
    // QProcess opens the file on this thread, where a named pipe at the path would hold it: the
    // file is made anew.
    QFile::remove(DataPaths::netInfoFinishedFile());
    process->setStandardOutputFile(DataPaths::netInfoFinishedFile(), QIODevice::Truncate);
    // The tools' complaints name the page's hosts; they are neither reported nor logged.
    process->setStandardErrorFile(QProcess::nullDevice());

    auto answered = std::make_shared<bool>(false);
    auto answer = [this, process, answered, later] {
        if (*answered)
            return;
        *answered = true;
        if (netProcess == process)
            netProcess = nullptr;
        process->deleteLater();
        later({QString::fromUtf8(readWhole(DataPaths::netInfoFile()) + readWhole(DataPaths::netInfoFinishedFile()))});
    };

    auto *startLimit = new QTimer(process);
    auto *endLimit = new QTimer(process);
    startLimit->setSingleShot(true);
    endLimit->setSingleShot(true);
    connect(startLimit, &QTimer::timeout, process, [process, answer] {
        qDebug() << "Failed to start the process";
        process->stop();
        answer();
    });
    connect(process, &QProcess::started, process, [this, startLimit, endLimit] {
        startLimit->stop();
        endLimit->start(waitLimits.scriptEndMs);
    });
    connect(endLimit, &QTimer::timeout, process, [process, answer] {
        qDebug() << "Network diagnostics script ended at its time limit";
        process->stop();
        answer();
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, answer);
    connect(process, &QProcess::errorOccurred, process, [answer](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        qDebug() << "Failed to start the process";
        answer();
    });

    startLimit->start(waitLimits.scriptStartMs);
    process->start(QStringLiteral("sh"), {QStringLiteral("-c"), kReportScript, QStringLiteral("sh"), url, cdn});
}

void receivedSyncMsg::stopNetInfo()
{
    if (netProcess)
        netProcess->stop();
}

void receivedSyncMsg::getTimeLines(const QList<QVariant> &, QList<QVariant> &result)
{
    QString text;
    pubFunc::GetInstance()->qReadFile(DataPaths::timeLineFile(), text);
    result << text;
}

void receivedSyncMsg::clearTimeLines(const QList<QVariant> &, QList<QVariant> &)
{
    pubFunc::GetInstance()->qDeleteFile(DataPaths::timeLineFile());
}
