/*
 * Checks which window a popup gets, the scripts built for the error page, and how the client's own
 * page addresses are built and recognised. The RoutingRules tests compare plain return values. The
 * BuiltInPages tests work on state shared by the whole process: SetBuiltInPageHost changes the
 * global page addresses, and no test puts an earlier host back. Each of them therefore sets its
 * own host first, and a new one must do the same.
 */
#include "apps/ebank/ebank_ui/context/builtinpages.h"
#include "apps/ebank/ebank_ui/context/routingrules.h"

#include <gtest/gtest.h>

using ebank_ui::PopupWindow;

TEST(RoutingRules, PopupWindowByDisposition)
{
    struct Case {
        int disposition;
        bool browserExists;
        PopupWindow expected;
    };
    // For 5 and 6 the browser flag makes no difference; for 3 it decides between a new and the
    // existing window. 4 and 7, on either side of the pair, show that only those two values open a
    // dialog.
    const Case cases[] = {
        {5, false, PopupWindow::NewDialog},       {5, true, PopupWindow::NewDialog},
        {6, false, PopupWindow::NewDialog},       {6, true, PopupWindow::NewDialog},
        {3, false, PopupWindow::NewBrowser},      {3, true, PopupWindow::ExistingBrowser},
        {4, false, PopupWindow::NewBrowser},      {0, true, PopupWindow::ExistingBrowser},
        {7, false, PopupWindow::NewBrowser},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::ChoosePopupWindow(c.disposition, c.browserExists), c.expected)
            << "disposition " << c.disposition << " browser window " << c.browserExists;
}

TEST(RoutingRules, ErrorCodeScript)
{
    EXPECT_EQ(ebank_ui::ErrorCodeScript("-105"), L"vue.setErrorCode(-105)");
    // The code is inserted without quotes, so an empty one leaves a call with no argument.
    EXPECT_EQ(ebank_ui::ErrorCodeScript(""), L"vue.setErrorCode()");
}

// A failed address may hold anything a page put into it: it stays one string literal.
TEST(RoutingRules, FailedAddressScriptKeepsTheAddressOneString)
{
    const std::wstring call = L"if (window.vue && typeof vue.setFailedUrl === 'function') vue.setFailedUrl(";
    EXPECT_EQ(ebank_ui::FailedAddressScript(QStringLiteral("http://a.test/x?q=1")), call + L"\"http://a.test/x?q=1\")");
    // The quote in this address would end the literal early and the last backslash would swallow
    // the closing quote. Both come out escaped, so alert(1) stays text.
    EXPECT_EQ(ebank_ui::FailedAddressScript(QStringLiteral("http://a.test/\");alert(1);//\\")),
              call + L"\"http://a.test/\\\");alert(1);//\\\\\")");
    // A null QString still gives an empty string literal, not the word null.
    EXPECT_EQ(ebank_ui::FailedAddressScript(QString()), call + L"\"\")");
}

TEST(BuiltInPages, AddressesOnTheContentHost)
{
    ebank_ui::SetBuiltInPageHost(QStringLiteral("cdn.example.test"));
    EXPECT_EQ(g_errorPageUrl, L"http://cdn.example.test/halvor/dist/errorPage.html");
    EXPECT_EQ(g_downloadPageUrl, L"http://cdn.example.test/halvor/dist/download.html");
}

TEST(BuiltInPages, OwnPagesAreKnownByHostAndFolder)
{
    ebank_ui::SetBuiltInPageHost(QStringLiteral("cdn.example.test"));
    struct Case {
        const wchar_t *url;
        bool expected;
    };
    // Either scheme is accepted, but another port is not. The host must match whole:
    // cdn.example.test.evil.test merely begins with it.
    const Case cases[] = {
        {L"https://cdn.example.test/halvor/dist/settings.html", true},
        {L"http://cdn.example.test/halvor/dist/fixAll.html?x=1#y", true},
        {L"http://cdn.example.test:8080/halvor/dist/settings.html", false},
        {L"http://cdn.example.test/halvor/settings.html", false},
        {L"http://cdn.example.test.evil.test/halvor/dist/settings.html", false},
        {L"http://evil.test/halvor/dist/settings.html", false},
        {L"file:///halvor/dist/settings.html", false},
        {L"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::IsBuiltInPageUrl(c.url), c.expected) << QString::fromWCharArray(c.url).toStdString();
}

TEST(BuiltInPages, DownloadPageIsKnownByItsAddressOnly)
{
    ebank_ui::SetBuiltInPageHost(QStringLiteral("cdn.example.test"));
    struct Case {
        const wchar_t *url;
        bool expected;
    };
    // Stricter than the own-page check, as https is refused here. Query and fragment don't count,
    // nor do the host's letter case and port 80, http's default. The address inside another one's
    // query or path is no match.
    const Case cases[] = {
        {L"http://cdn.example.test/halvor/dist/download.html", true},
        {L"http://cdn.example.test/halvor/dist/download.html#/list", true},
        {L"http://cdn.example.test/halvor/dist/download.html?t=1", true},
        {L"http://CDN.example.test:80/halvor/dist/download.html", true},
        {L"https://cdn.example.test/halvor/dist/download.html", false},
        {L"http://cdn.example.test:8080/halvor/dist/download.html", false},
        {L"http://evil.test/?u=http://cdn.example.test/halvor/dist/download.html", false},
        {L"http://evil.test/http://cdn.example.test/halvor/dist/download.html", false},
        {L"http://cdn.example.test.evil.test/halvor/dist/download.html", false},
        {L"http://cdn.example.test/halvor/dist/download.html/x", false},
        {L"http://cdn.example.test/halvor/dist/errorPage.html", false},
        {L"", false},
        {L"about:blank", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ebank_ui::IsDownloadPageUrl(c.url), c.expected) << QString::fromWCharArray(c.url).toStdString();
}

TEST(BuiltInPages, NoHostMeansNoPage)
{
    ebank_ui::SetBuiltInPageHost(QString());
    EXPECT_TRUE(g_downloadPageUrl.empty());
    // This is the address that joining an empty host would give; it must not pass for the download
    // page.
    EXPECT_FALSE(ebank_ui::IsDownloadPageUrl(L"http:///halvor/dist/download.html"));
}
