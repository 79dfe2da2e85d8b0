/*
 * Checks parts of the client that need no page: the table of load errors, the new tab page with
 * its data address, and the typed list. Each test calls the functions directly and shares no state
 * with the others. The error tests go from a name to a number and from there to the message a user
 * sees, so both lookups have to agree.
 */
#include "vennic/client/list_value.h"
#include "vennic/client/load_error_table.h"
#include "vennic/client/new_tab_page.h"
#include "vennic/client/post_data_element.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Each name is looked up first, and the message is taken from the number found. A leading "net::"
// is accepted. Known numbers without a text of their own, such as -21 and -102, share the general
// message, and an unknown name becomes -2 with that same message.
TEST(LoadErrorTable, NamesMapToChromiumNumbersAndMessages)
{
    const struct {
        const char *name;
        int code;
        const char *message;
    } cases[] = {
        {"ERR_ABORTED", -3, "未知错误，请重试"},
        {"ERR_FILE_NOT_FOUND", -6, "您访问的页面不存在"},
        {"ERR_TIMED_OUT", -7, "操作超时，请重试"},
        {"ERR_NETWORK_CHANGED", -21, "未知错误，请重试"},
        {"ERR_CONNECTION_REFUSED", -102, "未知错误，请重试"},
        {"ERR_NAME_NOT_RESOLVED", -105, "域名解析失败，请确认DNS设置是否正常"},
        {"net::ERR_INTERNET_DISCONNECTED", -106, "您的互联网连接已断开，请连接互联网以后重新尝试"},
        {"ERR_ADDRESS_UNREACHABLE", -109, "地址不可达，请检查您的网络连接"},
        {"ERR_NAME_RESOLUTION_FAILED", -137, "域名解析失败，请确认DNS设置是否正常"},
        {"ERR_SSL_CLIENT_AUTH_SIGNATURE_FAILED", -141, "SSL签名失败，请重试"},
        {"ERR_CERT_AUTHORITY_INVALID", -202, "未知错误，请重试"},
        {"ERR_EMPTY_RESPONSE", -324, "消息响应为空，请重试"},
        {"ERR_SOMETHING_NEW", -2, "未知错误，请重试"},
    };
    for (const auto &c : cases) {
        const int code = vennic::NetErrorCodeFromName(QString::fromLatin1(c.name));
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(vennic::LoadErrorMessage(code), QString::fromUtf8(c.message)) << c.name;
    }
}

TEST(LoadErrorTable, EveryNameHasANumberOfItsOwn)
{
    // Turns the table round, from number to name, so a number used twice is found and both names
    // can be reported.
    QHash<int, QString> names;
    for (auto it = vennic::NetErrorNumbers().cbegin(); it != vennic::NetErrorNumbers().cend(); ++it) {
        EXPECT_LT(it.value(), 0) << it.key().toStdString();
        EXPECT_FALSE(names.contains(it.value()))
            << it.key().toStdString() << " and " << names.value(it.value()).toStdString() << " share " << it.value();
        names.insert(it.value(), it.key());
        EXPECT_EQ(vennic::NetErrorCodeFromName(it.key()), it.value()) << it.key().toStdString();
    }
    // Guards against an empty or shortened table, for which the loop above would pass with little
    // or nothing checked.
    EXPECT_GT(names.size(), 200);
}

TEST(NewTabPage, IsOneLineOf702CharactersInAHiddenDataAddress)
{
    const QByteArray html = vennic::NewTabPageHtml();
    EXPECT_EQ(html.size(), 702);
    EXPECT_FALSE(html.contains('\n'));
    EXPECT_TRUE(html.startsWith("<!doctype html><html><head><title>&#x65B0;&#x5EFA;&#x6807;&#x7B7E;&#x9875;</title>"));
    const QByteArray uri = vennic::MakeDataUri(html, "text/html");
    EXPECT_TRUE(uri.startsWith("data:text/html;base64,PCFkb2"));
    // The prefix "data:text/html;base64," is 22 characters long. The escapes have to be undone
    // before the base64 is decoded.
    const QByteArray payload = QByteArray::fromPercentEncoding(uri.mid(22));
    EXPECT_EQ(QByteArray::fromBase64(payload), html);
    // Base64 uses the plus sign, which has to be escaped here because it can be read as a space in
    // an address.
    EXPECT_FALSE(uri.contains('+'));
    EXPECT_FALSE(uri.contains(' '));
}

TEST(ListValue, KeepsTypesAndGrows)
{
    auto list = vennic::ListValue::Create();
    list->SetString(0, QStringLiteral("a"));
    list->SetInt(1, 7);
    list->SetBool(2, true);
    // Index 3 is skipped on purpose: writing index 4 grows the list to five and leaves a null in
    // the gap. Index 5 lies past the end and is invalid, which is not the same as null.
    list->SetDouble(4, 2.5);
    ASSERT_EQ(list->GetSize(), 5u);
    EXPECT_EQ(list->GetType(0), vennic::VTYPE_STRING);
    EXPECT_EQ(list->GetType(1), vennic::VTYPE_INT);
    EXPECT_EQ(list->GetType(2), vennic::VTYPE_BOOL);
    EXPECT_EQ(list->GetType(3), vennic::VTYPE_NULL);
    EXPECT_EQ(list->GetType(4), vennic::VTYPE_DOUBLE);
    EXPECT_EQ(list->GetType(5), vennic::VTYPE_INVALID);
    EXPECT_EQ(list->GetInt(0), 0);  // wrong type: zero value
    EXPECT_EQ(list->Copy()->GetString(0), QStringLiteral("a"));
}

}  // namespace
