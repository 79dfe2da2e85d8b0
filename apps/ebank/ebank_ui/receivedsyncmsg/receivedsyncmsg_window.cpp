// Window, application and file commands: the owning window shown or hidden, applications,
// files and addresses opened with the system's handler, paths checked, a page opened in a
// new dialog window, and the application folder.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/context/browsercontext.h"
#include "apps/ebank/ebank_ui/mainwindow/filecheck.h"
#include "apps/ebank/ebank_ui/mainwindow/urlopener.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/newpagegeometry.h"
#include "apps/ebank/ebank_ui/receivedsyncmsg/pageaddress.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace {

// A path that the opener's tool could read as one of its options.
bool readsAsOption(const QString &path)
{
    return path.startsWith(QLatin1Char('-'));
}

}  // namespace

void receivedSyncMsg::checkFileExists(const QList<QVariant> &args, QList<QVariant> &result)
{
    result << ebank_ui::OpensForReading(args[0].toString());
}

void receivedSyncMsg::showWindow(const QList<QVariant> &args, QList<QVariant> &)
{
    if (!owner)
        return;
    if (args[0].toBool())
        owner->show();
    else
        owner->hide();
}

void receivedSyncMsg::runApp(const QList<QVariant> &args, QList<QVariant> &result)
{
    const QString path = args[0].toString();
    if (args.size() >= 2) {
        // The opener takes no arguments for what it opens: the parameter cannot be passed on.
        qDebug().noquote() << "param string :::::::::::" << args[1].toString() << "(not passed on)";
    }
    if (readsAsOption(path)) {
        qDebug() << "runApp: refused a path that starts with \"-\"";
        result << false;
        return;
    }
    result << ebank_ui::OpenUrl(QUrl::fromLocalFile(path));
}

void receivedSyncMsg::pathExist(const QList<QVariant> &args, QList<QVariant> &result)
{
    result << QFile::exists(args[0].toString());
}

void receivedSyncMsg::restartClient(const QList<QVariant> &, QList<QVariant> &)
{
    // The window's close reaction is the whole restart: nothing here relaunches the client,
    // and ending Qt's loop would end it without the window's quit rules.
    emit receivedSyncMsgClose();
}

void receivedSyncMsg::openExternal(const QList<QVariant> &args, QList<QVariant> &)
{
    const QString target = args[0].toString();
    if (readsAsOption(target)) {
        qDebug() << "openExternal: refused a path that starts with \"-\"";
        return;
    }
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target, QUrl::TolerantMode)
                                                           : QUrl::fromLocalFile(target);
    ebank_ui::OpenUrl(url);
}

void receivedSyncMsg::getApplicationFolder(const QList<QVariant> &, QList<QVariant> &result)
{
    result << QCoreApplication::applicationDirPath();
}

void receivedSyncMsg::getUpdateInfoConfig(const QList<QVariant> &, QList<QVariant> &result)
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/updateInfo.json"));
    QByteArray content;
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    const int zero = content.indexOf('\0');
    if (zero >= 0)
        content.truncate(zero);
    result << QString::fromUtf8(content);
}

void receivedSyncMsg::addNewPage(const QList<QVariant> &args, QList<QVariant> &)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!context || !screen || !ebank_ui::PageMayOpenAddress("addNewPage", args[0].toString()))
        return;
    // The primary screen: the whole desktop of several screens put the window off-screen.
    const QRect place = ebank_ui::NewPageGeometry(screen->geometry());
    PopupViewInfo info;
    info.width = place.width();
    info.height = place.height();
    info.x = place.x();
    info.y = place.y();
    info.url = args[0].toString().toStdWString();
    context->CreateNewPopupView(info, vennic::WOD_NEW_POPUP);
}

void receivedSyncMsg::closeClient(const QList<QVariant> &, QList<QVariant> &)
{
    emit receivedSyncMsgClose();
}

void receivedSyncMsg::hidePopWindow(const QList<QVariant> &, QList<QVariant> &)
{
    emit receivedSyncMsgHide();
}

void receivedSyncMsg::OnekeyReshipment(const QList<QVariant> &, QList<QVariant> &)
{
    emit showOneClickReassemblyWnd();
}
