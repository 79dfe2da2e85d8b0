// The Referer a held page navigation is issued again with: the one the engine would have sent.
#include "vennic/relay/held_navigation.h"

#include <gtest/gtest.h>

using vennic::HeldNavigationReferrer;

TEST(HeldNavigationTest, CarriesTheRefererTheEngineWouldHaveSent)
{
    struct Case {
        const char *name;
        const char *from;
        const char *target;
        const char *referer;  // empty: none
    };
    // In the first row the fragment #part is dropped and the query ?x=1 stays. In the second, port
    // 80 written out equals http's default, so the origins match, while 8080 and 8081 in the
    // fourth do not.
    const Case cases[] = {
        {"same origin: the whole address", "http://bank.test:8080/a/page.html?x=1#part",
         "http://bank.test:8080/b.html", "http://bank.test:8080/a/page.html?x=1"},
        {"the scheme's own port", "http://bank.test/a.html", "http://bank.test:80/b.html", "http://bank.test/a.html"},
        {"another origin: only the origin", "https://bank.test/a/page.html?secret=1", "https://other.test/b.html",
         "https://bank.test/"},
        {"another port is another origin", "http://bank.test:8080/a.html", "http://bank.test:8081/b.html",
         "http://bank.test:8080/"},
        {"https to http: none", "https://bank.test/a.html", "http://bank.test/b.html", ""},
        {"no user info", "http://user:pw@bank.test/a.html", "http://bank.test/b.html", "http://bank.test/a.html"},
        {"an archive page under the archive scheme: its network address", "hvzip://bank.test/a.html",
         "http://bank.test/b.html", "http://bank.test/a.html"},
        {"a load the client started: none", "", "http://bank.test/b.html", ""},
        {"from an empty page: none", "about:blank", "http://bank.test/b.html", ""},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message; EXPECT_EQ does not end the test, so the rows after a
        // failing one still run.
        SCOPED_TRACE(c.name);
        // The target goes in first and the starting address second, the reverse of their order in
        // Case. The result becomes a std::string so that the text is compared, not pointers.
        EXPECT_EQ(HeldNavigationReferrer(QUrl(QString::fromLatin1(c.target)), QUrl(QString::fromLatin1(c.from)))
                      .toStdString(),
                  c.referer);
    }
}
