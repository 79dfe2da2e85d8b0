// Whether a page shows a document the client answered from an archive, through the events the
// engine reports in order: what a page does to its own address never makes it the archive's.
#include "vennic/relay/archive_served_documents.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Events, one letter and an address each: "n" a main-frame navigation asks for it, "a" the
// client answers a document request for it from an archive, "u" the main frame's address
// becomes it, "f" a load fails, "e" the engine's error page is found for that load.
bool showsArchive(const QStringList &events)
{
    vennic::ArchiveServedDocuments record;
    int failedLoad = -1;
    for (const QString &event : events) {
        const QUrl url(event.mid(2));
        switch (event.at(0).toLatin1()) {
        case 'n': record.NavigationRequested(url); break;
        case 'a': record.DocumentAnswered(url); break;
        case 'u': record.AddressChanged(url); break;
        case 'f': failedLoad = record.Generation(); break;
        case 'e': record.ErrorPageShown(failedLoad); break;
        default: ADD_FAILURE() << event.toStdString();
        }
    }
    return record.ShowsArchiveDocument();
}

TEST(ArchiveServedDocuments, OnlyACommittedAnswerMakesTheArchivesDocument)
{
    const QString page = "http://cdn.test/halvor/dist/settings.html";
    const QString net = "http://cdn.test/news.html";
    const QString fromArchive[] = {"n " + page, "a " + page, "u " + page};
    const QString fromNetwork[] = {"n " + net, "u " + net};
    const struct {
        const char *what;
        QStringList events;
        bool archive;
    } cases[] = {
        {"an answered page", {fromArchive[0], fromArchive[1], fromArchive[2]}, true},
        {"its fragment and its own address changes", {fromArchive[0], fromArchive[1], fromArchive[2],
                                                       "u " + page + "#/general", "u http://cdn.test/x"}, true},
        {"an answer under the archive scheme", {"n " + page, "u hvzip://cdn.test/halvor/dist/settings.html"}, true},
        {"then a network page", {fromArchive[0], fromArchive[1], fromArchive[2], "n " + net, "u " + net}, false},
        {"then a redirect to the network", {fromArchive[0], fromArchive[1], fromArchive[2], "n " + page + "?r",
                                            "n " + net, "u " + net}, false},
        {"then another origin, unseen", {fromArchive[0], fromArchive[1], fromArchive[2], "u data:text/html,x"}, false},
        {"a page the network answered", {fromNetwork[0], fromNetwork[1]}, false},
        {"the network's page that moves to an archive address",
         {fromNetwork[0], fromNetwork[1], "u " + page}, false},
        {"that moves there while the archive page loads",
         {fromNetwork[0], fromNetwork[1], "n " + page, "a " + page, "u " + page}, false},
        {"that moves there after a stopped load",
         {fromNetwork[0], fromNetwork[1], "n " + page, "a " + page, "u " + net + "#x", "u " + page}, false},
        {"an answer for another address", {"n " + page, "a " + page + "?other", "u " + page}, false},
        {"an answer before the navigation asked", {"a " + page, "n " + page, "u " + page}, false},
        {"after the engine's error page for the origin", {"n " + net, "u " + net, "f", "e", "n " + page, "a " + page,
                                                           "u " + page}, true},
        {"after an error page that a navigation replaced", {"n " + net, "u " + net, "f", "n " + net + "?b", "e",
                                                            "n " + page, "a " + page, "u " + page}, false},
        {"reloaded, the archive answering", {fromArchive[0], fromArchive[1], fromArchive[2], "n " + page,
                                             "a " + page}, true},
        {"reloaded, the network answering", {fromArchive[0], fromArchive[1], fromArchive[2], "n " + page}, false},
        {"reloaded under the archive scheme", {"n " + page, "u hvzip://cdn.test/halvor/dist/settings.html",
                                               "n " + page}, true},
        {"a network page reloading at an archive address", {fromNetwork[0], fromNetwork[1], "u " + page,
                                                             "n " + page, "a " + page}, false},
        {"from another origin", {"n https://bank.test/", "u https://bank.test/", "n " + page, "a " + page,
                                 "u " + page}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(showsArchive(c.events), c.archive) << c.what;
}

}  // namespace
