#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <string>
#include <vector>

class BrowserContext;
class NetProcess;
class QWidget;

// Carries out the page commands of one window: the commands its pages call that neither the
// application context nor the window answers itself. Each window makes one in its own
// constructor, with itself as owner, and keeps it for its whole life. Every call runs on the
// main thread; the commands reach back into the window only through the signals below and
// into the context through BrowserContext.
//
// The commands are rows of one table, compared in table order; the first row whose name
// equals the command serves it. A row tests the argument count, then runs its handler, which
// adds the reply's values. The handlers are members, defined by concern in
// receivedsyncmsg_<concern>.cpp. Every row that can be selected has a handler.
//
// A command that waits for a tool or a transfer never blocks the main thread (every page
// runs on it): its handler calls deferReply() and answers through the LateReply it gets,
// once, when the work is done. The page's promise resolves then; meanwhile other pages and
// commands are answered as usual.
class receivedSyncMsg : public QObject
{
    Q_OBJECT

public:
    receivedSyncMsg(QWidget *owner, BrowserContext *context);

    // Runs the command name (without the request id) with args. When sync is true, reply is
    // replaced by the reply array text of the command's values (ReplyArrayText): [] for a
    // name no row serves and, unless the row says otherwise, for too few arguments. When
    // sync is false, reply is left as it was.
    void OnProcessMessageReceived(std::string name, QList<QVariant> args, bool sync, std::wstring &reply);

    // Answers a deferred command with its reply's values. Call it once, on the main thread.
    using LateReply = std::function<void(const QList<QVariant> &values)>;

    // A handler adds the reply's values to result.
    using Handler = void (receivedSyncMsg::*)(const QList<QVariant> &args, QList<QVariant> &result);

    // How a row tests its argument count before its handler runs.
    enum class CountTest {
        None,                  // reads no argument
        AtLeast,               // needs count arguments; fewer give the log line and the failure reply
        OnlyWithoutArguments,  // acts only with no argument at all; with any, nothing happens
        ByHandler,             // the handler tests the count and answers the shortfall itself
    };
    // The reply of a failed count test.
    enum class FailureReply {
        Empty,           // []
        False,           // [false]
        WrongArguments,  // ["参数有误"]
    };
    struct Command {
        const char *name;
        CountTest test;
        int count;
        const char *missingArgumentsLog;  // tail of the debug line of a failed test; null: none
        FailureReply failure;
        Handler handler;  // null only for a row that is never selected (a name an earlier row takes)
    };
    // The command table in comparison order.
    static const std::vector<Command> &commands();
    // The row that serves name: the first whose name equals it; null when none does.
    static const Command *findCommand(const std::string &name);
    // The row's count test: true when its handler may run with args; otherwise writes the
    // row's debug line, if it has one, and puts the failure reply into result.
    static bool passesCountTest(const Command &command, const QList<QVariant> &args, QList<QVariant> &result);

    // ---- Crypto SDK configuration (receivedsyncmsg_sdkconfig.cpp) ----
    // None of these touches a dispatcher's fields, and none logs or prints what it reads.
    // The browser configuration's plain JSON text; "" when its file is missing or empty or
    // does not decrypt under g_keyConfigFile.
    static std::string decryptBrowserConfig();
    // The SDK configuration: "encList" of the configuration text decrypted under
    // keyConfigFileZQ; "" when it is absent, not a non-empty text or does not decrypt.
    static std::string GetZQConfigInfo(const std::string &config);
    // "BusinessID", "KeyVersion" and "Token" of the application's entry in the SDK
    // configuration; "" when the entry or the member is missing, or is not a non-empty text.
    static std::string GetZQBusinessID(const std::string &sdk, const std::string &appId);
    static std::string GetZQKeyVersion(const std::string &sdk, const std::string &appId);
    static std::string GetZQToken(const std::string &sdk, const std::string &appId);

    // ---- Proxy, host names, network diagnostics, device upload ----
    // How long the commands that wait for a tool or a transfer wait; tests shorten them.
    struct WaitLimits {
        int pingMs = 30000;             // one ping of the optimal-address test
        int scriptStartMs = 30000;      // the diagnostics script's start
        int scriptEndMs = 30000;        // the diagnostics script's run, from its start
        int publicAddressMs = 10000;    // the public-address page
        int uploadMs = 200000;          // the crash-dump upload
    };
    void setWaitLimits(const WaitLimits &limits) { waitLimits = limits; }

signals:
    void receivedSyncMsgClose();
    void receivedSyncMsgHide();
    void installPluginsFinsh();
    void showOneClickReassemblyWnd();
    void goToUpdate();

public slots:
    // The plug-in installer has ended: tells the window, which tells its page.
    void handleInstallPluginsResult();

private:
    // For the handler running now: its reply is not written at the exit but sent later
    // through the returned function (to a page that may have gone by then).
    LateReply deferReply();

    // System information and identity commands (receivedsyncmsg_system.cpp).
    void getCapslockState(const QList<QVariant> &args, QList<QVariant> &result);
    void getUUID(const QList<QVariant> &args, QList<QVariant> &result);
    void getGUID(const QList<QVariant> &args, QList<QVariant> &result);
    void getComputerName(const QList<QVariant> &args, QList<QVariant> &result);
    void getMachineCode(const QList<QVariant> &args, QList<QVariant> &result);
    void getClientInfo(const QList<QVariant> &args, QList<QVariant> &result);
    void detectSystem(const QList<QVariant> &args, QList<QVariant> &result);
    void getSystemUsername(const QList<QVariant> &args, QList<QVariant> &result);
    void calSM3(const QList<QVariant> &args, QList<QVariant> &result);

    // Client storage commands (receivedsyncmsg_storage.cpp): the settings file, the per-host
    // store files and this window's session storage.
    void storeConfig(const QList<QVariant> &args, QList<QVariant> &result);
    void getConfig(const QList<QVariant> &args, QList<QVariant> &result);
    void setClientLocalStorage(const QList<QVariant> &args, QList<QVariant> &result);
    void getClientLocalStorage(const QList<QVariant> &args, QList<QVariant> &result);
    void cleanClientLocalStorage(const QList<QVariant> &args, QList<QVariant> &result);
    void setClientSessionStorage(const QList<QVariant> &args, QList<QVariant> &result);
    void getClientSessionStorage(const QList<QVariant> &args, QList<QVariant> &result);
    void cleanClientSessionStorage(const QList<QVariant> &args, QList<QVariant> &result);

    // Commands whose branch does nothing.
    void doNothing(const QList<QVariant> &args, QList<QVariant> &result);

    // Security checks (receivedsyncmsg_security.cpp). The probes answer later.
    void getProcessIdByName(const QList<QVariant> &args, QList<QVariant> &result);
    void checkFirewall(const QList<QVariant> &args, QList<QVariant> &result);
    void checkAntivirusSoftware(const QList<QVariant> &args, QList<QVariant> &result);
    void checkCertChain(const QList<QVariant> &args, QList<QVariant> &result);

    // Plug-in and application installation (receivedsyncmsg_install.cpp).
    void repairPlugin(const QList<QVariant> &args, QList<QVariant> &result);
    void installApp(const QList<QVariant> &args, QList<QVariant> &result);
    void startInstallAllPlugins(const QList<QVariant> &args, QList<QVariant> &result);
    void getControlDebName(const QList<QVariant> &args, QList<QVariant> &result);
    void getControlDebPath(const QList<QVariant> &args, QList<QVariant> &result);
    void getControlBinName(const QList<QVariant> &args, QList<QVariant> &result);
    void getControlBinPath(const QList<QVariant> &args, QList<QVariant> &result);

    // Cache clearing and client reset (receivedsyncmsg_cache.cpp).
    void clearSSLCache(const QList<QVariant> &args, QList<QVariant> &result);
    void clearClientCache(const QList<QVariant> &args, QList<QVariant> &result);  // and "resetClient"

    // ---- Crypto SDK commands (receivedsyncmsg_sdk.cpp) ----
    // Each failure answers one text, the command's name + " error: " + the reason.
    void getBrowserConfig(const QList<QVariant> &args, QList<QVariant> &result);
    void isSupportZQ(const QList<QVariant> &args, QList<QVariant> &result);
    void zqInitEnv(const QList<QVariant> &args, QList<QVariant> &result);
    void zqSetAppKey(const QList<QVariant> &args, QList<QVariant> &result);
    void zqenEncryptByAppKey(const QList<QVariant> &args, QList<QVariant> &result);
    void zqenDecryptByAppKey(const QList<QVariant> &args, QList<QVariant> &result);
    void zqenSm3Hmac(const QList<QVariant> &args, QList<QVariant> &result);
    void zqHMacVerify(const QList<QVariant> &args, QList<QVariant> &result);

    // Window, application and file commands (receivedsyncmsg_window.cpp).
    void checkFileExists(const QList<QVariant> &args, QList<QVariant> &result);
    void showWindow(const QList<QVariant> &args, QList<QVariant> &result);
    void runApp(const QList<QVariant> &args, QList<QVariant> &result);
    void pathExist(const QList<QVariant> &args, QList<QVariant> &result);
    void restartClient(const QList<QVariant> &args, QList<QVariant> &result);
    void openExternal(const QList<QVariant> &args, QList<QVariant> &result);
    void getApplicationFolder(const QList<QVariant> &args, QList<QVariant> &result);  // getCertPath, getCurrentPath
    void getUpdateInfoConfig(const QList<QVariant> &args, QList<QVariant> &result);
    void addNewPage(const QList<QVariant> &args, QList<QVariant> &result);
    void closeClient(const QList<QVariant> &args, QList<QVariant> &result);
    void hidePopWindow(const QList<QVariant> &args, QList<QVariant> &result);
    void OnekeyReshipment(const QList<QVariant> &args, QList<QVariant> &result);

    // Settings and configuration commands (receivedsyncmsg_settings.cpp).
    void answerEmptyText(const QList<QVariant> &args, QList<QVariant> &result);  // getProfile, getNotifies
    void setStartup(const QList<QVariant> &args, QList<QVariant> &result);
    void getStartup(const QList<QVariant> &args, QList<QVariant> &result);
    void getQuitMode(const QList<QVariant> &args, QList<QVariant> &result);
    void setQuitMode(const QList<QVariant> &args, QList<QVariant> &result);
    void getLanguage(const QList<QVariant> &args, QList<QVariant> &result);
    void setLanguage(const QList<QVariant> &args, QList<QVariant> &result);
    void getVersionName(const QList<QVariant> &args, QList<QVariant> &result);
    void getVersion(const QList<QVariant> &args, QList<QVariant> &result);
    void setCheckUpdate(const QList<QVariant> &args, QList<QVariant> &result);
    void getCheckUpdate(const QList<QVariant> &args, QList<QVariant> &result);
    void checkUpdate(const QList<QVariant> &args, QList<QVariant> &result);
    void softwareKey(const QList<QVariant> &args, QList<QVariant> &result);
    void getLoginDomain(const QList<QVariant> &args, QList<QVariant> &result);
    void setMasterNoMode(const QList<QVariant> &args, QList<QVariant> &result);
    void getMasterNoMode(const QList<QVariant> &args, QList<QVariant> &result);
    void getDownCertDomain(const QList<QVariant> &args, QList<QVariant> &result);
    void getInterfaceDomain(const QList<QVariant> &args, QList<QVariant> &result);
    void getAuthToken(const QList<QVariant> &args, QList<QVariant> &result);
    void getSoftwareKey(const QList<QVariant> &args, QList<QVariant> &result);
    void getHomePageUrl(const QList<QVariant> &args, QList<QVariant> &result);
    void getGMSSLFlag(const QList<QVariant> &args, QList<QVariant> &result);
    void selectDownloadPath(const QList<QVariant> &args, QList<QVariant> &result);  // answers later
    void getDownloadPath(const QList<QVariant> &args, QList<QVariant> &result);

    // ---- Proxy (receivedsyncmsg_proxy.cpp) ----
    void hasSysProxy(const QList<QVariant> &args, QList<QVariant> &result);
    void queryProxy(const QList<QVariant> &args, QList<QVariant> &result);
    void setProxy(const QList<QVariant> &args, QList<QVariant> &result);
    // ---- Host names, host file, optimal address (receivedsyncmsg_hosts.cpp) ----
    void getOptimalIpFromConfig(const QList<QVariant> &args, QList<QVariant> &result);
    void resolveHostName(const QList<QVariant> &args, QList<QVariant> &result);
    void getHostIP(const QList<QVariant> &args, QList<QVariant> &result);
    void checkHost(const QList<QVariant> &args, QList<QVariant> &result);
    void checkHostAddressSync(const QList<QVariant> &args, QList<QVariant> &result);
    void updateOptimalIp(const QList<QVariant> &args, QList<QVariant> &result);
    // Pings candidates[index] and the rest, then answers with the fastest.
    void pingCandidates(QStringList candidates, int index, QString best, double bestSum, LateReply later);
    // ---- Network diagnostics and time line (receivedsyncmsg_netinfo.cpp) ----
    void getNetInfo(const QList<QVariant> &args, QList<QVariant> &result);
    void getTimeLines(const QList<QVariant> &args, QList<QVariant> &result);
    void clearTimeLines(const QList<QVariant> &args, QList<QVariant> &result);
    // Ends the running diagnostics script, if any; its call is answered with what it wrote.
    void stopNetInfo();
    // ---- Device information and crash-dump upload (receivedsyncmsg_upload.cpp) ----
    void UploadDeviceInfo(const QList<QVariant> &args, QList<QVariant> &result);

    QWidget *owner;
    BrowserContext *context;
    bool replyDeferred = false;  // the handler running now answers later (per call, see the exit)
    WaitLimits waitLimits;
    NetProcess *netProcess = nullptr;  // the running diagnostics script
    QString sessionStorage;                          // the pages' session storage as JSON text
    // Crypto SDK values, set by its initialisation; the token is never written anywhere.
    std::string businessId;
    std::string keyVersion;
    std::string token;
    bool sdkInitialised = false;
    // Held for the whole of each encryption, decryption and SM3-HMAC command; no other
    // command takes it.
    QMutex sdkMutex;
};
