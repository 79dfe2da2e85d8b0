#include "apps/ebank/ebank_ui/app/ebank_ui.h"

#include "apps/ebank/ebank_ui/app/qt_translations.h"
#include "apps/ebank/ebank_ui/app/single_instance.h"
#include "apps/ebank/ebank_ui/app/termination_signals.h"
#include "apps/ebank/services/config/config.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QLocalServer>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace ebank_ui {
namespace {

// QApplication keeps a reference to its argument count.
int g_argc = 0;
char **g_argv = nullptr;
QPointer<QLocalServer> g_singleton_server;
QTimer *g_pump = nullptr;

}  // namespace

void AppInit(int argc, char **argv)
{
    std::cout << SingleInstance::kServerName << std::endl;

    const QString folder = SingleInstance::socketFolder(QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR")),
                                                        Config::GetCachePath());
    if (SingleInstance::probe(folder) == SingleInstance::ProbeResult::AnotherRunning) {
        std::cout << "ui_init: another browser is running. This process will be quit." << std::endl;
        std::exit(0);
    }

    g_argc = argc;
    g_argv = argv;
    QCoreApplication::setAttribute(Qt::AA_DisableHighDpiScaling, true);
    auto *application = new QApplication(g_argc, g_argv);

    g_singleton_server = SingleInstance::listen(folder, application);

    // Plug-ins next to the executable, never from the working folder.
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":resources/images/app.png")));
    InstallQtTranslations(application);

    new TerminationSignals(&TryToTerminateApplication, application);

    if (!g_pump) {
        // Qt's own loop serves every event; the timer is kept for the start/stop order of
        // the shell and has nothing to pump.
        g_pump = new QTimer();
    }
}

void StartMessageLoop()
{
    if (g_pump)
        g_pump->start(50);
}

void StopMessageLoop()
{
    if (g_pump)
        g_pump->stop();
}

int AppExec()
{
    QApplication::exec();
    return 0;
}

void QuitMessageLoop()
{
    // Queued, so that a quit asked for before the loop runs ends it as soon as it starts.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TryToTerminateApplication()
{
    StopMessageLoop();
    QuitMessageLoop();
}

bool IsMessageLoopCreated()
{
    return g_pump != nullptr;
}

bool IsMessageLoopRunning()
{
    return g_pump && g_pump->isActive();
}

}  // namespace ebank_ui
