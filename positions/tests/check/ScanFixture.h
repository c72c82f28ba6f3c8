/*
 * Gives each test a working environment for a position scan without the real engines. SetUp builds
 * the store and the cache, points the search endpoints at the fake service and opens the model. A
 * test then adds columns and queries, runs scan, and reads the outcome from its message,
 * engineData, errors and m_searches. The store and the cache are set as shared instances, so two
 * of these fixtures cannot be alive at once in one process.
 */
#pragma once
// A data folder with the settings store and the parameter cache (for the error list), a loopback
// stand-in for a search engine whose result pages the test composes, and a small position model.
#include "foundation/testsupport/WaitFor.h"
#include "positions/check/PositionScaners.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QDir>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace qx::test {

// A result page of the Google layout: one link per host, and the found count when above 0.
inline QByteArray GooglePage(const QStringList &hosts, int64_t count)
{
    // The order of the hosts is the order of the results, so the host at index 3 stands at place
    // 4. With a count of 0 the page has no resultStats element at all.
    QByteArray page = "<html><head><title>q - Google</title></head><body>";
    if (count > 0)
        page += "<div id=resultStats>About " + QByteArray::number(count) + " results</div>";
    page += "<div class=\"med\" id=\"res\"><ol>";
    for (const QString &h : hosts)
        page += "<li class=g><h3 class=\"r\"><a href=\"http://" + h.toUtf8() + "/page\">T</a></h3></li>";
    return page + "</ol></div></body></html>";
}

inline QStringList OtherHosts(int n, int from = 0)
{
    QStringList hosts;
    for (int i = 0; i < n; ++i)
        hosts << QStringLiteral("other%1.example").arg(from + i);
    return hosts;
}

class ScanFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/cash"));
        m_store = std::make_unique<TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        TSettingsStore::SetInstance(m_store.get());
        m_store->SetValueOf(QStringLiteral("Edit15"), QStringLiteral("0"));
        m_cache = std::make_unique<TCashClass>(m_tmp.path() + "/projects/cash/");
        m_cache->LoadCash();
        // The cache becomes the shared instance only after its loading has ended, so a test does
        // not start on a half-read one.
        m_cache->WaitLoaded();
        TCashClass::SetInstance(m_cache.get());
        m_store->SetEndpoint(QStringLiteral("google.search"), m_google.url());
        m_store->SetEndpoint(QStringLiteral("yandex.xml"), m_google.url(QStringLiteral("/xml")));
        // Counts only requests under /search; the /xml path given to the Yandex endpoint is left
        // out. The counter is atomic because it may be raised on another thread than the test's.
        m_google.setObserver([this](const TFakeHttpService::Request &r) {
            if (r.path.startsWith("/search"))
                ++m_searches;
        });
        openModel();
    }
    // Takes things down in the reverse order of SetUp. The shared pointers are cleared before
    // their objects die, so nobody can reach a destroyed cache or store through them.
    void TearDown() override
    {
        m_sites.reset();
        m_columns.reset();
        TCashClass::SetInstance(nullptr);
        m_cache.reset();
        TSettingsStore::SetInstance(nullptr);
    }
    QString folder() const { return m_tmp.path() + "/projects/engines/"; }
    // May be called again within a test to read the folder afresh. Columns, sites and queries
    // obtained before that must not be used afterwards.
    void openModel()
    {
        m_sites.reset();
        m_columns.reset();
        m_columns = std::make_unique<TPositionColumnListElements>(folder(), QString());
        m_sites = std::make_unique<TPositionURLListElements>(folder(), QString());
    }
    TPositionColumnListElement *engineColumn(const QString &name, int engine)
    {
        TPositionColumnListElement *c = m_columns->AddColumn(name, true);
        c->ColumnType = pctEngine;
        // Stored in eight bits, so the engine number has to lie between 0 and 255.
        c->EngineType = uint8_t(engine);
        return c;
    }
    TPositionQueryElement *query(const QString &host, const QString &text)
    {
        // An existing site is reused, so several queries for one host gather under a single site.
        TPositionURLListElement *site = m_sites->GetURL(host, -1);
        if (!site)
            site = m_sites->AddURL(host, QString(), true);
        return site->AddNewQuery(text);
    }
    // Runs a single-thread scan to its end; its message as the progress window shows it: the error that
    // ended it, then the summary of the units that failed (empty when all went well).
    QString scan(std::vector<TPositionColumnListElement *> columns, std::vector<TPositionQueryElement *> queries,
                 const std::function<void(TPositionMonitorScaner &)> &whileRunning = {})
    {
        auto worker = MakeWorker<TPositionMonitorScaner>(nullptr, nullptr, std::move(columns), std::move(queries));
        worker->ProcessAction();
        // Runs on the test's thread between the start and the wait, which lets a test act on a
        // scan under way.
        if (whileRunning)
            whileRunning(*worker);
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns a QString.
        EXPECT_TRUE(WaitFor([&] { return worker->Ended(); }));
        QStringList message{worker->ResultText(), worker->Failures().Summary()};
        // Empty parts go before the join, so a lone error has no blank lines after it and a clean
        // scan gives an empty string.
        message.removeAll(QString());
        return message.join(QStringLiteral("\n\n"));
    }
    TPositionURLListDataElement *engineData(TPositionQueryElement *q, TPositionColumnListElement *c)
    {
        return q->Site->GetData(c->ID, {TPositionURLListDataElement::kEngine}, q->Text);
    }
    QStringList errors() const
    {
        return m_cache->Errors().Snapshot();
    }

    // The first member is destroyed last, so the folder outlasts everything that keeps files in
    // it.
    QTemporaryDir m_tmp;
    std::unique_ptr<TSettingsStore> m_store;
    std::unique_ptr<TCashClass> m_cache;
    TFakeHttpService m_google;
    std::atomic<int> m_searches{0};
    std::unique_ptr<TPositionColumnListElements> m_columns;
    std::unique_ptr<TPositionURLListElements> m_sites;
};

} // namespace qx::test
