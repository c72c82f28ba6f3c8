/*
 * Checks whois handling from the text of one date up to a full exchange over a socket. The parsing
 * tests feed lower-case text, the form in which WhoisAsk hands over an answer, together with a
 * fixed "today", so no result depends on the clock. Where an independent reference helps, the
 * outside programs date and whois do the same work and the results are compared. The client tests
 * talk to a fake server inside the process, whose list of received questions also serves to time a
 * stop.
 */
#include "foundation/testsupport/ClosedPort.h"
#include "web/tests/fakes/FakeWhoisService.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/whois/WhoisClient.h"
#include "web/whois/WhoisDates.h"
#include "web/whois/WhoisServers.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

TEST(WhoisDates, DateFormsBecomeYearMonthDay)
{
    // Day and month order follows the separator: 14.05.2004 is read day first, 05/14/2004 month
    // first. A time after an ISO date is kept with its colons turned into hyphens, so that result
    // is not a plain date. A two-digit year or a word gives an empty string.
    const std::pair<const char *, const char *> cases[] = {
        {"14.05.2004", "2004-05-14"},
        {"05/14/2004", "2004-05-14"},
        {"14-may-2004", "2004-05-14"},
        {"tue may 14 10:00:00 gmt 2004", "2004-05-14"},
        {"2004.05.14", "2004-05-14"},
        {"  2004-05-14 ", "2004-05-14"},
        {"2004-05-14t00:00:00z", "2004-05-14t00-00-00z"},
        {"13-aug-2031", "2031-08-13"},
        {"", ""},
        {"never", ""},
        {"14.05.04", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CorrectDateFormat(c.first), QString(c.second)) << c.first;
}

TEST(WhoisDates, PrefixesAndDaysLeft)
{
    const QDate today(2024, 3, 10);
    TWhoisDomainInfo info;
    ParseWhoisData("domain: example.ru\ncreated: 2004.05.14\npaid-till: 2024.03.11\n", info, today);
    EXPECT_EQ(info.CreatedDate, "2004-05-14");
    EXPECT_EQ(info.ExpiredDate, "2024-03-11");
    EXPECT_EQ(info.DaysLost, 1);
    // The same info is reused for each parse, so the later checks also show that old values do not
    // survive.
    ParseWhoisData("created: 2004.05.14\npaid-till: 2024.03.10\n", info, today);
    EXPECT_EQ(info.DaysLost, 0);
    ParseWhoisData("created: 2004.05.14\npaid-till: 2011.05.15\n", info, today);
    EXPECT_EQ(info.ExpiredDate, "2011-05-15");
    EXPECT_EQ(info.DaysLost, 0); // passed
    // A time left in the expiry date is no date: both cleared.
    ParseWhoisData("creation date: 1995-08-14\nexpiration date: 2031-08-13t04:00:00z\n", info, today);
    EXPECT_EQ(info.CreatedDate, "");
    EXPECT_EQ(info.ExpiredDate, "");
    // -1 means that no day count is known, while 0 covers both an expiry today and one already
    // passed.
    EXPECT_EQ(info.DaysLost, -1);
    // Only one date: no days.
    ParseWhoisData("created: 2004.05.14\n", info, today);
    EXPECT_EQ(info.CreatedDate, "2004-05-14");
    EXPECT_EQ(info.DaysLost, -1);
    // The preferred prefix wins even when a later one comes first in the answer; an empty value
    // goes on to the next line.
    EXPECT_EQ(SearchForMatch(qx::WhoisCreationPrefixes(), "created: 2001.01.01\ncreation date:\ncreation date: 2002.02.02\n"),
              "2002-02-02");
    // DiffDays keeps the sign: 9 March seen from 10 March is -1. DaysLost stops at 0 for a passed
    // date.
    EXPECT_EQ(DiffDays(QDate(2024, 3, 9), today), -1);
}

// Days left against GNU date: both dates turned into seconds by `date -u -f`, the difference in whole
// days (0 once passed), over leap days, century years, year ends and the whois servers' date forms.
TEST(WhoisDates, DaysLeftAgreeWithGnuDate)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    struct Case {
        const char *today;  // ISO
        const char *answer; // the expiry as the server writes it
        const char *expiry; // ISO, for date
    };
    // The pairs around 28 February tell leap years apart: to 1 March it is 2 days in 2024 but 1
    // day in 2023 and in 1900. The spans over 2100 cross a century year without a leap day.
    const Case cases[] = {
        {"2024-02-28", "2024.03.01", "2024-03-01"},   {"2023-02-28", "01.03.2023", "2023-03-01"},
        {"2024-12-31", "2025-01-01", "2025-01-01"},   {"2000-02-28", "01-mar-2100", "2100-03-01"},
        {"1999-12-31", "01/19/2038", "2038-01-19"},   {"2024-03-10", "tue may 14 10:00:00 gmt 2024", "2024-05-14"},
        {"2024-03-31", "2024.10.27", "2024-10-27"},   {"1970-01-01", "9999.12.31", "9999-12-31"},
        {"2024-03-10", "2024.03.10", "2024-03-10"},   {"2024-03-10", "2011.05.15", "2011-05-15"},
        {"1900-02-28", "1900.03.01", "1900-03-01"},   {"2096-02-28", "2104.02.29", "2104-02-29"},
    };
    QByteArray lines;
    for (const Case &c : cases)
        lines += QByteArray(c.today) + "\n" + c.expiry + "\n";
    QProcess date;
    // UTC makes each day exactly 86400 seconds; a local zone with summer time would upset the
    // division below.
    date.start("date", {"-u", "-f", "-", "+%s"});
    ASSERT_TRUE(date.waitForStarted(60000));
    date.write(lines);
    // date reads its input to the end, so without this it would not exit and the wait below would
    // time out.
    date.closeWriteChannel();
    ASSERT_TRUE(date.waitForFinished(60000));
    const QList<QByteArray> seconds = date.readAllStandardOutput().split('\n');
    // The newline after the last number leaves an empty item at the end of the split, hence "at
    // least": 12 cases give 24 numbers and 25 items.
    ASSERT_GE(seconds.size(), 2 * qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const int64_t diff = seconds[qsizetype(2 * i + 1)].toLongLong() - seconds[qsizetype(2 * i)].toLongLong();
        // From 2024-03-10 to 2024-05-14 the difference is 5616000 seconds, which makes 65 days.
        const int64_t expected = diff <= 0 ? 0 : diff / 86400;
        TWhoisDomainInfo info;
        // The creation date is there only because a day count needs both dates.
        ParseWhoisData(QString("created: 1995.08.14\npaid-till: %1\n").arg(c.answer), info,
                       QDate::fromString(c.today, Qt::ISODate));
        EXPECT_EQ(info.ExpiredDate, c.expiry) << c.answer;
        EXPECT_EQ(info.DaysLost, expected) << c.today << " .. " << c.answer;
    }
}

TEST(WhoisDates, GeoAnswerFields)
{
    TGeoLocaleData d;
    // The answer is in PHP's serialized form, s:LENGTH:"text", with each name followed by its
    // value. It holds no region, so Region must come out empty.
    ParseGeoLocale(R"(s:21:"geoplugin_countryName";s:11:"Netherlands";s:21:"geoplugin_countryCode";s:2:"NL";)"
                   R"(s:14:"geoplugin_city";s:9:"Amsterdam";)", d);
    EXPECT_EQ(d.Country, "Netherlands");
    EXPECT_EQ(d.CountryCode, "NL");
    EXPECT_EQ(d.Sity, "Amsterdam");
    EXPECT_EQ(d.Region, "");
}

TEST(WhoisServers, DomainsAndRows)
{
    // The exact row count is pinned, so adding or removing a server row means changing this number
    // too.
    EXPECT_EQ(qx::WhoisServerTable().size(), 161);
    // Normally the last two labels are kept, in lower case. Under a two-label zone such as co.uk
    // or msk.ru three are kept, and a name without a dot gives an empty string.
    EXPECT_EQ(qx::WhoisDomainOf("www.sub.example.ru"), "example.ru");
    EXPECT_EQ(qx::WhoisDomainOf("Example.RU"), "example.ru");
    EXPECT_EQ(qx::WhoisDomainOf("localhost"), "");
    EXPECT_EQ(qx::WhoisDomainOf("www.shop.co.uk"), "shop.co.uk");
    EXPECT_EQ(qx::WhoisDomainOf("firm.msk.ru"), "firm.msk.ru");
    EXPECT_EQ(qx::WhoisServerKey("example.info"), "info");
    EXPECT_EQ(qx::WhoisServerKey("example.name"), "name");
    EXPECT_EQ(qx::WhoisServerKey("example.mobi"), "mobi");
    EXPECT_EQ(qx::WhoisServerKey("example.cat"), "cat");
    EXPECT_EQ(qx::WhoisServerKey("example.mil"), "mil");
    EXPECT_EQ(qx::WhoisServerKey("example.xyz"), "");
    EXPECT_EQ(qx::WhoisDefaultServer("ru"), qx::WhoisDefaultServer("su"));
}

TEST(WhoisClient, AnswersSilenceStopsAndLimits)
{
    qx::TFakeWhoisService server;
    server.answer("example.ru", "Domain: EXAMPLE.RU\r\n");
    // These bytes are not valid UTF-8, so the expected text appears only if the client decodes
    // them as Windows-1251.
    server.answer("cp1251.ru", "person: \xca\xe8\xf0\xe8\xeb\xeb\r\n"); // Кирилл in Windows-1251
    server.answer("big.ru", QByteArray(3 * 1024 * 1024, 'A'));
    server.silent("silent.ru");
    QString answer, error;
    ASSERT_TRUE(qx::WhoisAsk(server.address(), "example.ru", 30000, {}, answer, &error)) << error.toStdString();
    EXPECT_EQ(answer, "domain: example.ru\r\n");
    ASSERT_TRUE(qx::WhoisAsk(server.address(), "cp1251.ru", 30000, {}, answer));
    EXPECT_EQ(answer, QString::fromUtf8("person: кирилл\r\n"));
    // An answer over the cap still counts as a success and is cut to exactly the cap.
    ASSERT_TRUE(qx::WhoisAsk(server.address(), "big.ru", 30000, {}, answer));
    EXPECT_EQ(answer.size(), qx::kWhoisAnswerCap);

    // Silence ends at the time-out, and at once on a stop.
    EXPECT_FALSE(qx::WhoisAsk(server.address(), "silent.ru", 200, {}, answer, &error));
    EXPECT_EQ(error, "time-out");
    std::stop_source stop;
    // The fifth question is the second one for silent.ru, after three answered names and the
    // time-out. Waiting for it makes the stop arrive while the client is already waiting for an
    // answer.
    std::thread stopper([&] {
        while (server.questions().size() < 5)
            QThread::msleep(2);
        stop.request_stop();
    });
    // The limit is ten minutes, so only the stop can end this call quickly. EXPECT rather than
    // ASSERT matters here: an early return would destroy a joinable thread and terminate the
    // process.
    EXPECT_FALSE(qx::WhoisAsk(server.address(), "silent.ru", 600000, stop.get_token(), answer, &error));
    stopper.join();
    EXPECT_EQ(error, "stopped");
    EXPECT_TRUE(answer.isEmpty());

    // Nobody there.
    qx::test::ClosedPort closed;
    const int gonePort = closed.Port();
    EXPECT_FALSE(qx::WhoisAsk(QString("127.0.0.1:%1").arg(gonePort), "x.ru", 30000, {}, answer, &error));
}

TEST(WhoisClient, DebianWhoisReadsTheFakeAlike)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    qx::TFakeWhoisService server;
    server.answer("example.ru", "domain: EXAMPLE.RU\r\ncreated: 2004.05.14\r\n");
    QProcess whois;
    whois.start("whois", {"-h", "127.0.0.1", "-p", QString::number(server.port()), "example.ru"});
    if (!whois.waitForStarted(30000))
        GTEST_SKIP() << "the whois client is not installed";
    ASSERT_TRUE(whois.waitForFinished(30000));
    QString ours;
    ASSERT_TRUE(qx::WhoisAsk(server.address(), "example.ru", 30000, {}, ours));
    // The program's output may hold more than the answer, so it only has to contain ours. Ours is
    // already lower case; its carriage returns and last newline are dropped before comparing.
    EXPECT_TRUE(QString::fromUtf8(whois.readAllStandardOutput()).toLower().contains(ours.remove(u'\r').trimmed()));
    // Both clients must have sent the same question, the bare domain name.
    EXPECT_EQ(server.questions(), (std::vector<QByteArray>{"example.ru", "example.ru"}));
}
