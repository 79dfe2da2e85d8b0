// Which requests the relay pauses: the patterns handed to the engine and the client's own
// reading of them must agree, and name only what the archives can answer.
#include "vennic/relay/archive_fetch_patterns.h"

#include <QJsonObject>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The engine's pattern language: '*' any run, '?' one character, '\' takes the next literally.
bool matches(const QString &pattern, int p, const QString &text, int t)
{
    if (p == pattern.size())
        return t == text.size();
    const QChar c = pattern[p];
    if (c == QLatin1Char('*')) {
        for (int skip = t; skip <= text.size(); ++skip) {
            if (matches(pattern, p + 1, text, skip))
                return true;
        }
        return false;
    }
    if (t == text.size())
        return false;
    if (c == QLatin1Char('?'))
        return matches(pattern, p + 1, text, t + 1);
    if (c == QLatin1Char('\\') && p + 1 < pattern.size())
        return pattern[p + 1] == text[t] && matches(pattern, p + 2, text, t + 1);
    return c == text[t] && matches(pattern, p + 1, text, t + 1);
}

bool enginePauses(const vennic::ArchiveFetchPatterns &patterns, const QString &url)
{
    for (const QJsonValue &pattern : patterns.patterns()) {
        if (matches(pattern.toObject().value(QStringLiteral("urlPattern")).toString(), 0, url, 0))
            return true;
    }
    return false;
}

TEST(ArchiveFetchPatterns, OnlyWhatTheArchivesHoldPauses)
{
    const vennic::ArchiveFetchPatterns patterns(
        {{QStringLiteral("app.test"),
          {QStringLiteral("css/"), QStringLiteral("index.html"), QStringLiteral("a*b.js")}}});
    const struct {
        const char *url;
        bool pauses;
    } cases[] = {
        {"http://app.test/index.html", true},
        {"https://app.test:8443/index.html?v=1", true},
        {"http://app.test/css/site.css", true},
        {"https://app.test/css/", true},
        {"http://app.test/a*b.js", true},
        {"http://app.test/_hv_assets/logo.png", true},
        {"http://app.test/media/client_background.mp4", true},
        {"http://app.test/index.html5", false},
        {"http://app.test/index.html/more", false},
        {"http://app.test/aXYb.js", false},  // a wildcard in a name is its own letter
        {"http://app.test/CSS/site.css", false},  // another spelling: the archive scheme takes it
        {"http://app.test/api/data", false},
        {"http://app.test:8080/api/css/x", false},  // a port never reaches across the path
        {"http://app.test:8080/api/index.html", false},
        {"http://other.test/index.html", false},
        {"http://other.test/?next=http://app.test/index.html", false},
        {"hvzip://app.test/index.html", false},  // the archive scheme answers that itself
    };
    for (const auto &c : cases) {
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(enginePauses(patterns, url), c.pauses) << c.url;
        // The client sends to the archive scheme what the engine would not pause.
        if (!url.startsWith(QLatin1String("hvzip")))
            EXPECT_EQ(patterns.covers(QUrl(url)), c.pauses) << c.url;
    }
}

TEST(ArchiveFetchPatterns, AHostWithoutArchiveEntriesPausesNothing)
{
    const vennic::ArchiveFetchPatterns none;
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.patterns().isEmpty());
    EXPECT_FALSE(none.covers(QUrl(QStringLiteral("http://app.test/index.html"))));
}

}  // namespace
