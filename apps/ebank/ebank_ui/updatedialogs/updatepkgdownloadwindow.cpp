#include "apps/ebank/ebank_ui/updatedialogs/updatepkgdownloadwindow.h"

#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/pagedialogs/clientboxes.h"
#include "apps/ebank/services/config/datapaths.h"

#include "ui_updatepkgdownloadwindow.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSaveFile>

namespace {

void showBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    ebank_ui::ShowAboveClient(box);
}

QString errorName(QNetworkReply::NetworkError code)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
}

}  // namespace

UpdatePkgDownloadWindow::UpdatePkgDownloadWindow(QWidget *parent, const QString &locale)
    : QWidget(parent), ui(new Ui::UpdatePkgDownloadWindow), m_parentWindow(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    m_manager = new QNetworkAccessManager(this);
    m_updateDir = DataPaths::updateFolder();

    if (locale == QLatin1String("zh-TW")) {
        m_tipTitle = QStringLiteral("提示");
        m_openFailText = QStringLiteral("打開失敗！");
        m_updateErrorText = QStringLiteral("更新遇到問題！");
        ui->update_label->setText(QStringLiteral("正在為您下載..."));
    } else if (locale == QLatin1String("en-US")) {
        m_tipTitle = QStringLiteral("Tips");
        m_openFailText = QStringLiteral("Open Fail!");
        m_updateErrorText = QStringLiteral("Update Error！");
        ui->update_label->setText(QStringLiteral("Downloading, please wait..."));
    } else {
        m_tipTitle = QStringLiteral("提示");
        m_openFailText = QStringLiteral("打开失败！");
        m_updateErrorText = QStringLiteral("更新遇到问题！");
        ui->update_label->setText(QStringLiteral("正在为您下载..."));
    }
}

UpdatePkgDownloadWindow::~UpdatePkgDownloadWindow()
{
    // The partial package goes with its uncommitted file.
    abortTransfer();
    delete ui;
}

QString UpdatePkgDownloadWindow::statusText() const
{
    return ui->update_label->text();
}

bool UpdatePkgDownloadWindow::linkAllowed(const QUrl &link, const QUrl &serviceUrl)
{
    if (!link.isValid() || link.host().isEmpty())
        return false;
    if (link.scheme() == QLatin1String("https"))
        return true;
    return link.scheme() == serviceUrl.scheme() && link.host() == serviceUrl.host() &&
           link.port() == serviceUrl.port();
}

void UpdatePkgDownloadWindow::download()
{
    if (!QDir(m_updateDir).exists()) {
        const bool made = QDir().mkpath(m_updateDir);
        qDebug().noquote() << QStringLiteral("更新目录新建是否成功") << (made ? "true" : "false");
    }
    qDebug().noquote() << "UpdatePkgDownloadWindow downloadPath:" << m_updateDir;

    const QUrl url(m_downloadUrl);
    if (!linkAllowed(url, m_serviceUrl)) {
        qDebug().noquote() << "UpdatePkgDownloadWindow: link refused, neither https nor the update service";
        fail(m_tipTitle, m_updateErrorText, false);
        return;
    }
    // The last path segment, without the query; a link naming a folder has no package name.
    m_fileName = url.fileName();
    const QString path = m_updateDir + m_fileName;
    qDebug().noquote() << "UpdatePkgDownloadWindow file:" << path;
    if (m_fileName.isEmpty() || m_fileName == QLatin1String(".") || m_fileName == QLatin1String("..")) {
        fail(m_tipTitle, m_openFailText, false);
        return;
    }
    m_file = new QSaveFile(path, this);
    if (!m_file->open(QIODevice::WriteOnly)) {
        fail(m_tipTitle, m_openFailText, false);
        return;
    }
    ui->progressBar->setValue(0);
    ui->progressBar->setMinimum(0);

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdatePkgDownloadWindow::doProcessReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdatePkgDownloadWindow::doProcessFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdatePkgDownloadWindow::doProcessDownloadProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &UpdatePkgDownloadWindow::doProcessError);
}

void UpdatePkgDownloadWindow::doProcessReadyRead()
{
    if (!m_reply || !m_file || m_failed)
        return;
    while (!m_reply->atEnd()) {
        const QByteArray data = m_reply->readAll();
        if (m_file->write(data) != data.size()) {
            fail(m_tipTitle, m_updateErrorText, false);
            return;
        }
    }
}

void UpdatePkgDownloadWindow::doProcessDownloadProgress(qint64 received, qint64 total)
{
    ui->progressBar->setMaximum(int(total));
    ui->progressBar->setValue(int(received));
    qDebug().noquote() << "doProcessDownloadProgress all_total:" << total << "   recv_total:" << received;
}

void UpdatePkgDownloadWindow::doProcessError(QNetworkReply::NetworkError code)
{
    qDebug().noquote() << "doProcessError!!!" << errorName(code);
    fail(QStringLiteral("下载文件出错"), errorName(code), true);
}

void UpdatePkgDownloadWindow::doProcessFinished()
{
    qDebug().noquote() << "doProcessFinished nameString:" << m_fileName;
    if (m_failed || !m_reply || !m_file)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_reply->deleteLater();
    m_reply = nullptr;
    if (status != 200) {
        fail(m_tipTitle, m_updateErrorText, false);
        return;
    }
    const QString extension = QFileInfo(m_fileName).suffix();
    qDebug().noquote() << "doProcessFinished str_Extension:" << extension;
    if (extension != QLatin1String("pkg")) {
        fail(m_tipTitle, m_updateErrorText, false);
        return;
    }
    // Qt's commit can succeed after a failed flush on a full disk: flush first.
    if (!m_file->flush() || !m_file->commit()) {
        fail(m_tipTitle, m_openFailText, false);
        return;
    }
    qDebug().noquote() << "doProcessFinished open pkg!";
    ebank_ui::OpenUrl(QUrl::fromLocalFile(m_updateDir + m_fileName));
    // Done: it stays on top of everything, so it goes before the quit question comes up.
    close();
    if (m_parentWindow)
        m_parentWindow->close();
}

void UpdatePkgDownloadWindow::fail(const QString &title, const QString &text, bool critical)
{
    if (m_failed)
        return;
    m_failed = true;
    abortTransfer();
    ui->update_label->setText(text);
    // Ended: it stays on top of everything, so it goes before the box comes up.
    close();
    showBox(critical ? QMessageBox::Critical : QMessageBox::Information, title, text);
}

void UpdatePkgDownloadWindow::abortTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_file) {
        m_file->cancelWriting();
        delete m_file;
        m_file = nullptr;
    }
}
