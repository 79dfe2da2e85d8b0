// The engine client's request policy, asked directly (no page needed).
#include "vennic/app/kov_util.h"
#include "vennic/archive/archive_read_failures.h"
#include "vennic/archive/resource_file_map.h"
#include "vennic/archive/zip_test_fixture.h"
#include "vennic/client/client_handler.h"
#include "vennic/client/crypto_replace_response_filter.h"
#include "vennic/client/recording_delegate.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vennic;
using vennic::testing::RecordingDelegate;

namespace {

// Makes a new request on each call and leaves the resource type unset. Tests read the address and
// headers back from the same object, because the handler rewrites the request it is given in
// place.
RefPtr<Request> request(const QString &url, const QString &method = "GET", const HeaderMap &headers = {})
{
    auto r = Request::Create();
    r->SetURL(url);
    r->SetMethod(method);
    r->SetHeaderMap(headers);
    return r;
}

// Gives each test its own handler on its own delegate. The handler is built on a plain pointer to
// the delegate, and members are destroyed in reverse order, so delegate stays declared before
// handler.
class ClientHandlerPolicyTest : public ::testing::Test {
protected:
    void SetUp() override { handler = std::make_shared<ClientHandler>(&delegate); }
    void TearDown() override
    {
        // The delegate dies with the fixture, so the handler is cut off from it first.
        handler->DetachDelegate();
        // The filters and the crypto switch are static in KovUtil and outlive the test. The
        // blocking filter captures this fixture, so leaving it installed would let the next test
        // call into a destroyed object.
        KovUtil::SetBeforeNavUrlBlockFilter([](const std::wstring &) { return false; });
        KovUtil::SetNewUrlBlockFilter([](const std::wstring &) { return false; });
        KovUtil::SetEnableCrypto(true);
    }

    // Installs a filter that answers true for every address and notes it in filtered. That list
    // shows which addresses were put to the filter, apart from what the handler then decided.
    void blockEverything()
    {
        KovUtil::SetBeforeNavUrlBlockFilter([this](const std::wstring &url) {
            filtered.push_back(url);
            return true;
        });
    }

    RecordingDelegate delegate;
    RefPtr<ClientHandler> handler;
    std::vector<std::wstring> filtered;
};

// The filter would block anything put to it, so an answer of false together with an empty filtered
// list shows that the first four schemes bypass it.
TEST_F(ClientHandlerPolicyTest, OnlyWebSchemesReachTheNavigationFilter)
{
    blockEverything();
    for (const char *url : {"about:blank", "blob:http://a.test/1", "javascript:void(0)", "hvzip://a.test/"})
        EXPECT_FALSE(handler->OnBeforeBrowse(nullptr, nullptr, request(url), false, false)) << url;
    EXPECT_TRUE(filtered.empty());
    // The answers are left unchecked here, since they also depend on the delegate. What counts is
    // that the filter was consulted once for each of the five addresses.
    for (const char *url : {"http://a.test/", "https://a.test/", "file:///x", "data:text/plain,x", "chrome://gpu"})
        handler->OnBeforeBrowse(nullptr, nullptr, request(url), false, false);
    EXPECT_EQ(filtered.size(), 5u);
}

// For a GET the delegate's answer becomes the result of OnBeforeBrowse: true cancels the
// navigation and false lets it go on. The filter blocks both times, so only navigateBlockedAnswer
// differs between the calls.
TEST_F(ClientHandlerPolicyTest, BlockedGetAsksTheDelegate)
{
    blockEverything();
    delegate.navigateBlockedAnswer = true;
    EXPECT_TRUE(handler->OnBeforeBrowse(nullptr, nullptr, request("https://a.test/"), false, false));
    delegate.navigateBlockedAnswer = false;
    EXPECT_FALSE(handler->OnBeforeBrowse(nullptr, nullptr, request("https://a.test/"), false, false));
    ASSERT_EQ(delegate.blocked.size(), 2u);
    EXPECT_EQ(delegate.blocked[0].url, L"https://a.test/");
}

// A blocked POST is decided in two steps. OnBeforeBrowse answers false and does not ask the
// delegate yet. The later OnBeforeResourceLoad for the same address and method has the body, and
// asks then.
TEST_F(ClientHandlerPolicyTest, BlockedPostIsDecidedWithItsBody)
{
    blockEverything();
    delegate.navigateBlockedAnswer = true;
    EXPECT_FALSE(handler->OnBeforeBrowse(nullptr, nullptr, request("https://a.test/form", "POST"), false, false));
    EXPECT_TRUE(delegate.blocked.empty());

    auto post = request("https://a.test/form", "POST", {{"Content-Type", "application/x-www-form-urlencoded"}});
    auto body = PostData::Create();
    auto text = PostDataElement::Create();
    // The three elements exercise different rules for the text the delegate gets: a short one is
    // taken whole, a long one is cut, and one with a zero byte ends there.
    text.get()->SetToBytes(7, "a=1&b=2");
    body->AddElement(text);
    std::string big(5000, 'x');
    auto large = PostDataElement::Create();
    large->SetToBytes(big.size(), big.data());
    body->AddElement(large);
    auto zero = PostDataElement::Create();
    // The size of 5 counts the zero byte in the middle, so the element really holds "cd" as well,
    // and its absence below comes from the handler.
    zero->SetToBytes(5, "ab\0cd");
    body->AddElement(zero);
    post->SetPostData(body);

    // Another URL or method leaves the pending navigation in place.
    EXPECT_EQ(handler->OnBeforeResourceLoad(nullptr, nullptr, request("https://a.test/form", "GET")), RV_CONTINUE);
    // The cancel comes from navigateBlockedAnswer, which is still true. The pending navigation is
    // used up by this call, whatever request follows.
    EXPECT_EQ(handler->OnBeforeResourceLoad(nullptr, nullptr, post), RV_CANCEL);
    ASSERT_EQ(delegate.blocked.size(), 1u);
    // The limit applies to each element and not to the sum: 7 bytes, then 1023 of the 5000, then
    // the 2 before the zero byte, 1032 in all.
    EXPECT_EQ(delegate.blocked[0].postData, "a=1&b=2" + std::string(1023, 'x') + "ab");
    EXPECT_EQ(delegate.blocked[0].contentType, "application/x-www-form-urlencoded");
    // Taken once.
    EXPECT_EQ(handler->OnBeforeResourceLoad(nullptr, nullptr, post), RV_CONTINUE);
}

// Both entries fit the first address, and the one added first is applied although the second is
// longer. Only the matching start is exchanged, so "long/page" is kept behind the new host. An
// address that fits no entry stays as it was.
TEST_F(ClientHandlerPolicyTest, ReplaceListFirstMatchWins)
{
    KovUtil::AddToReplaceUrl({L"http://old.test/", L"http://new.test/"});
    KovUtil::AddToReplaceUrl({L"http://old.test/long/", L"http://longer.test/"});
    auto r = request("http://old.test/long/page");
    handler->OnBeforeResourceLoad(nullptr, nullptr, r);
    EXPECT_EQ(r->GetURL(), QStringLiteral("http://new.test/long/page"));
    auto other = request("http://else.test/");
    handler->OnBeforeResourceLoad(nullptr, nullptr, other);
    EXPECT_EQ(other->GetURL(), QStringLiteral("http://else.test/"));
}

// With crypto on, a GET goes to the archive without a question, while a POST or PUT is first put
// to the delegate. The steps build on each other: the map entry, the header hook and the
// remembered failure stay in force for the requests after them.
TEST_F(ClientHandlerPolicyTest, HeaderHookThatAnswersTrueSkipsTheArchive)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("hook.zip");
    ASSERT_TRUE(vennic::testing::MakeZip(dir.path(), archive, "pw", {{"api", "{}"}}));
    // Ties the host to the archive and its password. Without this entry the requests below would
    // have no archive to be sent to.
    InsertResourceFileMap(L"hook.test", archive.toStdWString(), L"pw");
    KovUtil::SetEnableCrypto(true);

    auto get = request("http://hook.test/api");
    EXPECT_EQ(handler->OnBeforeResourceLoad(nullptr, nullptr, get), RV_CONTINUE);
    // The switch to the archive is made by changing the scheme of the request itself. Host and
    // path stay, and loading simply continues.
    EXPECT_EQ(get->GetURL(), QStringLiteral("hvzip://hook.test/api"));
    EXPECT_FALSE(delegate.events.contains("beforeResourceLoad"));

    // An answer of true keeps the edited headers and leaves the address on http, so the request
    // goes to the network with X-Sign.
    delegate.beforeResourceLoadAnswer = true;
    delegate.editHeaders = [](HeaderMap &headers) { headers.emplace("X-Sign", "1"); };
    auto post = request("http://hook.test/api", "POST");
    EXPECT_EQ(handler->OnBeforeResourceLoad(nullptr, nullptr, post), RV_CONTINUE);
    EXPECT_EQ(post->GetURL(), QStringLiteral("http://hook.test/api"));
    EXPECT_EQ(post->GetHeaderByName("X-Sign"), QStringLiteral("1"));

    // The hook still adds X-Sign for this request too. Its absence afterwards shows that the edits
    // are dropped when the answer is false, and the address turns to the archive as for a GET.
    delegate.beforeResourceLoadAnswer = false;
    auto unchanged = request("http://hook.test/api", "PUT");
    handler->OnBeforeResourceLoad(nullptr, nullptr, unchanged);
    EXPECT_EQ(unchanged->GetURL(), QStringLiteral("hvzip://hook.test/api"));
    EXPECT_TRUE(unchanged->GetHeaderByName("X-Sign").isEmpty());

    // An entry the archive handler could not read goes to the network from then on.
    ArchiveReadFailures::Remember(QUrl("http://hook.test/api"));
    // A new request is needed, because the address of the first GET has already been changed to
    // hvzip.
    auto failed = request("http://hook.test/api");
    handler->OnBeforeResourceLoad(nullptr, nullptr, failed);
    EXPECT_EQ(failed->GetURL(), QStringLiteral("http://hook.test/api"));

    KovUtil::SetEnableCrypto(false);
    // The earlier POST and PUT left their events behind. They are cleared so that the last check
    // speaks only for the request made with crypto off.
    delegate.events.clear();
    handler->OnBeforeResourceLoad(nullptr, nullptr, request("http://hook.test/api", "POST"));
    EXPECT_FALSE(delegate.events.contains("beforeResourceLoad"));
}

// The limit is inclusive: 20 * 1024 * 1024 = 20971520 bytes are allowed, and one byte more is
// refused. OnQuotaRequest returns true both times, since a refusal is also an answer given through
// the callback.
TEST_F(ClientHandlerPolicyTest, QuotaUpTo20MiB)
{
    for (const auto &c : {std::make_pair(int64_t(20971520), true), std::make_pair(int64_t(20971521), false)}) {
        // Starts as the opposite of the expected answer, so a callback that is never run fails the
        // test.
        bool answer = !c.second;
        EXPECT_TRUE(handler->OnQuotaRequest(nullptr, "http://a.test", c.first,
                                            std::make_shared<RequestCallback>([&](bool allow) { answer = allow; })));
        EXPECT_EQ(answer, c.second) << c.first;
    }
}

// True cancels the opening. Both tab dispositions are cancelled even though the last argument is
// true in each case, and the other three are left to go on.
TEST_F(ClientHandlerPolicyTest, NewTabsOpenNowhereOtherDispositionsGoOn)
{
    const struct {
        WindowOpenDisposition disposition;
        bool cancel;
    } cases[] = {{WOD_NEW_FOREGROUND_TAB, true}, {WOD_NEW_BACKGROUND_TAB, true}, {WOD_NEW_POPUP, false},
                 {WOD_NEW_WINDOW, false}, {WOD_CURRENT_TAB, false}};
    for (const auto &c : cases)
        EXPECT_EQ(handler->OnOpenURLFromTab(nullptr, nullptr, "http://a.test/", c.disposition, true), c.cancel);
}

// False from either method means that the handler gives no decision and no credentials of its own.
TEST_F(ClientHandlerPolicyTest, CertificateErrorsAndAuthenticationAreNeverAnswered)
{
    EXPECT_FALSE(handler->OnCertificateError(nullptr, -202, "https://a.test/"));
    EXPECT_FALSE(handler->GetAuthCredentials(nullptr, "https://a.test/", false, "a.test", 443, "realm", "basic"));
}

TEST_F(ClientHandlerPolicyTest, ExternalProtocolsOnlyOnAUserGesture)
{
    // Starts true so that the first call has to clear it. It is then false, so the second call has
    // to set it, and neither check can pass on an untouched value.
    bool allow = true;
    handler->OnProtocolExecution(nullptr, nullptr, request("mailto:a@b.test"), false, allow);
    EXPECT_FALSE(allow);
    handler->OnProtocolExecution(nullptr, nullptr, request("mailto:a@b.test"), true, allow);
    EXPECT_TRUE(allow);
}

// A self-signed certificate with the common name, made by openssl.
RefPtr<X509Certificate> certificate(const QString &commonName)
{
    // The directory and both files are removed on return. The certificate has been read into
    // memory by then, and the key is not needed.
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                              "/CN=" + commonName, "-keyout", dir.filePath("key.pem"), "-out",
                              dir.filePath("cert.pem")});
    // Waits at most 30 seconds. If openssl is missing or fails there is no file to read, and the
    // certificate is built from empty bytes.
    openssl.waitForFinished(30000);
    QFile file(dir.filePath("cert.pem"));
    file.open(QIODevice::ReadOnly);
    return X509Certificate::Create(QSslCertificate(file.readAll()));
}

// The handler remembers one choice by host and subject name. The delegate answers with an index
// into the offered list, or -1 for none, and certificateQuestions tells a remembered choice from a
// new question.
TEST_F(ClientHandlerPolicyTest, RememberedCertificateOnlyForTheSameHost)
{
    const X509CertificateList offered = {certificate("Alice"), certificate("Bob")};
    ASSERT_EQ(offered[0]->GetSubjectDisplayName(), QStringLiteral("Alice"));
    RefPtr<X509Certificate> selected;
    // Makes a new callback for each request. All of them write to the same selected, so it is
    // reset or preset where an old value could hide a callback that was not run.
    auto select = [&] {
        return std::make_shared<SelectClientCertificateCallback>([&](RefPtr<X509Certificate> c) { selected = c; });
    };

    delegate.certificateAnswer = 0;
    EXPECT_TRUE(handler->OnSelectClientCertificate(nullptr, false, "bank.test", 443, offered, select()));
    EXPECT_EQ(selected, offered[0]);
    EXPECT_EQ(delegate.certificateQuestions, 1);

    // Same host, a certificate with the same subject name offered: chosen silently.
    selected.reset();
    EXPECT_TRUE(handler->OnSelectClientCertificate(nullptr, false, "bank.test", 443, offered, select()));
    EXPECT_EQ(selected, offered[0]);
    EXPECT_EQ(delegate.certificateQuestions, 1);

    // A list without a certificate of that name is asked about.
    delegate.certificateAnswer = 0;
    EXPECT_TRUE(handler->OnSelectClientCertificate(nullptr, false, "bank.test", 443, {offered[1]}, select()));
    EXPECT_EQ(delegate.certificateQuestions, 2);
    EXPECT_EQ(selected, offered[1]);
    // If the delegate were asked, index 0 would give Alice. Getting Bob without another question
    // therefore proves the memory.
    delegate.certificateAnswer = 0;
    EXPECT_TRUE(handler->OnSelectClientCertificate(nullptr, false, "bank.test", 443, offered, select()));
    EXPECT_EQ(selected, offered[1]);  // now Bob is remembered
    EXPECT_EQ(delegate.certificateQuestions, 2);

    // Another host is asked.
    delegate.certificateAnswer = -1;
    // Preset to a certificate, so that finding it empty shows the callback was run with none.
    selected = offered[1];
    EXPECT_TRUE(handler->OnSelectClientCertificate(nullptr, false, "other.test", 443, offered, select()));
    EXPECT_FALSE(selected);
    EXPECT_EQ(delegate.certificateQuestions, 3);

    // After an answer of -1 the next request asks again, even for the first host.
    EXPECT_TRUE(handler->OnSelectClientCertificate(nullptr, false, "bank.test", 443, offered, select()));
    EXPECT_EQ(delegate.certificateQuestions, 4);
}

// Only the first address is kept from the delegate. The new tab page's data address begins in the
// same way, while a data address of plain text is reported like a web address.
TEST_F(ClientHandlerPolicyTest, AddressesOfBuiltInDataPagesAreHidden)
{
    handler->NotifyAddress(nullptr, "data:text/html;base64,PCFkb2N0eXBl");
    handler->NotifyAddress(nullptr, "data:text/plain;base64,aGVsbG8=");
    handler->NotifyAddress(nullptr, "http://a.test/");
    EXPECT_EQ(delegate.addresses, QStringList({"data:text/plain;base64,aGVsbG8=", "http://a.test/"}));
}

// The marked request meets all the conditions of CryptoReplaceResponseFilter::Applies. The second
// has neither the header nor the resource type, and the third check repeats the marked request on
// a handler without a delegate.
TEST_F(ClientHandlerPolicyTest, ResponseFilterNeedsADelegateAndAMarkedRequest)
{
    KovUtil::SetEnableCrypto(true);
    auto marked = request("http://a.test/api", "POST", {{"usesecbody", "1"}});
    marked->SetResourceType(RT_XHR);
    EXPECT_TRUE(handler->GetResourceResponseFilter(nullptr, nullptr, marked, Response::Create()));
    EXPECT_FALSE(handler->GetResourceResponseFilter(nullptr, nullptr, request("http://a.test/api", "POST"),
                                                    Response::Create()));
    auto detached = std::make_shared<ClientHandler>(&delegate);
    detached->DetachDelegate();
    EXPECT_FALSE(detached->GetResourceResponseFilter(nullptr, nullptr, marked, Response::Create()));
}

}  // namespace
