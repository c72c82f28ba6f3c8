// qxmonitorwin's chart and history commands over a data root: a site measured once against the fake
// service, its history table then rewritten by python3 (a week of dates, a row of a deleted column, a
// value "abc", a date "31.02.2024"); the chart drawn as the graph window shows it and one measurement
// deleted through the history list, read back by python3; the grid driven by --select, --answer and --run,
// and the grid's texts after `qxmonitor load` rebuilt the values from a table python3 wrote, sorted by a
// column and with a column hidden. Every service, the whois server of .ru included, is a local peer.
#include "web/tests/fakes/FakeHttpService.h"
#include "web/tests/fakes/FakeWhoisService.h"
#include "web/tests/params/SpawnTool.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kScript = QStringLiteral(QX_TEST_DATA_DIR "/history_table.py");

class QxMonitorWinHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QUORVEX_HOME", m_home.path());
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        QFile ini(m_home.path() + "/dataparam.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The whois server of .ru is a local peer: an update of every column asks it, never the registry.
        ini.write("[FullSeoAnalizMonitorParams]\nSleepConnect=0\n[Endpoints]\nwhois.ru=" + m_whois.address().toUtf8() + "\n");
        ini.close();
        m_whois.answer("*", "domain: B.RU\npaid-till: 2027-03-01T21:00:00Z\n");
        m_service.routeBody("~/u\\?ver=2&url=.*a\\.ru.*", "text/xml",
                            "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"4\" value=\"42\"/></urlinfo>");
        ASSERT_EQ(monitor({"init"}).code, 0);
        ASSERT_EQ(monitor({"add", "a.ru"}).code, 0);
        const auto scan = monitor({"scan", "--column", "Яндекс ТиЦ", "--service-base", m_service.address()});
        ASSERT_EQ(scan.code, 0) << scan.err.toStdString();
        const QStringList tables = QDir(folder() + "mDb").entryList({"*.db"});
        ASSERT_EQ(tables.size(), 1);
        m_table = folder() + "mDb/" + tables[0];
        const auto t = qx::test::SpawnAndWait("/usr/bin/python3", {kScript, "tick", m_table, folder() + "mClList.ini"}, m_env);
        ASSERT_EQ(t.code, 0) << t.err.toStdString();
        const QString rows = "01.03.2024|10|*\n02.03.2024|20|*\n03.03.2024|30|*\n04.03.2024|abc|*\n05.03.2024|50|*\n"
                             "06.03.2024|60|*\n07.03.2024|70|*\n03.03.2024|5|DELETEDCOLUMN0000000000000000000\n"
                             "31.02.2024|99|*\n";
        const auto w = qx::test::SpawnAndWait("/usr/bin/python3", {kScript, "write", m_table, rows}, m_env);
        ASSERT_EQ(w.code, 0) << w.err.toStdString();
    }
    QString folder() const { return m_home.path() + "/projects/full_c_analiz/"; }
    qx::test::SpawnResult monitor(const QStringList &args) { return qx::test::SpawnAndWait(QX_MONITOR_TOOL, args, m_env); }
    qx::test::SpawnResult window(const QStringList &args) { return qx::test::SpawnAndWait(QX_MONITOR_WIN_TOOL, args, m_env); }
    QStringList table()
    {
        const auto r = qx::test::SpawnAndWait("/usr/bin/python3", {kScript, "read", m_table}, m_env);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QStringList rows;
        for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts))
            rows << line.section('|', 0, 1);
        return rows;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    qx::TFakeHttpService m_service;
    qx::TFakeWhoisService m_whois;
    QString m_table;
};

TEST_F(QxMonitorWinHistory, ChartDrawsTheWeekWithIntervalAndUpdates)
{
    struct Case {
        QStringList options;
        QStringList lines;
        QSize size;
    };
    const Case cases[] = {
        {{"--size", "800x500", "--interval", "1"},
         // "abc" is no measurement, and neither is the deleted column's row nor 31.02.2024
         {"Статистика с 01.03.2024 по 07.03.2024", "01.03.2024", "02.03.2024", "03.03.2024", "05.03.2024",
          "06.03.2024", "07.03.2024"},
         {800, 500}},
        {{"--size", "640x400", "--interval", "2", "--updates", "3"},
         {"Статистика с 01.03.2024 по 05.03.2024", "01.03.2024", "03.03.2024", "05.03.2024"},
         {640, 400}},
    };
    for (const Case &c : cases) {
        const QString out = m_home.path() + "/chart.png";
        QFile::remove(out);
        const auto r = window(QStringList{"chart", "a.ru", out} + c.options);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts), c.lines) << r.out.toStdString();
        const QImage picture(out);
        EXPECT_EQ(picture.size(), c.size);
    }
    // the stored interval and update count come back with the next window
    const auto again = window({"chart", "a.ru", m_home.path() + "/again.ppm"});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith("Статистика с 01.03.2024 по 05.03.2024\n")) << again.out.toStdString();
    EXPECT_FALSE(QImage(m_home.path() + "/again.ppm").isNull());
    EXPECT_EQ(window({"chart", "nosuch.ru", m_home.path() + "/x.png"}).code, 1);
    EXPECT_EQ(window({"chart", "a.ru", m_home.path() + "/x.png", "--size", "0x5"}).code, 2);
}

TEST_F(QxMonitorWinHistory, HistoryListDeletesExactlyOneMeasurement)
{
    const QString out = m_home.path() + "/history.tsv";
    auto r = window({"history", "a.ru", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList before = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before[0], "G\tЯндекс ТиЦ");
    EXPECT_FALSE(before.join('\n').contains("DELETEDCOLUMN"));
    EXPECT_FALSE(before.join('\n').contains("abc"));
    EXPECT_TRUE(before.contains("R\tЯндекс ТиЦ\t05.03.2024\t50\t5")) << before.join('\n').toStdString();

    r = window({"history", "a.ru", out, "--delete-record", "5"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList after = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    file.close();
    EXPECT_EQ(after.size(), before.size() - 1);
    EXPECT_FALSE(after.join('\n').contains("05.03.2024"));
    EXPECT_TRUE(after.contains("R\tЯндекс ТиЦ\t06.03.2024\t60\t5")) << after.join('\n').toStdString();
    EXPECT_EQ(table(), (QStringList{"01.03.2024|10", "02.03.2024|20", "03.03.2024|30", "04.03.2024|abc",
                                   "06.03.2024|60", "07.03.2024|70", "03.03.2024|5", "31.02.2024|99"}));
    EXPECT_EQ(window({"history", "a.ru", out, "--delete-record", "99"}).code, 1);
}

// The grid driven from the command line: a selected site updated against the fake service, a question
// answered both ways, an unknown method.
TEST_F(QxMonitorWinHistory, GridSelectsAnswersAndRunsCommands)
{
    m_service.routeBody("~/u\\?ver=2&url=.*b\\.ru.*", "text/xml",
                        "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"1\" value=\"7\"/></urlinfo>");
    ASSERT_EQ(monitor({"add", "b.ru"}).code, 0);
    const QString out = m_home.path() + "/grid.tsv";
    const auto grid = [&](const QStringList &options) {
        const auto r = window(QStringList{"grid", out} + options);
        QFile file(out);
        QStringList rows;
        if (file.open(QIODevice::ReadOnly))
            rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.close();
        QFile::remove(out);
        return std::make_pair(r, rows);
    };
    const auto rowOf = [](const QStringList &rows, const QString &host) {
        for (const QString &row : rows)
            if (row.split('\t').contains(host))
                return row;
        return QString();
    };
    const auto [plain, before] = grid({});
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    ASSERT_FALSE(rowOf(before, "b.ru").isEmpty()) << before.join('\n').toStdString();
    EXPECT_FALSE(rowOf(before, "b.ru").split('\t').contains("7"));

    // "update the selected sites" over the fake service reaches b.ru only
    const auto [update, after] = grid({"--service-base", m_service.address(), "--select", "b.ru", "--run", "UpdateB2Click:-2"});
    ASSERT_EQ(update.code, 0) << update.err.toStdString();
    EXPECT_TRUE(rowOf(after, "b.ru").split('\t').contains("7")) << after.join('\n').toStdString();
    EXPECT_EQ(rowOf(after, "a.ru"), rowOf(before, "a.ru"));
    EXPECT_EQ(m_whois.questions(), std::vector<QByteArray>{"b.ru"}); // the domain's term, asked on loopback

    // the delete question is printed; cancel (also the default) keeps the site, ok removes it
    for (const QStringList &answer : {QStringList{}, QStringList{"--answer", "cancel"}}) {
        const auto [kept, rows] = grid(QStringList{"--select", "b.ru", "--run", "N14Click"} + answer);
        ASSERT_EQ(kept.code, 0) << kept.err.toStdString();
        EXPECT_TRUE(kept.out.startsWith("message\t")) << kept.out.toStdString();
        EXPECT_TRUE(kept.out.contains("b.ru"));
        EXPECT_FALSE(rowOf(rows, "b.ru").isEmpty());
    }
    const auto [removed, rows] = grid({"--select", "b.ru", "--answer", "ok", "--run", "N14Click"});
    ASSERT_EQ(removed.code, 0) << removed.err.toStdString();
    EXPECT_TRUE(rowOf(rows, "b.ru").isEmpty()) << rows.join('\n').toStdString();
    EXPECT_FALSE(rowOf(rows, "a.ru").isEmpty());
    EXPECT_TRUE(rowOf(grid({}).second, "b.ru").isEmpty());

    const auto [unknown, ignored] = grid({"--run", "NoSuchCommand"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains("NoSuchCommand")) << unknown.err.toStdString();
    EXPECT_EQ(grid({"--select", "c.ru"}).first.code, 1);
    EXPECT_EQ(grid({"--answer", "maybe"}).first.code, 2);
}

TEST_F(QxMonitorWinHistory, GridSortsHidesAndShowsValuesWithTheirDeviation)
{
    m_service.routeBody("~/u\\?ver=2&url=.*b\\.ru.*", "text/xml",
                        "<?xml version=\"1.0\"?><urlinfo><tcy rang=\"1\" value=\"7\"/></urlinfo>");
    ASSERT_EQ(monitor({"add", "b.ru"}).code, 0);
    const auto scan = monitor({"scan", "--column", "Яндекс ТиЦ", "--service-base", m_service.address()});
    ASSERT_EQ(scan.code, 0) << scan.err.toStdString();
    // a.ru's history: 1,000, then 1,500; the values are rebuilt from it.
    const auto w = qx::test::SpawnAndWait("/usr/bin/python3", {kScript, "write", m_table, "01.03.2024|1000|*\n02.03.2024|1500|*\n"}, m_env);
    ASSERT_EQ(w.code, 0) << w.err.toStdString();
    const auto load = monitor({"load"});
    ASSERT_EQ(load.code, 0) << load.err.toStdString();

    const QString out = m_home.path() + "/grid.tsv";
    const auto grid = [&](const QStringList &options) {
        const auto r = window(QStringList{"grid", out} + options);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        QFile file(out);
        QList<QStringList> rows;
        if (file.open(QIODevice::ReadOnly))
            for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
                rows << line.split('\t');
        QFile::remove(out);
        return rows;
    };
    const auto sorted = grid({"--sort", "Яндекс ТиЦ"});
    ASSERT_EQ(sorted.size(), 3);
    const int tic = int(sorted[0].indexOf("Яндекс ТиЦ"));
    const int host = int(sorted[0].indexOf("URL сайта"));
    ASSERT_GE(tic, 0);
    ASSERT_GE(host, 0);
    // The larger value first; the rise shown beside the value, the whole text uncut.
    EXPECT_EQ(sorted[1][host], "a.ru");
    EXPECT_EQ(sorted[1][tic], "1,500 +500");
    EXPECT_EQ(sorted[2][host], "b.ru");
    EXPECT_EQ(sorted[2][tic], "7");

    const auto hidden = grid({"--hide", "Яндекс ТиЦ", "--sort", "URL сайта"});
    ASSERT_EQ(hidden.size(), 3);
    EXPECT_FALSE(hidden[0].contains("Яндекс ТиЦ"));
    EXPECT_EQ(hidden[0].size(), sorted[0].size() - 1);
    const int hiddenHost = int(hidden[0].indexOf("URL сайта"));
    ASSERT_GE(hiddenHost, 0);
    EXPECT_EQ(hidden[1][hiddenHost], "a.ru");
    EXPECT_EQ(hidden[2][hiddenHost], "b.ru");

    EXPECT_EQ(window({"grid", out, "--hide", "No such column"}).code, 1);
}

} // namespace
