// The region importer against the fake region sources: each source's list, blank and Latin names, a
// callback's false answer, pages without the expected element, and a stop from another thread.
#include "foundation/testsupport/WaitFor.h"
#include "positions/regions/YandexRegionImporter.h"
#include "settings/SettingsStore.h"
#include "web/tests/fakes/FakeServices.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

using Regions = QList<QPair<QString, QString>>;
using Import = void (TYandexRegionImporter::*)();

// Fixture for one importer run after another against loopback services. The global settings
// pointer aims at m_store only between SetUp and TearDown. Members go in reverse order of
// declaration, so the listeners close before the store is freed and the folder holding its file is
// removed last.
class RegionImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body but still call TearDown, so a
        // missing folder or missing fixtures never lead to an import against half-prepared
        // settings.
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        m_store = std::make_unique<qx::TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        // SetInstance gets a raw pointer while m_store keeps the ownership. TearDown has to clear
        // it, because the store dies with the fixture and the next test makes its own.
        qx::TSettingsStore::SetInstance(m_store.get());
        qx::RegisterRegionEndpoints(*m_store);
        QString error;
        ASSERT_TRUE(m_fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
        m_fakes.Apply(*m_store);
    }
    void TearDown() override { qx::TSettingsStore::SetInstance(nullptr); }

    // Every callback, answering `answer` (false from the `stopAfter`-th call on when it is above 0).
    Regions run(Import import, int stopAfter = 0)
    {
        // The list is filled by the callback while the import runs and is read straight after the
        // call returns, so this helper relies on the import being finished by then.
        Regions got;
        TYandexRegionImporter importer;
        importer.OnGetRegion = [&](const QString &name, const QString &code) {
            // The region is stored before the answer is worked out, so the one that gets false is
            // still in the list. With stopAfter 1 the first call makes the size 1, 1 < 1 is false,
            // and a source that obeys leaves exactly one entry.
            got << qMakePair(name, code);
            return stopAfter <= 0 || got.size() < stopAfter;
        };
        (importer.*import)();
        return got;
    }
    // Serves `body` at the Yandex source's path (or the others' endpoints) from a listener of its own.
    void serve(const QString &endpoint, const QString &target, const QByteArray &body, int delayMs = 0)
    {
        qx::TFakeHttpService::Route r;
        r.method = "GET";
        r.target = target;
        r.delayMs = delayMs;
        // The body is captured by value because the route keeps the handler long after serve() has
        // returned. Content-Length counts the bytes of the UTF-8 text, not its letters.
        r.handler = [body](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
            send("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        };
        m_own.addRoute(r);
        // Only this endpoint moves to the test's own listener; the others stay where SetUp left
        // them until a test serves them too.
        m_store->SetEndpoint(endpoint, m_own.address());
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<qx::TSettingsStore> m_store;
    qx::TFakeServices m_fakes;
    qx::TFakeHttpService m_own;
};

Regions R(std::initializer_list<std::pair<const char *, const char *>> list)
{
    Regions r;
    for (const auto &[name, code] : list)
        r << qMakePair(QString::fromUtf8(name), QString::fromUtf8(code));
    return r;
}

TEST_F(RegionImport, EachSourceGivesItsRegionsInOrderWithoutBlankNames)
{
    // Member function pointers let one loop drive all the sources. Comparing whole lists checks
    // names, codes, count and order at once, and run() makes a new importer for each case, so
    // nothing carries over between sources.
    const struct {
        const char *what;
        Import import;
        Regions expected;
    } cases[] = {
        // Windows-1251 page; a Latin name and a blank one give nothing; blanks around a name go.
        {"yandex", &TYandexRegionImporter::ActionGetRegions,
         R({{"Москва", "213"}, {"Санкт-Петербург", "2"}, {"Екатеринбург", "54"}})},
        {"google ru", &TYandexRegionImporter::GetGoogleRegions,
         R({{"любая страна", ""}, {"Россия", "countryRU"}, {"Украина", "countryUA"}, {"United States", "countryUS"}})},
        {"google en", &TYandexRegionImporter::GetGoogleRegionsEn,
         R({{"any country", ""}, {"Russia", "countryRU"}, {"Ukraine", "countryUA"}, {"United States", "countryUS"}})},
        {"bing", &TYandexRegionImporter::GetMSNRegions, R({{"Россия", "ru-RU"}, {"United States", "en-US"}})},
        {"yahoo ru", &TYandexRegionImporter::GetYahooRegions,
         R({{"любая страна", ""}, {"Россия", "countryRU"}, {"Беларусь", "countryBY"}})},
        {"yahoo en", &TYandexRegionImporter::GetYahooRegionsEn,
         R({{"any country", ""}, {"Russia", "countryRU"}, {"Belarus", "countryBY"}})},
        {"aport", &TYandexRegionImporter::GetAportRegions,
         R({{"Москва", "1"}, {"Санкт-Петербург", "2"}, {"Казань", "4"}})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.import), c.expected) << c.what;
}

TEST_F(RegionImport, OnlyYandexStopsAtAFalseAnswer)
{
    // A single entry means that Yandex made no further call after the first false. The counts 3, 4
    // and 2 below are the full list lengths from the test above, so those sources went on despite
    // the same answer.
    EXPECT_EQ(run(&TYandexRegionImporter::ActionGetRegions, 1).size(), 1);
    EXPECT_EQ(run(&TYandexRegionImporter::GetAportRegions, 1).size(), 3);
    EXPECT_EQ(run(&TYandexRegionImporter::GetGoogleRegions, 1).size(), 4);
    EXPECT_EQ(run(&TYandexRegionImporter::GetMSNRegions, 1).size(), 2);
}

TEST_F(RegionImport, PagesWithoutTheExpectedElementGiveNothing)
{
    // Each body comes close to a usable page: an empty "cr" list, a select under another name or
    // id, a Yandex element cut off before its closing tag, and an Aport entry with an id but no
    // name. The target has to fit the path which that source asks for.
    const struct {
        const char *endpoint;
        const char *target;
        Import import;
        const char *body;
    } cases[] = {
        {"regions.google.ru", "~/advanced_search.*", &TYandexRegionImporter::GetGoogleRegions,
         "<select name=\"cr\"></select>"},
        {"regions.google.ru", "~/advanced_search.*", &TYandexRegionImporter::GetGoogleRegions,
         "<select name=\"lr\"><option value=\"a\">A</option></select>"},
        {"regions.bing", "~/search.*", &TYandexRegionImporter::GetMSNRegions,
         "<select id=\"country\"><option value=\"a\">A</option></select>"},
        {"regions.yahoo.com", "/web/advanced", &TYandexRegionImporter::GetYahooRegionsEn,
         "<select id=\"f0vc\"><option value=\"a\">A</option></select>"},
        {"regions.yandex", "/geoselectorData.xml", &TYandexRegionImporter::ActionGetRegions, "<geo><o v=\"1\">Город"},
        {"regions.aport", "/js/regions.js", &TYandexRegionImporter::GetAportRegions, "{\"id\": 1}"},
    };
    for (const auto &c : cases) {
        serve(QString::fromLatin1(c.endpoint), QString::fromLatin1(c.target), c.body);
        EXPECT_TRUE(run(c.import).isEmpty()) << c.endpoint << " " << c.body;
    }
    // No answer at all.
    m_store->SetEndpoint(QStringLiteral("regions.aport"), QStringLiteral("http://127.0.0.1:1"));
    // Port 1 on loopback normally has no listener, so the connection is refused at once. The
    // import must come back with an empty list instead of hanging.
    EXPECT_TRUE(run(&TYandexRegionImporter::GetAportRegions).isEmpty());
}

TEST_F(RegionImport, AMegabytePageIsReadWhole)
{
    QByteArray page = "<select name=\"cr\">";
    // Each option takes 51 bytes plus its number written twice, Cyrillic letters counting two
    // bytes each in UTF-8. Over 20000 options that gives about 1.2 million bytes, enough for the
    // size check below.
    for (int i = 0; i < 20000; ++i)
        page += "<option value=\"c" + QByteArray::number(i) + "\">Страна номер " + QByteArray::number(i) + "</option>";
    page += "</select>";
    ASSERT_GT(page.size(), 1000000);
    serve(QStringLiteral("regions.google.ru"), QStringLiteral("~/advanced_search.*"), page);
    const Regions got = run(&TYandexRegionImporter::GetGoogleRegions);
    // This has to be fatal, since last() must not be called on an empty list. The last entry then
    // shows that the tail of the page arrived and not just the right number of options.
    ASSERT_EQ(got.size(), 20000);
    EXPECT_EQ(got.last(), qMakePair(QStringLiteral("Страна номер 19999"), QStringLiteral("c19999")));
}

TEST_F(RegionImport, StopFromAnotherThreadEndsAWaitingFetch)
{
    // The delay is ten minutes in milliseconds, so the answer cannot arrive while the test waits,
    // and only Stop() can end the fetch.
    serve(QStringLiteral("regions.yandex"), QStringLiteral("/geoselectorData.xml"), "<o v=\"1\">Город</o>", 600000);
    TYandexRegionImporter importer;
    std::atomic<int> calls{0};
    // The counter is raised on the worker thread and read on the test's, hence the atomic. The
    // answer is true on every call, so the callback itself never asks for an end.
    importer.OnGetRegion = [&](const QString &, const QString &) { return ++calls > 0; };
    std::atomic<bool> done{false};
    std::thread worker([&] {
        importer.ActionGetRegions();
        done = true;
    });
    // Stopping before the request has reached the listener would test a fetch that had not begun.
    // The request count shows that the worker is really waiting for an answer.
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_own.requestCount() > 0; }));
    importer.Stop();
    EXPECT_TRUE(qx::test::WaitFor([&] { return done.load(); }));
    // After the join the worker can no longer touch the importer or the counter, so the two checks
    // below read final values.
    worker.join();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_FALSE(importer.Running());
}

TEST_F(RegionImport, NoCallbackMeansNoFetch)
{
    // The served entry has both an id and a name and would give a region if it were fetched. The
    // zero request count therefore comes from the unset callback, not from a useless page.
    serve(QStringLiteral("regions.aport"), QStringLiteral("/js/regions.js"), "{\"id\": 1, \"name\": \"A\"}");
    TYandexRegionImporter importer;
    importer.GetAportRegions();
    EXPECT_EQ(m_own.requestCount(), 0);
}

} // namespace

TEST_F(RegionImport, AportNamesOfBlanksAloneAreNoRegions)
{
    // The first entry is empty once its blanks are trimmed and is dropped; the second loses its
    // outer blanks and keeps code 6.
    serve("regions.aport", "/js/regions.js", "[{\"id\": 5, \"name\": \"   \"}, {\"id\": 6, \"name\": \" Тула \"}]");
    EXPECT_EQ(run(&TYandexRegionImporter::GetAportRegions), R({{"Тула", "6"}}));
}

TEST_F(RegionImport, AnEndlessAnswerEndsAtTheReadersLimitWithNoRegions)
{
    std::atomic<qint64> sent{0};
    qx::TFakeHttpService::Route r;
    r.method = "GET";
    r.target = "~.*";
    // There is no Content-Length, so under HTTP/1.0 the body lasts until the connection closes and
    // the reader cannot learn its size beforehand. The loop ends only when send() reports failure,
    // which is when the reader has hung up.
    r.handler = [&sent](const qx::TFakeHttpService::Request &, const qx::TFakeHttpService::Send &send) {
        if (!send("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<regions>"))
            return;
        // One element is 27 bytes in UTF-8, so a chunk is 54000 bytes of complete regions. An
        // empty result thus means that the overlong answer was dropped as a whole, not that
        // nothing in it could be read.
        const QByteArray chunk = QByteArray("<o v=\"213\">Москва</o>").repeated(2000);
        while (send(chunk))
            sent += chunk.size();
    };
    m_own.addRoute(r);
    m_store->SetEndpoint("regions.yandex", m_own.address());
    EXPECT_TRUE(run(&TYandexRegionImporter::ActionGetRegions).isEmpty());
    // The reader hung up soon after its limit, far below the 512 MB a reader once took.
    EXPECT_TRUE(qx::test::WaitFor([&] { return m_own.cutConnections() >= 1; }));
    // The bound is 64 MiB, or 67108864 bytes, about 1242 chunks. It leaves room for data that the
    // service had already passed to the socket but the reader never took.
    EXPECT_LT(sent.load(), 64ll << 20);
}
