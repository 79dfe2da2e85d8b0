// Which origins show only the client's documents, whatever the address spells, and which
// document answers pause for the relay to decide on.
#include "vennic/relay/archive_origin_trust.h"

#include "vennic/archive/resource_file_map.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(ArchiveOriginTrustTest, TheRuleHoldsOnArchiveHostsTheApplicationDoesNotTrustWhole)
{
    vennic::InsertResourceFileMap(L"rule.test", L"/nonexistent/rule.zip", L"pw");
    vennic::SetWholeOriginTrust(
        [](const QUrl &url) { return url.scheme() == "https" && url.host() == "rule.test" && url.port(443) == 443; });
    vennic::SetArchiveInterceptionEnabled(true);
    const struct {
        const char *url;
        bool guarded;
    } cases[] = {
        {"http://rule.test/x.html", true},
        {"http://u:p@RULE.test/x.html", true},
        {"http://rule.test.:80/x.html", true},
        {"http://rule.test:8080/", true},
        {"https://rule.test:8443/x.html", true},
        {"https://rule.test./x.html", true},
        {"https://rule.test/x.html", false},  // trusted whole
        {"https://u@rule.test/x.html", false},
        {"http://elsewhere.test/x.html", false},
        {"http://rule.test.elsewhere.test/", false},
        {"hvzip://rule.test/x.html", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(vennic::ShowsOnlyClientDocuments(QUrl(c.url)), c.guarded) << c.url;

    // Document answers pause on every guarded address of the host, in the engine's own match:
    // "*" is any run of characters.
    QStringList patterns;
    for (const QJsonValue &pattern : vennic::DocumentAnswerPatterns()) {
        EXPECT_EQ(pattern.toObject().value("requestStage").toString(), "Response");
        EXPECT_EQ(pattern.toObject().value("resourceType").toString(), "Document");
        patterns << pattern.toObject().value("urlPattern").toString();
    }
    const auto pauses = [&patterns](const QString &url) {
        for (const QString &pattern : patterns) {
            const QString expression = QRegularExpression::escape(pattern).replace(QLatin1String("\\*"), QLatin1String(".*"));
            if (QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(url).hasMatch())
                return true;
        }
        return false;
    };
    for (const auto &c : cases) {
        // The engine hands the relay the address in its canonical form.
        const QString canonical = QUrl(c.url).toString(QUrl::FullyEncoded);
        if (c.guarded)
            EXPECT_TRUE(pauses(canonical)) << canonical.toStdString();
    }
    EXPECT_FALSE(pauses("https://rule.test/x.html"));

    // Under the archive schemes archive pages have an origin of their own.
    vennic::SetArchiveInterceptionEnabled(false);
    EXPECT_FALSE(vennic::ShowsOnlyClientDocuments(QUrl("http://rule.test/x.html")));
    EXPECT_TRUE(vennic::DocumentAnswerPatterns().isEmpty());
    vennic::SetArchiveInterceptionEnabled(true);
    vennic::SetWholeOriginTrust(nullptr);
}

}  // namespace
