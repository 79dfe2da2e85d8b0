// Which main-frame document a page command comes from and whether the client served it, however
// the page's documents, its commands and the relay's reports interleave: the standing comes
// only from the relay's report of that very document, never from the order the two ways arrive.
#include "vennic/relay/main_frame_documents.h"

#include "vennic/archive/resource_file_map.h"
#include "vennic/relay/archive_origin_trust.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using vennic::MainFrameDocuments;
using Standing = MainFrameDocuments::Standing;

const char kArchivePage[] = "http://documents.test/page.html";
const char kOtherPage[] = "http://documents.test/other.html";
const char kSite[] = "https://elsewhere.test/";

class MainFrameDocumentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vennic::InsertResourceFileMap(L"documents.test", L"/nonexistent/documents.zip", L"pw");
        vennic::SetArchiveInterceptionEnabled(true);
    }

    // Plays events ("c <url>": the page creates a document; "s <url>" / "n <url>": the relay
    // reports a commit it served from an archive / did not; "stop": the relay stops) and
    // answers the standing of the document of each "c", in order.
    static std::vector<Standing> play(const QStringList &events)
    {
        MainFrameDocuments documents;
        std::vector<MainFrameDocuments::Serial> created;
        for (const QString &event : events) {
            const QString url = event.section(QLatin1Char(' '), 1);
            if (event.startsWith(QLatin1String("c "))) {
                documents.Created(QUrl(url));
                created.push_back(documents.Newest());
            } else if (event.startsWith(QLatin1String("s ")) || event.startsWith(QLatin1String("n "))) {
                documents.Committed(QUrl(url), event.at(0) == QLatin1Char('s'));
            } else if (event == QLatin1String("stop")) {
                documents.StopWaiting();
            } else {
                ADD_FAILURE() << event.toStdString();
            }
        }
        std::vector<Standing> out;
        for (MainFrameDocuments::Serial serial : created)
            out.push_back(documents.StandingOf(serial));
        return out;
    }
};

TEST_F(MainFrameDocumentsTest, TheRelaysReportOfTheVeryDocumentSettlesIt)
{
    const QString page = QString::fromLatin1(kArchivePage);
    const QString other = QString::fromLatin1(kOtherPage);
    const struct {
        const char *what;
        QStringList events;
        std::vector<Standing> standings;
    } cases[] = {
        {"the report after the document", {"c " + page, "s " + page}, {Standing::Served}},
        {"the report before the document", {"s " + page, "c " + page}, {Standing::Served}},
        {"no report yet", {"c " + page}, {Standing::Waiting}},
        {"a document the relay did not serve", {"c " + page, "n " + page}, {Standing::NotServed}},
        {"its fragment is no other document", {"c " + page + "#/home", "s " + page}, {Standing::Served}},
        {"a reload: each document its own report",
         {"c " + page, "c " + page, "s " + page, "n " + page},
         {Standing::Served, Standing::NotServed}},
        {"reports ahead of both documents", {"s " + page, "n " + page, "c " + page, "c " + page},
         {Standing::Served, Standing::NotServed}},
        {"a report of another address settles nothing", {"c " + page, "s " + other}, {Standing::Waiting}},
        {"a document overtaken by a later one's report",
         {"c " + page, "c " + other, "s " + other},
         {Standing::NotServed, Standing::Served}},
        {"a relay that stops", {"c " + page, "stop", "s " + page, "c " + page},
         {Standing::NotServed, Standing::NotServed}},
        {"another site's document settles at once", {"c " + QString::fromLatin1(kSite)}, {Standing::NotServed}},
        {"an archive-scheme document is the client's", {"c hvzip://documents.test/page.html"}, {Standing::Served}},
        {"a blank document", {"c about:blank", "s " + page}, {Standing::NotServed}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(play(c.events), c.standings);
    }
}

TEST_F(MainFrameDocumentsTest, ADocumentGivenUpOnIsNotTheClients)
{
    MainFrameDocuments documents;
    documents.Created(QUrl(kArchivePage));
    const MainFrameDocuments::Serial first = documents.Newest();
    documents.GiveUp(first);
    documents.Committed(QUrl(kArchivePage), true);
    EXPECT_EQ(documents.StandingOf(first), Standing::NotServed);
    EXPECT_EQ(documents.UrlOf(first), QUrl(kArchivePage));
    // A document long gone, or none at all, is nobody's.
    EXPECT_EQ(documents.StandingOf(0), Standing::NotServed);
    EXPECT_EQ(documents.StandingOf(first + 100), Standing::NotServed);
}

}  // namespace
