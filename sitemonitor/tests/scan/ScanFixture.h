/*
 * Gives a scan an outside world it can reach without a network. Setup copies the shipped service
 * fixtures into the temporary folder, adds answers for the numbered sites, loads the result into
 * the fakes and applies them to the settings store, and then builds the site and column lists over
 * one project folder. Tic, Rank and Index are used twice, to write the fake answers and to state
 * what a test expects, so the two cannot drift apart. Teardown undoes this in reverse: lists
 * first, then the name lookup, then the base fixture.
 */
#pragma once
// The parameter fixture's data folder, cache and settings store (today 10.03.2024), the fake outside
// services on loopback with per-site answers for sites s1.ru .. s6.ru (Yandex citation index 100+i, Google PageRank i % 10,
// Google index 1000*i, whois paid-till 2030.01.0i), and a monitor folder with four columns over them.
#include "foundation/core/DataFolder.h"
#include "sitemonitor/model/ColumnListElements.h"
#include "sitemonitor/model/URLListElements.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/params/ParamsFixture.h"
#include "web/tests/fakes/FakeServices.h"
#include "web/whois/NameLookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Answers each lookup with an empty string, so a scan gets no addresses or names from the
// machine's real resolver.
class NoNames : public qx::NameLookup {
public:
    QString IPv4Of(const QString &) override { return {}; }
    QString NameOf(const QString &) override { return {}; }
};

class ScanFixture : public ParamsFixture {
protected:
    void SetUp() override
    {
        // The store and the temporary folder used below are inherited, so the base setup has to
        // run first.
        ParamsFixture::SetUp();
        qx::RegisterWebEndpoints(*m_store);
        const QString fixtures = m_tmp.path() + "/fixtures";
        // A fatal failure here leaves both lists null. GoogleTest then skips the test body but
        // still runs TearDown, whose resets accept null.
        ASSERT_TRUE(CopyFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", fixtures));
        QString error;
        ASSERT_TRUE(m_fakes.LoadFixtures(fixtures, &error)) << error.toStdString();
        m_fakes.Apply(*m_store);
        qx::SetNameLookup(&m_names);
        qx::RegisterSiteParameterFetches();

        m_folder = m_tmp.path() + "/projects/full_c_analiz/";
        m_sites = std::make_unique<TURLListElements>(m_folder, QString(), nullptr);
        m_columns = std::make_unique<TColumnListElements>(m_folder, QString());
        // Tests address the columns by position, so this order matters: 0 to 2 are number columns
        // (type 0) chosen by the action code, 3 is a text column (type 1) chosen by the string
        // action.
        addColumn("Яндекс ТиЦ", 0, 2, 0);
        addColumn("Google PageRank", 0, 8, 0);
        addColumn("Индекс Google", 0, 9, 0);
        addColumn("Домен продлен до", 1, 0, 3);
    }
    void TearDown() override
    {
        m_sites.reset();
        m_columns.reset();
        // The lookup was registered as a plain pointer to m_names, so it is withdrawn before the
        // fixture object goes away.
        qx::SetNameLookup(nullptr);
        ParamsFixture::TearDown();
    }

    static QString Host(int i) { return QString("s%1.ru").arg(i); }
    static int64_t Tic(int i) { return 100 + i; }
    // For the sites written below, 1 to 9, the remainder is the number itself: s7.ru has rank 7.
    static int64_t Rank(int i) { return i % 10; }
    static int64_t Index(int i) { return 1000 * i; }

    // The shipped fixtures, with per-site routes put in front of theirs.
    static bool CopyFixtures(const QString &from, const QString &to)
    {
        if (!qx::CopyTreeNoOverwrite(from, to))
            return false;
        // The service must already have a routes file from the copy; without one the read-only
        // open fails and setup stops.
        auto prepend = [&](const QString &service, const QByteArray &lines) {
            QFile f(to + "/" + service + "/routes");
            if (!f.open(QIODevice::ReadOnly))
                return false;
            const QByteArray old = f.readAll();
            f.close();
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            f.write(lines + old);
            return true;
        };
        // A short write counts as a failure too. The service folder must exist, because QFile does
        // not create folders.
        auto write = [&](const QString &path, const QByteArray &bytes) {
            QFile f(to + "/" + path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QByteArray yandex, rank, google, whois;
        // The numbers stay at one digit because the paid-till date is built as "2030.01.0" plus
        // the number; 10 would give a three-digit day.
        for (int i = 1; i <= 9; ++i) {
            const QByteArray n = QByteArray::number(i);
            // For site 3 the line reads "GET ~/u\?ver=2&url=.*s3\.ru.*&show=0 s3.xml": a request
            // pattern, then the file that answers it.
            yandex += "GET ~/u\\?ver=2&url=.*s" + n + "\\.ru.*&show=0 s" + n + ".xml\n";
            rank += "GET ~/search\\?client=navclient-auto&ch=[0-9]+&features=Rank&q=info:.*s" + n + "\\.ru.* s" + n + ".txt\n";
            google += "GET ~/search\\?hl=en&q=site:.*s" + n + "\\.ru.* s" + n + "-index.html\n";
            whois += "s" + n + ".ru s" + n + ".txt\n";
            bool ok = write("yandex.toolbar/s" + n + ".xml",
                            "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"" + QByteArray::number(Tic(i)) +
                                "\"/></urlinfo>");
            // All three toolbar services get the same answer, so the measured rank does not depend
            // on which one is asked.
            for (const char *tb : {"google.toolbar.1", "google.toolbar.2", "google.toolbar.3"})
                ok = ok && write(QString(tb) + "/s" + n + ".txt", "Rank_1:1:" + QByteArray::number(Rank(i)));
            ok = ok && write("google.search/s" + n + "-index.html",
                             "<html><head><title>site - Google Search</title></head><body><div id=\"resultStats\">"
                             "About " + QByteArray::number(Index(i)) + " results</div></body></html>");
            ok = ok && write("whois.ru/s" + n + ".txt",
                             "domain:        S" + n + ".RU\nstate:         REGISTERED, DELEGATED, VERIFIED\n"
                             "created:       2004.05.14\npaid-till:     2030.01.0" + n + "\nsource:        TCI\n");
            if (!ok)
                return false;
        }
        bool ok = prepend("yandex.toolbar", yandex) && prepend("google.search", google) && prepend("whois.ru", whois);
        for (const char *tb : {"google.toolbar.1", "google.toolbar.2", "google.toolbar.3"})
            ok = ok && prepend(tb, rank);
        return ok;
    }

    TColumnListElement *addColumn(const char *title, uint8_t type, uint8_t action, uint8_t stringAction)
    {
        TColumnListElement *c = m_columns->AddColumn(QString::fromUtf8(title), type, true);
        c->FAction = action;
        c->FStringAction = stringAction;
        return c;
    }
    // The result counts from 0 but hosts count from 1: element 0 is s1.ru, whose expected values
    // are Tic(1), Rank(1) and Index(1).
    std::vector<TURLListElement *> addSites(int count)
    {
        std::vector<TURLListElement *> out;
        for (int i = 1; i <= count; ++i)
            out.push_back(m_sites->AddURL(Host(i), QString(), true));
        return out;
    }
    // Builds a new vector on each call, but the pointers are to the list's own columns, so a
    // setting changed through it applies to later scans.
    std::vector<TColumnListElement *> columns() const
    {
        std::vector<TColumnListElement *> out;
        for (int i = 0; i < m_columns->GetCount(); ++i)
            out.push_back(m_columns->GetColumn_2(i));
        return out;
    }
    int httpRequests()
    {
        int n = 0;
        for (const QString &name : m_fakes.Names())
            if (!qx::TFakeServices::IsWhoisName(name))
                n += m_fakes.Http(name).requestCount();
        return n;
    }

    qx::TFakeServices m_fakes;
    NoNames m_names;
    QString m_folder;
    std::unique_ptr<TURLListElements> m_sites;
    std::unique_ptr<TColumnListElements> m_columns;
};
