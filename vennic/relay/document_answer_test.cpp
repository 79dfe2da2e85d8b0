// What becomes of the network's document answers on a guarded origin: only a redirect with an
// address the client can write goes on; everything else is refused, files fetched again as
// downloads. Nothing the answer says of itself makes it a page that shows.
#include "vennic/relay/document_answer.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using vennic::DocumentAnswer;
using Kind = DocumentAnswer::Kind;

// Builds the [{name, value}] array the functions take. Order and repeated names survive, which the
// rows with two Locations or two types need, and so does the case of each name.
QJsonArray headers(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QJsonArray out;
    for (const auto &header : list)
        out.append(QJsonObject{{"name", header.first}, {"value", header.second}});
    return out;
}

// Runs each row through DecideDocumentAnswer with the same requested address, so rows differ only
// in status and headers. A change to the accepted statuses, the target checks or the file types
// should show up here as a changed kind.
TEST(DocumentAnswerTest, OnlyARedirectTheClientCanWriteGoesOn)
{
    // The path has a directory so that a relative Location has something to climb out of:
    // ../other?x=1 leaves /dir/ and lands at /other?x=1, while /a replaces the whole path.
    const QUrl asked("http://content.test/dir/page");
    const struct {
        const char *what;
        // The rows for 300, 304, 305, 399 and 0 carry the same /a that redirects under 303, 307
        // and 308, so only the status can be what refuses them. Accepting the whole 3xx range
        // would break four of them.
        int status;
        // The svg and xhtml rows have a major type that counts as a file, image and application,
        // and are refused only through their xml ending. In the rows with a list of types or an
        // odd type the major part is still text, so neither becomes a download.
        QJsonArray headers;
        // The redirect rows with an unusable Location have an html type or none, hence Refuse.
        // With a type such as application/zip the same rows would give Download.
        Kind kind;
        // Null where no redirect is expected; the loop then compares the kind alone and leaves the
        // answer's location unchecked.
        const char *location;
    } cases[] = {
        {"302 to another site", 302, headers({{"Location", "https://bank.test/login"}}), Kind::Redirect,
         "https://bank.test/login"},
        {"301, relative", 301, headers({{"location", "../other?x=1"}}), Kind::Redirect, "http://content.test/other?x=1"},
        {"303", 303, headers({{"Location", "/a"}}), Kind::Redirect, "http://content.test/a"},
        {"307", 307, headers({{"Location", "/a"}}), Kind::Redirect, "http://content.test/a"},
        {"308", 308, headers({{"Location", "/a"}}), Kind::Redirect, "http://content.test/a"},
        {"300", 300, headers({{"Location", "/a"}, {"Content-Type", "text/html"}}), Kind::Refuse, nullptr},
        {"301 with an empty Location", 301, headers({{"Location", ""}, {"Content-Type", "text/html"}}), Kind::Refuse,
         nullptr},
        {"302 without Location", 302, headers({{"Content-Type", "text/html"}}), Kind::Refuse, nullptr},
        {"302 with two Locations", 302, headers({{"Location", "/a"}, {"Location", "/b"}}), Kind::Refuse, nullptr},
        {"302 to another scheme", 302, headers({{"Location", "javascript:alert(1)"}}), Kind::Refuse, nullptr},
        {"302 to data:", 302, headers({{"Location", "data:text/html,x"}}), Kind::Refuse, nullptr},
        {"302 to an address without host", 302, headers({{"Location", "http:///x"}}), Kind::Refuse, nullptr},
        {"302 to what does not parse", 302, headers({{"Location", "http://[::1/"}}), Kind::Refuse, nullptr},
        {"304", 304, headers({{"Location", "/a"}}), Kind::Refuse, nullptr},
        {"305", 305, headers({{"Location", "/a"}}), Kind::Refuse, nullptr},
        {"399", 399, headers({{"Location", "/a"}}), Kind::Refuse, nullptr},
        {"000", 0, headers({{"Location", "/a"}}), Kind::Refuse, nullptr},
        {"200 html", 200, headers({{"Content-Type", "text/html"}}), Kind::Refuse, nullptr},
        {"200 without a type", 200, headers({}), Kind::Refuse, nullptr},
        {"200 plain text", 200, headers({{"Content-Type", "text/plain"}}), Kind::Refuse, nullptr},
        {"two types", 200, headers({{"Content-Type", "text/plain"}, {"Content-Type", "text/html"}}), Kind::Refuse,
         nullptr},
        {"a list of types", 200, headers({{"Content-Type", "text/plain, text/html"}}), Kind::Refuse, nullptr},
        {"an odd type", 200, headers({{"Content-Type", "text/html(x)"}}), Kind::Refuse, nullptr},
        {"xsl", 200, headers({{"Content-Type", "text/xsl"}}), Kind::Refuse, nullptr},
        {"svg", 200, headers({{"Content-Type", "image/svg+xml"}}), Kind::Refuse, nullptr},
        {"xhtml", 200, headers({{"Content-Type", "application/xhtml+xml"}}), Kind::Refuse, nullptr},
        {"an attachment", 200, headers({{"Content-Type", "text/html"}, {"Content-Disposition", "attachment; filename=a.html"}}),
         Kind::Download, nullptr},
        {"an attachment without a semicolon", 200,
         headers({{"Content-Type", "text/html"}, {"Content-Disposition", "attachment filename=a.txt"}}), Kind::Download,
         nullptr},
        {"an inline disposition", 200, headers({{"Content-Type", "text/html"}, {"Content-Disposition", "inline"}}),
         Kind::Refuse, nullptr},
        {"a package", 200, headers({{"Content-Type", "application/octet-stream"}}), Kind::Download, nullptr},
        {"a zip", 200, headers({{"Content-Type", "application/zip; charset=binary"}}), Kind::Download, nullptr},
        {"an image", 200, headers({{"Content-Type", "image/png"}}), Kind::Download, nullptr},
        {"a 404 page", 404, headers({{"Content-Type", "text/html"}}), Kind::Refuse, nullptr},
    };
    for (const auto &c : cases) {
        // All rows share the same expectations, so this label is what tells a failing row from the
        // others.
        SCOPED_TRACE(c.what);
        const DocumentAnswer answer = vennic::DecideDocumentAnswer(asked, c.status, c.headers);
        EXPECT_EQ(answer.kind, c.kind);
        if (c.location)
            EXPECT_EQ(answer.location, QUrl(c.location));
    }
}

// Checks both halves of the rewrite: headers that describe the old body are dropped, and others,
// here Set-Cookie, pass through unchanged.
TEST(DocumentAnswerTest, TheClientsRedirectKeepsNoBodyOfTheNetworks)
{
    // content-encoding is written in lower case and the other names in mixed case, so the filter
    // has to ignore case to drop them all.
    const QJsonArray written = vennic::RedirectHeaders(
        headers({{"Location", "/a b"}, {"Set-Cookie", "s=1"}, {"Content-Type", "text/html"}, {"Content-Length", "99"},
                 {"content-encoding", "gzip"}}),
        QUrl("http://content.test/a b"));
    // The arrays are compared whole, so order counts: Set-Cookie keeps its place and Location,
    // first in the input, is now last. The space in the given address must come out as %20.
    EXPECT_EQ(written, headers({{"Set-Cookie", "s=1"}, {"Location", "http://content.test/a%20b"}}));
}

}  // namespace
