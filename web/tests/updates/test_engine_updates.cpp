/*
 * Runs TEngineUpdatesList against a local fake HTTP server and an ini file in a temporary folder,
 * with the current day fixed. The fixture installs a settings object that points at the fake
 * server, and it has to be in place before a list asks for its dates. The tests seed the file or a
 * server route, call GetDates, then compare its result with the date fields, the text written back
 * to the file and the number of requests the server saw. The day stored under CH/ns links the
 * lists: when it is today, a new list reads the file and sends nothing.
 */
#include "foundation/ini/IniFile.h"
#include "settings/SettingsStore.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/updates/EngineUpdatesList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <future>

namespace {

const QDate kToday(2024, 3, 10);
// The four dates all differ, so a value landing in the wrong field shows up. The names map as
// google to GP, yacy to CY, yasearch to YS and yadir to YD.
const QByteArray kAll = "<updates><update name=\"google\">01.03.2024</update><update name=\"yacy\">02.03.2024</update>"
                        "<update name=\"yasearch\">09.03.2024</update><update name=\"yadir\">05.03.2024</update></updates>";
const QString kPath = QStringLiteral("/quorvex/update/updates.php");

class EngineUpdates : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = std::make_unique<qx::TSettingsStore>(m_dir.filePath("dataparam.ini"));
        m_store->SetEndpoint("UpdateServer", m_server.url());
        m_store->SetEndpoint("MakerSite", "http://maker.example");
        qx::TSettingsStore::SetInstance(m_store.get());
    }
    // The instance is a bare pointer into m_store, so it is withdrawn before the fixture's members
    // are destroyed.
    void TearDown() override { qx::TSettingsStore::SetInstance(nullptr); }
    QString file() const { return m_dir.filePath("updlist.ini"); }
    std::unique_ptr<TEngineUpdatesList> list()
    {
        // Each call makes a separate object over the same file, so a second list shares only what
        // the first one wrote to disk.
        return std::make_unique<TEngineUpdatesList>(file(), [] { return kToday; });
    }
    void writeFile(const QString &ns, const QString &gp, const QString &cy, const QString &ys, const QString &yd)
    {
        TMemIniFile ini(file());
        ini.WriteString("Data", "GP", gp);
        ini.WriteString("Data", "CY", cy);
        ini.WriteString("Data", "YS", ys);
        ini.WriteString("Data", "YD", yd);
        ini.WriteString("CH", "ns", ns);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Opens the file afresh each time, so it shows what is on disk and not what a list holds in
    // memory; "-" stands for a key that is not there.
    QString stored(const char *section, const char *key) const
    {
        return TMemIniFile(file()).ReadString(section, key, "-");
    }

    QTemporaryDir m_dir;
    qx::TFakeHttpService m_server;
    std::unique_ptr<qx::TSettingsStore> m_store;
};

} // namespace

TEST_F(EngineUpdates, MissingFileFetchesOnceADay)
{
    m_server.routeBody(kPath, "text/xml", kAll);
    auto a = list();
    // False does not mean failure here: the call that goes to the server returns false even when
    // the fetch works, and Loaded() tells the two apart. True means today's dates were already at
    // hand.
    EXPECT_FALSE(a->GetDates());
    EXPECT_TRUE(a->Loaded());
    EXPECT_EQ(a->GP, "01.03.2024");
    EXPECT_EQ(a->CY, "02.03.2024");
    EXPECT_EQ(a->YS, "09.03.2024");
    EXPECT_EQ(a->YD, "05.03.2024");
    EXPECT_EQ(stored("CH", "ns"), "10.03.2024");
    EXPECT_EQ(stored("Data", "YS"), "09.03.2024");
    EXPECT_TRUE(a->GetDates()); // loaded: no request
    auto b = list();            // another window, the same day: reads the file
    EXPECT_TRUE(b->GetDates());
    EXPECT_EQ(b->YD, "05.03.2024");
    // Three calls on two lists, one request.
    EXPECT_EQ(m_server.requestCount(), 1);
    EXPECT_EQ(a->GetStringFullMonitorParams(),
              QString::fromUtf8("<A href=\"http://maker.example/updates/\">Апдейты</A>: "
                                "<FONT color=\"#004080\">Яндекс ТиЦ</FONT> - <B>02.03.2024</B>, "
                                "<FONT color=\"#004080\">Google PageRank</FONT> - <B>01.03.2024</B>, "
                                "<FONT color=\"#004080\">Яндекс каталог</FONT> - <B>05.03.2024</B>, "
                                "<FONT color=\"#004080\">Яндекс поиск</FONT> - <B>09.03.2024</B>"));
}

TEST_F(EngineUpdates, PartialAnswersKeepTheFilesDates)
{
    // The stored day is the one before kToday, so the file is out of date and the server is asked.
    writeFile("09.03.2024", "1.1.2024", "2.1.2024", "3.1.2024", "4.1.2024");
    // Only google carries a usable date. "x" is not one, so CY keeps 2.1.2024, and the names left
    // out keep their file dates too.
    m_server.routeBody(kPath, "text/xml", "<update name=\"google\">07.03.2024</update><update name=\"yacy\">x</update>");
    auto a = list();
    EXPECT_FALSE(a->GetDates());
    EXPECT_EQ(a->GP, "07.03.2024");
    EXPECT_EQ(a->CY, "2.1.2024");
    EXPECT_EQ(a->YS, "3.1.2024");
    EXPECT_EQ(stored("CH", "ns"), "10.03.2024");
    EXPECT_EQ(stored("Data", "GP"), "07.03.2024");
}

TEST_F(EngineUpdates, FailedFetchesStoreWhatIsKnown)
{
    // Nothing known: nothing stored, so the next call asks again.
    m_server.reply(kPath.toLatin1(), 500, "", "down");
    auto a = list();
    EXPECT_FALSE(a->GetDates());
    EXPECT_FALSE(a->Error.isEmpty());
    EXPECT_FALSE(QFile::exists(file()));
    EXPECT_FALSE(a->GetDates());
    // With no file to record the day, the second call cannot know about the first and sends its
    // own request.
    EXPECT_EQ(m_server.requestCount(), 2);
    // Dates from an older file are stored with today's date.
    writeFile("01.01.2024", "1.1.2024", "", "", "");
    auto b = list();
    EXPECT_FALSE(b->GetDates());
    EXPECT_FALSE(b->Loaded());
    // A failed fetch still uses up the day once some date is known, although Loaded() stays false.
    EXPECT_EQ(stored("CH", "ns"), "10.03.2024");
    // Only GP is known, so the other three of the four dates show a question mark.
    EXPECT_EQ(b->GetStringFullMonitorParams().count("<B>?"), 3);
}

TEST_F(EngineUpdates, StopDuringTheRequest)
{
    writeFile("01.01.2024", "1.1.2024", "2.1.2024", "", "");
    qx::TFakeHttpService::Route stall;
    stall.target = kPath;
    stall.stall = true;
    m_server.addRoute(stall);
    auto a = list();
    // GetDates does not return while the answer is held back, so it runs on its own thread and
    // leaves this one free to call Stop.
    auto run = std::async(std::launch::async, [&] { return a->GetDates(); });
    // Waits about 30 seconds at most for the request to arrive, so that Stop interrupts one under
    // way and not one still to be sent.
    for (int i = 0; i < 30000 && m_server.requestCount() == 0; ++i)
        QThread::msleep(1);
    ASSERT_EQ(m_server.requestCount(), 1);
    a->Stop();
    ASSERT_EQ(run.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(run.get());
    EXPECT_FALSE(a->Loaded());
    EXPECT_EQ(stored("CH", "ns"), "10.03.2024");
    EXPECT_TRUE(a->GetDates()); // the file is today's now
    EXPECT_EQ(a->CY, "2.1.2024");
    EXPECT_EQ(m_server.requestCount(), 1);
}

TEST_F(EngineUpdates, NoServerOrAnUnreadableFileMakesNoRequest)
{
    m_store->SetEndpoint("UpdateServer", "");
    auto a = list();
    EXPECT_FALSE(a->GetDates());
    EXPECT_FALSE(a->Error.isEmpty());
    EXPECT_EQ(a->GetStringFullMonitorParams().count("<B>?"), 4);

    // The address is put back so that the zero requests counted below come from the unreadable
    // file and not from a missing server.
    m_store->SetEndpoint("UpdateServer", m_server.url());
    ASSERT_TRUE(QDir().mkpath(file())); // a folder where the file should be
    auto b = list();
    EXPECT_FALSE(b->GetDates());
    EXPECT_FALSE(b->Error.isEmpty());
    EXPECT_EQ(m_server.requestCount(), 0);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}
