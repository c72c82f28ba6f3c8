// The redirect target read from a reply's header lines.
#include "web/fetch/PageReading.h"

#include <gtest/gtest.h>

TEST(PageReading, LocationOfTheHeaders)
{
    const struct {
        QStringList headers;
        bool found;
        const char *target;
    } cases[] = {
        {{"HTTP/1.1 301 Moved", "Server: x", "Location: http://a.example/b"}, true, "http://a.example/b"},
        {{"HTTP/1.1 302 Found", "  location:   /next?q=1  "}, true, "/next?q=1"},
        {{"HTTP/1.1 302 Found", "LOCATION:/x", "Location: /second"}, true, "/x"}, // the first one
        {{"HTTP/1.1 302 Found", "Locations"}, true, "Locations"},                // no colon: the whole line
        {{"HTTP/1.1 200 OK", "Content-Location: /y", "Loc: /z"}, false, ""},
        {{"HTTP/1.1 302 Found", QString::fromLatin1("Location: /\xd0\xba/")}, true, "/к/"}, // UTF-8 sent as Latin-1
        {{"HTTP/1.1 302 Found", QString::fromLatin1("Location: /\xd0\xbf\xd1\x83\xd1\x82\xd1\x8c")}, true, "/путь"}, // ends in one
        {{"HTTP/1.1 302 Found", QString::fromLatin1("Location: /caf\xe9")}, true, "/caf\xc3\xa9"}, // Latin-1 stays
        {{}, false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.headers.join(QLatin1String(" | ")).toStdString());
        QString target;
        EXPECT_EQ(qx::LocationOf(c.headers, target), c.found);
        if (c.found)
            EXPECT_EQ(target, QString::fromUtf8(c.target));
    }
}
