// The command table of the page-command dispatcher.
//
// The rows stay in comparison order: the first equal name wins, so a name listed twice is
// served by its first row. Each row names the concern whose source file defines its handler:
//   window   - window, application and file commands       receivedsyncmsg_window.cpp
//   settings - settings and configuration commands         receivedsyncmsg_settings.cpp
//   system   - system information and identity commands    receivedsyncmsg_system.cpp
//   storage  - client storage commands                     receivedsyncmsg_storage.cpp
//   proxy    - proxy commands                              receivedsyncmsg_proxy.cpp
//   hosts    - host resolution, host file, optimal address receivedsyncmsg_hosts.cpp
//   netinfo  - network diagnostics and time line           receivedsyncmsg_netinfo.cpp
//   upload   - device information and crash-dump upload    receivedsyncmsg_upload.cpp
//   security - security checks                             receivedsyncmsg_security.cpp
//   install  - plug-in and application installation        receivedsyncmsg_install.cpp
//   cache    - cache clearing and client reset             receivedsyncmsg_cache.cpp
//   sdk      - crypto SDK configuration and commands       receivedsyncmsg_sdk.cpp
// The one row without a handler is the second "deleteInvalidResourceHandle", which the first
// row of that name always takes.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

namespace {

using C = receivedSyncMsg::CountTest;
using F = receivedSyncMsg::FailureReply;
using R = receivedSyncMsg;

}  // namespace

// The table is built once, on the first call, and lives until the program ends, so the returned
// reference and pointers to its rows stay valid. Handlers rely on their row: checkHost and
// resolveHostName read args[0] without a check of their own, so AtLeast 1 is what guarantees that
// element, and lowering the count would let them index an empty list. With AtLeast 2 and F::False,
// setProxy given one argument is a failed test with the False reply. ByHandler rows leave the
// shortage to the handler, which must therefore check the count itself before it indexes.
const std::vector<receivedSyncMsg::Command> &receivedSyncMsg::commands()
{
    // clang-format off
    static const std::vector<Command> table = {
        // name                          count test                   log line of a failed test                 failure             handler
        {"getInitUrl",                   C::None, 0,                  nullptr,                                  F::Empty,           &R::doNothing},  // settings
        {"checkFileExists",              C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::checkFileExists},  // window
        {"showWindow",                   C::AtLeast, 1,               "showWindow need 1 arguments",            F::Empty,           &R::showWindow},  // window
        {"runApp",                       C::AtLeast, 1,               "runApp need 2 arguments",                F::Empty,           &R::runApp},  // window
        {"runAppAsAdmin",                C::AtLeast, 1,               "runAppAsAdmin need 2 arguments",         F::Empty,           &R::doNothing},  // window
        {"pathExist",                    C::AtLeast, 1,               "pathExist need 1 arguments",             F::Empty,           &R::pathExist},  // window
        {"repairPlugin",                 C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::repairPlugin},  // install
        {"getProcessIdByName",           C::AtLeast, 1,               "getProcessIdByName need 1 arguments",    F::Empty,           &R::getProcessIdByName},  // security
        {"restartClient",                C::None, 0,                  nullptr,                                  F::Empty,           &R::restartClient},  // window
        {"openExternal",                 C::AtLeast, 1,               "openExternal need 1 arguments",          F::Empty,           &R::openExternal},  // window
        {"getProfile",                   C::None, 0,                  nullptr,                                  F::Empty,           &R::answerEmptyText},  // settings
        {"getCertPath",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::getApplicationFolder},  // window
        {"getCurrentPath",               C::None, 0,                  nullptr,                                  F::Empty,           &R::getApplicationFolder},  // window
        {"setStartup",                   C::AtLeast, 1,               "setStartup need 1 arguments",            F::Empty,           &R::setStartup},  // settings
        {"getStartup",                   C::None, 0,                  nullptr,                                  F::Empty,           &R::getStartup},  // settings
        {"getQuitMode",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::getQuitMode},  // settings
        {"setQuitMode",                  C::AtLeast, 1,               "setQuitMode need 1 arguments",           F::Empty,           &R::setQuitMode},  // settings
        {"getLanguage",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::getLanguage},  // settings
        {"setLanguage",                  C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::setLanguage},  // settings
        {"getCapslockState",             C::None, 0,                  nullptr,                                  F::Empty,           &R::getCapslockState},  // system
        {"getVersionName",               C::None, 0,                  nullptr,                                  F::Empty,           &R::getVersionName},  // settings
        {"getVersion",                   C::None, 0,                  nullptr,                                  F::Empty,           &R::getVersion},  // settings
        // Reads its first argument; without one it changes nothing, like the other setters.
        {"setCheckUpdate",               C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::setCheckUpdate},  // settings
        {"getCheckUpdate",               C::None, 0,                  nullptr,                                  F::Empty,           &R::getCheckUpdate},  // settings
        {"checkUpdate",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::checkUpdate},  // settings
        {"hasSysProxy",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::hasSysProxy},  // proxy
        {"getProxy",                     C::None, 0,                  nullptr,                                  F::Empty,           &R::doNothing},  // proxy
        {"queryProxy",                   C::None, 0,                  nullptr,                                  F::Empty,           &R::queryProxy},  // proxy
        {"setProxy",                     C::AtLeast, 2,               nullptr,                                  F::False,           &R::setProxy},  // proxy
        {"getUUID",                      C::None, 0,                  nullptr,                                  F::Empty,           &R::getUUID},  // system
        {"getGUID",                      C::None, 0,                  nullptr,                                  F::Empty,           &R::getGUID},  // system
        {"storeConfig",                  C::AtLeast, 2,               "storeConfig need 2 arguments",           F::False,           &R::storeConfig},  // storage
        {"getConfig",                    C::AtLeast, 1,               "getConfig need 1 arguments",             F::Empty,           &R::getConfig},  // storage
        {"softwareKey",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::softwareKey},  // settings
        {"getNotifies",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::answerEmptyText},  // settings
        {"getLoginDomain",               C::None, 0,                  nullptr,                                  F::Empty,           &R::getLoginDomain},  // settings
        {"getOptimalIpFromConfig",       C::None, 0,                  nullptr,                                  F::Empty,           &R::getOptimalIpFromConfig},  // hosts
        {"clearSSLCache",                C::None, 0,                  nullptr,                                  F::Empty,           &R::clearSSLCache},  // cache
        {"clearWebBrowserCache",         C::None, 0,                  nullptr,                                  F::Empty,           &R::doNothing},  // cache
        {"clearClientCache",             C::None, 0,                  nullptr,                                  F::Empty,           &R::clearClientCache},  // cache
        {"getComputerName",              C::None, 0,                  nullptr,                                  F::Empty,           &R::getComputerName},  // system
        {"setMasterNoMode",              C::AtLeast, 1,               "setMasterNoMode need 1 arguments",       F::Empty,           &R::setMasterNoMode},  // settings
        {"getMasterNoMode",              C::None, 0,                  nullptr,                                  F::Empty,           &R::getMasterNoMode},  // settings
        {"getDownCertDomain",            C::None, 0,                  nullptr,                                  F::Empty,           &R::getDownCertDomain},  // settings
        {"getInterfaceDomain",           C::None, 0,                  nullptr,                                  F::Empty,           &R::getInterfaceDomain},  // settings
        {"getAuthToken",                 C::None, 0,                  nullptr,                                  F::Empty,           &R::getAuthToken},  // settings
        {"getMachineCode",               C::None, 0,                  nullptr,                                  F::Empty,           &R::getMachineCode},  // system
        {"deleteInvalidResourceHandle",  C::None, 0,                  nullptr,                                  F::Empty,           &R::doNothing},  // window
        {"getUpdateInfoConfig",          C::None, 0,                  nullptr,                                  F::Empty,           &R::getUpdateInfoConfig},  // window
        // Never selected: the row above takes the name first.
        {"deleteInvalidResourceHandle",  C::None, 0,                  nullptr,                                  F::Empty,           nullptr},  // window
        {"getClientInfo",                C::None, 0,                  nullptr,                                  F::Empty,           &R::getClientInfo},  // system
        {"detectSystem",                 C::None, 0,                  nullptr,                                  F::Empty,           &R::detectSystem},  // system
        {"getSystemUsername",            C::None, 0,                  nullptr,                                  F::Empty,           &R::getSystemUsername},  // system
        {"calSM3",                       C::AtLeast, 1,               "calSM3 need 1 arguments",                F::Empty,           &R::calSM3},  // system
        {"addNewPage",                   C::AtLeast, 1,               "addNewPage need 1 arguments",            F::Empty,           &R::addNewPage},  // window
        {"getSoftwareKey",               C::None, 0,                  nullptr,                                  F::Empty,           &R::getSoftwareKey},  // settings
        {"getHomePageUrl",               C::None, 0,                  nullptr,                                  F::Empty,           &R::getHomePageUrl},  // settings
        {"resolveHostName",              C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::resolveHostName},  // hosts
        {"checkHost",                    C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::checkHost},  // hosts
        {"checkHostAddressSync",         C::None, 0,                  nullptr,                                  F::Empty,           &R::checkHostAddressSync},  // hosts
        {"updateOptimalIp",              C::AtLeast, 3,               nullptr,                                  F::WrongArguments,  &R::updateOptimalIp},  // hosts
        {"UploadDeviceInfo",             C::None, 0,                  nullptr,                                  F::Empty,           &R::UploadDeviceInfo},  // upload
        {"checkFirewall",                C::None, 0,                  nullptr,                                  F::Empty,           &R::checkFirewall},  // security
        // Fewer than 4 arguments still give the installation report, with its error message.
        {"installApp",                   C::ByHandler, 4,             nullptr,                                  F::Empty,           &R::installApp},  // install
        {"startInstallAllPlugins",       C::None, 0,                  nullptr,                                  F::Empty,           &R::startInstallAllPlugins},  // install
        {"checkAntivirusSoftware",       C::None, 0,                  nullptr,                                  F::Empty,           &R::checkAntivirusSoftware},  // security
        {"checkCertChain",               C::AtLeast, 2,               nullptr,                                  F::Empty,           &R::checkCertChain},  // security
        {"getControlDebName",            C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::getControlDebName},  // install
        {"getControlDebPath",            C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::getControlDebPath},  // install
        {"getControlBinName",            C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::getControlBinName},  // install
        {"getControlBinPath",            C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::getControlBinPath},  // install
        {"closeClient",                  C::OnlyWithoutArguments, 0,  nullptr,                                  F::Empty,           &R::closeClient},  // window
        {"hidePopWindow",                C::OnlyWithoutArguments, 0,  nullptr,                                  F::Empty,           &R::hidePopWindow},  // window
        {"getBrowserConfig",             C::None, 0,                  nullptr,                                  F::Empty,           &R::getBrowserConfig},  // sdk
        {"setClientLocalStorage",        C::AtLeast, 3,               nullptr,                                  F::Empty,           &R::setClientLocalStorage},  // storage
        {"getClientLocalStorage",        C::AtLeast, 2,               nullptr,                                  F::Empty,           &R::getClientLocalStorage},  // storage
        {"cleanClientLocalStorage",      C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::cleanClientLocalStorage},  // storage
        {"resetClient",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::clearClientCache},  // cache
        {"getNetInfo",                   C::AtLeast, 2,               nullptr,                                  F::Empty,           &R::getNetInfo},  // netinfo
        {"getHostIP",                    C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::getHostIP},  // hosts
        {"getTimeLines",                 C::None, 0,                  nullptr,                                  F::Empty,           &R::getTimeLines},  // netinfo
        {"clearTimeLines",               C::None, 0,                  nullptr,                                  F::Empty,           &R::clearTimeLines},  // netinfo
        {"getGMSSLFlag",                 C::None, 0,                  nullptr,                                  F::Empty,           &R::getGMSSLFlag},  // settings
        {"setClientSessionStorage",      C::AtLeast, 3,               nullptr,                                  F::Empty,           &R::setClientSessionStorage},  // storage
        {"getClientSessionStorage",      C::AtLeast, 2,               nullptr,                                  F::Empty,           &R::getClientSessionStorage},  // storage
        {"cleanClientSessionStorage",    C::AtLeast, 1,               nullptr,                                  F::Empty,           &R::cleanClientSessionStorage},  // storage
        {"selectDownloadPath",           C::None, 0,                  nullptr,                                  F::Empty,           &R::selectDownloadPath},  // settings
        {"getDownloadPath",              C::None, 0,                  nullptr,                                  F::Empty,           &R::getDownloadPath},  // settings
        {"OnekeyReshipment",             C::None, 0,                  nullptr,                                  F::Empty,           &R::OnekeyReshipment},  // window
        {"isSupportZQ",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::isSupportZQ},  // sdk
        // The crypto commands answer too few arguments with their own error text.
        {"zqInitEnv",                    C::ByHandler, 1,             nullptr,                                  F::Empty,           &R::zqInitEnv},  // sdk
        {"zqSetAppKey",                  C::None, 0,                  nullptr,                                  F::Empty,           &R::zqSetAppKey},  // sdk
        {"zqenEncryptByAppKey",          C::ByHandler, 1,             nullptr,                                  F::Empty,           &R::zqenEncryptByAppKey},  // sdk
        {"zqenDecryptByAppKey",          C::ByHandler, 1,             nullptr,                                  F::Empty,           &R::zqenDecryptByAppKey},  // sdk
        {"zqenSm3Hmac",                  C::ByHandler, 1,             nullptr,                                  F::Empty,           &R::zqenSm3Hmac},  // sdk
        {"zqHMacVerify",                 C::ByHandler, 2,             nullptr,                                  F::Empty,           &R::zqHMacVerify},  // sdk
    };
    // clang-format on
    return table;
}
