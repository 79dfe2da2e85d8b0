// Which documents an archive host's origin may show: what the application trusts whole shows
// anything; elsewhere only files in which no script runs go on from the network.
#include "vennic/relay/archive_origin_rule.h"

#include "vennic/archive/resource_file_map.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QJsonArray headers(const char *type, const char *disposition = nullptr)
{
    QJsonArray out{QJsonObject{{"name", "content-type"}, {"value", type}}};
    if (disposition)
        out.append(QJsonObject{{"name", "Content-Disposition"}, {"value", disposition}});
    return out;
}

TEST(ArchiveOriginRuleTest, OnlyAnswersInWhichNoScriptRunsGoOn)
{
    const struct {
        const char *type;
        const char *disposition;
        bool goesOn;
    } cases[] = {
        {"text/html; charset=utf-8", nullptr, false},
        {"TEXT/HTML", nullptr, false},
        {"application/xhtml+xml", nullptr, false},
        {"image/svg+xml", nullptr, false},
        {"text/xml", nullptr, false},
        {"multipart/x-mixed-replace; boundary=x", nullptr, false},
        {"", nullptr, false},  // sniffed
        {"unknown/unknown", nullptr, false},
        {"text/html", "attachment; filename=\"a.html\"", true},
        {"text/html", "Attachment", true},
        {"text/html", "inline", false},
        {"application/zip", nullptr, true},
        {"application/octet-stream", nullptr, true},
        {"application/pdf", nullptr, true},
        {"image/png", nullptr, true},
        {"text/plain", nullptr, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + (c.disposition ? c.disposition : "-"));
        EXPECT_EQ(vennic::AnswerRunsNoScript(headers(c.type, c.disposition)), c.goesOn);
    }
    EXPECT_FALSE(vennic::AnswerRunsNoScript(QJsonArray()));
}

TEST(ArchiveOriginRuleTest, TheRuleHoldsOnArchiveHostsTheApplicationDoesNotTrustWhole)
{
    vennic::InsertResourceFileMap(L"rule.test", L"/nonexistent/rule.zip", L"pw");
    vennic::SetWholeOriginTrust([](const QUrl &url) { return url.scheme() == "https" && url.port(443) == 443; });
    vennic::SetArchiveInterceptionEnabled(true);
    EXPECT_TRUE(vennic::ShowsOnlyClientDocuments(QUrl("http://rule.test/x.html")));
    EXPECT_TRUE(vennic::ShowsOnlyClientDocuments(QUrl("https://rule.test:8443/x.html")));
    EXPECT_FALSE(vennic::ShowsOnlyClientDocuments(QUrl("https://rule.test/x.html")));
    EXPECT_FALSE(vennic::ShowsOnlyClientDocuments(QUrl("http://elsewhere.test/x.html")));
    EXPECT_FALSE(vennic::ShowsOnlyClientDocuments(QUrl("hvzip://rule.test/x.html")));

    // Document answers pause on every origin of the host but the one trusted whole.
    QStringList patterns;
    for (const QJsonValue &pattern : vennic::DocumentAnswerPatterns()) {
        EXPECT_EQ(pattern.toObject().value("requestStage").toString(), "Response");
        EXPECT_EQ(pattern.toObject().value("resourceType").toString(), "Document");
        patterns << pattern.toObject().value("urlPattern").toString();
    }
    EXPECT_TRUE(patterns.contains("http://rule.test/*"));
    EXPECT_TRUE(patterns.contains("https://rule.test:????/*"));
    EXPECT_FALSE(patterns.contains("https://rule.test/*"));

    // Under the archive schemes archive pages have an origin of their own.
    vennic::SetArchiveInterceptionEnabled(false);
    EXPECT_FALSE(vennic::ShowsOnlyClientDocuments(QUrl("http://rule.test/x.html")));
    EXPECT_TRUE(vennic::DocumentAnswerPatterns().isEmpty());
    vennic::SetArchiveInterceptionEnabled(true);
    vennic::SetWholeOriginTrust(nullptr);
}

}  // namespace
