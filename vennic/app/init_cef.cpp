#include "vennic/app/init_cef.h"

#include "vennic/app/archive_schemes.h"
#include "vennic/app/browser_manager.h"
#include "vennic/app/client_app.h"
#include "vennic/app/client_app_browser.h"
#include "vennic/app/client_app_other.h"
#include "vennic/app/client_app_renderer.h"
#include "vennic/app/command_line.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cstdlib>
#include <unistd.h>

// Qt WebEngine's sub-process entry, exported by libQt5WebEngineCore (the body of its own
// QtWebEngineProcess program).
namespace QtWebEngineCore {
int processMain(int argc, const char **argv);
}

namespace vennic {
namespace {

struct Globals {
    std::shared_ptr<ClientApp> app;
    CommandLine commandLine;
    CefSettings settings;
};

Globals &globals()
{
    static Globals g;
    return g;
}

std::string executablePath()
{
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<size_t>(length));
}

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int runSubProcess(int argc, char **argv)
{
    // Chromium rewrites argv for the process title while QCoreApplication keeps pointing
    // into its argv, so Qt gets a copy of its own.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char *> qtArgv;
    for (std::string &s : copies)
        qtArgv.push_back(&s[0]);
    qtArgv.push_back(nullptr);
    int qtArgc = argc;
    QCoreApplication application(qtArgc, qtArgv.data());
    return QtWebEngineCore::processMain(argc, const_cast<const char **>(argv));
}

std::string quoteFlag(const std::string &flag)
{
    return flag.find(' ') == std::string::npos ? flag : "\"" + flag + "\"";
}

}  // namespace

void InitCefApp(std::shared_ptr<ClientApp> &app, int argc, char **argv)
{
    const CommandLine commandLine(argc, argv);
    switch (ClientApp::GetProcessType(commandLine)) {
    case ClientApp::OtherProcess:
        app = std::make_shared<ClientAppOther>();
        break;
    case ClientApp::BrowserProcess:
        app = std::make_shared<ClientAppBrowser>();
        break;
    default:
        app = std::make_shared<ClientAppRenderer>();
        break;
    }
}

int InitCef(int argc, char **argv, CefSettings &settings)
{
    Globals &g = globals();
    InitCefApp(g.app, argc, argv);

    const CommandLine processCommandLine(argc, argv);
    // As in Chromium, an empty "type" is the browser process.
    if (!processCommandLine.GetSwitchValue("type").empty())
        return runSubProcess(argc, argv);

    // The engine starts every sub-process from this same executable.
    const std::string self = executablePath();
    if (!self.empty())
        ::setenv("QTWEBENGINEPROCESS_PATH", self.c_str(), 1);

    // The engine's command line: the process's own switches, those of the settings, then
    // the application object's.
    CommandLine &commandLine = g.commandLine;
    commandLine = CommandLine();
    commandLine.InitFromArgv(argc, argv);
    for (const std::string &s : SettingsSwitches(settings)) {
        const size_t eq = s.find('=');
        if (eq == std::string::npos)
            commandLine.AppendSwitch(s.substr(2));
        else
            commandLine.AppendSwitchWithValue(s.substr(2, eq - 2), s.substr(eq + 1));
    }
    g.app->OnBeforeCommandLineProcessing(std::string(), commandLine);

    // Qt WebEngine reads its switches from this variable in place of the command line when
    // it is set, so the process's own switches travel in it too.
    const char *existing = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const std::string flags = JoinChromiumFlags(existing ? existing : "", commandLine.GetSwitchStrings());
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);

    g.app->OnRegisterCustomSchemes();
    RegisterArchiveSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    g.settings = settings;
    return -1;
}

void ShutdownCef()
{
    BrowserManager::DeleteProfiles();
    delete QCoreApplication::instance();
}

const CommandLine &GetGlobalCommandLine()
{
    return globals().commandLine;
}

const CefSettings &GetGlobalSettings()
{
    return globals().settings;
}

std::string FindEngineResources(const std::vector<std::string> &folders)
{
    for (const std::string &folder : folders) {
        if (!folder.empty() && QFileInfo::exists(QString::fromStdString(folder + "/qtwebengine_resources.pak")))
            return folder;
    }
    return std::string();
}

bool IsEngineLoadable(std::string *why)
{
    // The places Qt WebEngine looks in, in its order.
    const std::string data = QLibraryInfo::location(QLibraryInfo::DataPath).toStdString();
    const std::vector<std::string> folders = {data + "/resources", data, folderOf(executablePath())};
    if (!FindEngineResources(folders).empty())
        return true;
    if (why)
        *why = "Qt WebEngine resources (qtwebengine_resources.pak) not found in " + folders[0] + ", " + folders[1]
             + " or " + folders[2];
    return false;
}

std::vector<std::string> SettingsSwitches(const CefSettings &settings)
{
    std::vector<std::string> switches;
    if (!settings.locale.empty())
        switches.push_back("--lang=" + settings.locale);
    // Chromium's levels: 0 info, 1 warning, 2 error, 3 fatal; "disable" keeps only fatal.
    switch (settings.log_severity) {
    case 2: switches.push_back("--log-level=0"); break;
    case 3: switches.push_back("--log-level=1"); break;
    case 4: switches.push_back("--log-level=2"); break;
    case 5:
    case CefSettings::kLogSeverityDisable: switches.push_back("--log-level=3"); break;
    default: break;
    }
    if (settings.ignore_certificate_errors)
        switches.push_back("--ignore-certificate-errors");
    return switches;
}

std::string JoinChromiumFlags(const std::string &existing, const std::vector<std::string> &switches)
{
    std::string flags = existing;
    for (const std::string &s : switches) {
        if (s.find('"') != std::string::npos) {
            qWarning("engine switch left out: it holds a double quote");
            continue;
        }
        if (!flags.empty())
            flags += ' ';
        flags += quoteFlag(s);
    }
    return flags;
}

}  // namespace vennic
