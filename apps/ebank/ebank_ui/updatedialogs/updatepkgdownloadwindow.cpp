#include "apps/ebank/ebank_ui/updatedialogs/updatepkgdownloadwindow.h"

#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/pagedialogs/clientboxes.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/bridgemessage.h"
#include "apps/ebank/services/config/datapaths.h"
#include "apps/ebank/services/wholefile/wholefile.h"
#include "platform/ownerfiles/ownerfiles.h"

#include "ui_updatepkgdownloadwindow.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {

constexpr qint64 kReadBufferBytes = 1 << 20;
constexpr int kMaxRedirects = 5;

// A box that does not wait, above every client window: the main thread keeps serving every
// window while it is up.
void showBox(QMessageBox::Icon icon, const QString &title, const QString &text, const std::function<void()> &answered)
{
    // The failed transfer's box asks Yes or No, Yes first; the answer changes nothing.
    const bool transferFailed = icon == QMessageBox::Critical;
    auto *box = new QMessageBox(icon, title, text, transferFailed ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box->setDefaultButton(transferFailed ? QMessageBox::Yes : QMessageBox::Ok);
    ebank_ui::ShowAboveClient(box, answered ? [answered](int) { answered(); } : std::function<void(int)>());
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

bool UpdatePkgDownloadWindow::linkAllowed(const QUrl &link, const QUrl &serviceUrl, const QStringList &packageHosts)
{
    // The rule that names the hosts whose pages may call the client: a host name for https on
    // the default port, a full origin exactly; and the service's own origin exactly.
    return ebank_ui::IsTrustedPageUrl(link.toString(), {packageHosts, serviceUrl.toString(), {}});
}

void UpdatePkgDownloadWindow::download()
{
    if (!QDir(m_updateDir).exists()) {
        const bool made = ownerfiles::MakeFolder(m_updateDir);
        qDebug().noquote() << QStringLiteral("更新目录新建是否成功") << (made ? "true" : "false");
    }
    qDebug().noquote() << "UpdatePkgDownloadWindow downloadPath:" << m_updateDir;

    const QUrl url(m_downloadUrl);
    if (!linkAllowed(url)) {
        qDebug().noquote() << "UpdatePkgDownloadWindow: link refused, neither the update service nor a package host";
        fail(m_tipTitle, m_updateErrorText, QMessageBox::Information);
        return;
    }
    // The last path segment, without the query (signed links carry one); a link naming a
    // folder has no package name.
    m_fileName = url.fileName();
    const QString path = m_updateDir + m_fileName;
    qDebug().noquote() << "UpdatePkgDownloadWindow file:" << path;
    if (m_fileName.isEmpty() || m_fileName == QLatin1String(".") || m_fileName == QLatin1String("..")) {
        fail(m_tipTitle, m_openFailText, QMessageBox::Warning);
        return;
    }
    // Only a package is ever opened, so nothing else is fetched.
    const QString extension = QFileInfo(m_fileName).suffix();
    qDebug().noquote() << "UpdatePkgDownloadWindow str_Extension:" << extension;
    if (extension != QLatin1String("pkg")) {
        fail(m_tipTitle, m_updateErrorText, QMessageBox::Information);
        return;
    }
    m_file = new WholeFileWriter(path);
    if (!m_file->open()) {
        fail(m_tipTitle, m_openFailText, QMessageBox::Warning);
        return;
    }
    ui->progressBar->setValue(0);
    ui->progressBar->setMinimum(0);
    startTransfer(url);
}

void UpdatePkgDownloadWindow::startTransfer(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // Each redirect is checked here before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager->get(request);
    // The network stack waits while this much is unread, so a fast server cannot fill the memory.
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UpdatePkgDownloadWindow::checkAnnouncedSize);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdatePkgDownloadWindow::doProcessReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdatePkgDownloadWindow::doProcessFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &UpdatePkgDownloadWindow::doProcessDownloadProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &UpdatePkgDownloadWindow::doProcessError);
}

bool UpdatePkgDownloadWindow::followRedirect(const QUrl &target)
{
    if (++m_redirects > kMaxRedirects || !linkAllowed(target)) {
        qDebug().noquote() << "UpdatePkgDownloadWindow: redirect refused, too many or neither the update service nor "
                              "a package host";
        return false;
    }
    startTransfer(target);
    return true;
}

void UpdatePkgDownloadWindow::checkAnnouncedSize()
{
    if (!m_reply || m_failed || m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    if (m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > m_maxBytes) {
        qDebug().noquote() << "UpdatePkgDownloadWindow: package refused, larger than" << m_maxBytes << "bytes";
        fail(m_tipTitle, m_updateErrorText, QMessageBox::Information);
    }
}

void UpdatePkgDownloadWindow::doProcessReadyRead()
{
    if (!m_reply || !m_file || m_failed)
        return;
    while (!m_reply->atEnd()) {
        const QByteArray data = m_reply->read(kReadBufferBytes);
        // Only the package's own answer is written, never the body of a redirect or an error.
        if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            continue;
        if (m_written + data.size() > m_maxBytes) {
            qDebug().noquote() << "UpdatePkgDownloadWindow: package refused, larger than" << m_maxBytes << "bytes";
            fail(m_tipTitle, m_updateErrorText, QMessageBox::Information);
            return;
        }
        m_written += data.size();
        m_file->write(data);
        if (m_file->failed()) {
            fail(m_tipTitle, m_updateErrorText, QMessageBox::Information);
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
    fail(QStringLiteral("下载文件出错"), errorName(code), QMessageBox::Critical);
}

void UpdatePkgDownloadWindow::doProcessFinished()
{
    qDebug().noquote() << "doProcessFinished nameString:" << m_fileName;
    if (m_failed || !m_reply || !m_file)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = m_reply->url().resolved(m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
    m_reply->deleteLater();
    m_reply = nullptr;
    const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (redirect && followRedirect(target))
        return;
    if (status != 200) {
        fail(m_tipTitle, m_updateErrorText, QMessageBox::Information);
        return;
    }
    if (!m_file->commit()) {
        delete m_file;
        m_file = nullptr;
        fail(m_tipTitle, m_openFailText, QMessageBox::Warning);
        return;
    }
    qDebug().noquote() << "doProcessFinished open pkg!";
    ebank_ui::OpenUrl(QUrl::fromLocalFile(m_updateDir + m_fileName));
    // Done: it stays on top of everything, so it goes before the quit question comes up.
    close();
    if (m_parentWindow)
        m_parentWindow->close();
}

void UpdatePkgDownloadWindow::fail(const QString &title, const QString &text, QMessageBox::Icon icon)
{
    if (m_failed)
        return;
    m_failed = true;
    abortTransfer();
    // Ended: it stays on top of everything, so it goes before the box comes up.
    close();
    showBox(icon, title, text, m_whenFailed);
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
        m_file->cancel();
        delete m_file;
        m_file = nullptr;
    }
}
