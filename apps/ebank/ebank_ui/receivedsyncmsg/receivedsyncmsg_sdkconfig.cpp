// The crypto SDK's configuration: the per-application business key settings that the bank
// ships as "encList" in the browser configuration, encrypted a second time under
// keyConfigFileZQ. Each lookup reads its text anew; nothing is kept, logged or printed.
#include "apps/ebank/ebank_ui/receivedsyncmsg/receivedsyncmsg.h"

#include "apps/ebank/ebank_ui/mainwindow/browserconfigrefresh.h"
#include "apps/ebank/services/config/buildsettings.h"
#include "apps/ebank/services/config/config.h"
#include "smcrypto/sm4_text.h"
#include "vennic/common/jsontext.h"

#include <json/reader.h>
#include <json/value.h>


namespace {

// The text's top-level JSON object; false when it does not parse or is no object.
bool parseObject(const std::string &text, Json::Value *root)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    return ReadJsonValue(builder, text, *root) && root->isObject();
}

// The non-empty text member of the application's entry; "" otherwise.
std::string applicationMember(const std::string &sdk, const std::string &appId, const char *member)
{
    Json::Value root;
    if (!parseObject(sdk, &root) || !root.isMember(appId))
        return std::string();
    const Json::Value &entry = root[appId];
    if (!entry.isObject() || !entry.isMember(member) || !entry[member].isString())
        return std::string();
    return entry[member].asString();
}

}  // namespace

std::string receivedSyncMsg::decryptBrowserConfig()
{
    return ebank_ui::DecryptBrowserConfigFile(Config::GetBrowserConfigFilePath(),
                                              BuildSettings::instance().keyConfigFile());
}

std::string receivedSyncMsg::GetZQConfigInfo(const std::string &config)
{
    Json::Value root;
    if (!parseObject(config, &root) || !root.isMember("encList") || !root["encList"].isString())
        return std::string();
    const std::string encList = root["encList"].asString();
    if (encList.empty())
        return std::string();
    return SM4DecString(BuildSettings::instance().keyConfigFileZQ().toStdString(), encList);
}

std::string receivedSyncMsg::GetZQBusinessID(const std::string &sdk, const std::string &appId)
{
    return applicationMember(sdk, appId, "BusinessID");
}

std::string receivedSyncMsg::GetZQKeyVersion(const std::string &sdk, const std::string &appId)
{
    return applicationMember(sdk, appId, "KeyVersion");
}

std::string receivedSyncMsg::GetZQToken(const std::string &sdk, const std::string &appId)
{
    return applicationMember(sdk, appId, "Token");
}
