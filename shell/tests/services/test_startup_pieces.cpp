// The headless pieces of start-up and shutdown: the passive flag, the main window's placement and the
// splash's, the module objects, the passive run's end, the companion's words and the web addresses.
#include "foundation/ini/IniFile.h"
#include "shell/services/CompanionLink.h"
#include "shell/services/MainFormPlacement.h"
#include "shell/services/ModuleObjects.h"
#include "shell/services/PassiveMode.h"
#include "shell/services/PassiveRun.h"
#include "shell/services/SessionBus.h"
#include "shell/services/WebAddresses.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace qx;

// Element 0 is the program's name, so the flag counts only at index 1, with exact case and no
// surrounding space. Later arguments don't matter, and an empty list must give false.
TEST(PassiveFlag, OnlyTheExactFirstArgument)
{
    struct Row {
        QStringList args;
        bool passive;
    } rows[] = {
        {{"quorvex", "run:passivemode"}, true},
        {{"quorvex", "run:passivemode", "more"}, true},
        {{"quorvex", "RUN:PASSIVEMODE"}, false},
        {{"quorvex", "x", "run:passivemode"}, false},
        {{"quorvex", " run:passivemode"}, false},
        {{"quorvex"}, false},
        {{}, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(IsPassiveModeCommandLine(r.args), r.passive) << r.args.join(' ').toStdString();
}

TEST(MainFormPlacement, ReadTable)
{
    const QRect designed(0, 0, 758, 614);
    // The section holds the lines under [MainForm]. Centring is expected when HWindowPosT is
    // missing or unreadable, and of the states tried only 2 means maximised. A missing or damaged
    // size falls back to the designed one: Left=-30 and Top=5 alone give -30, 5, 758 x 614, so a
    // negative position is kept.
    struct Row {
        const char *section;
        QRect geometry;
        bool centre, maximised;
    } rows[] = {
        {"", designed, true, false},                                                        // first start
        {"Left=10\nTop=20\nHeight=300\nWidth=400\nHWindowPosT=0\nHWindowState=0", QRect(10, 20, 400, 300), false, false},
        {"Left=10\nTop=20\nHeight=300\nWidth=400\nHWindowPosT=0\nHWindowState=2", QRect(10, 20, 400, 300), false, true},
        {"Left=10\nTop=20\nHeight=300\nWidth=400\nHWindowPosT=0\nHWindowState=1", QRect(10, 20, 400, 300), false, false},
        {"Left=x\nTop=\nHeight=-5\nWidth=99999\nHWindowPosT=zz\nHWindowState=q", designed, true, false}, // damaged
        {"Left=-30\nTop=5\nHWindowPosT=0", QRect(-30, 5, 758, 614), false, false},
    };
    for (const Row &r : rows) {
        TMemIniFile ini;
        // The ini has no file behind it; the header and the row's text are fed in as lines, so an
        // empty row still leaves a [MainForm] section with no keys.
        ini.SetStrings(QStringLiteral("[MainForm]\n%1").arg(QLatin1String(r.section)).split('\n'));
        const TMainFormPlacement p = ReadMainFormPlacement(ini, designed);
        EXPECT_EQ(p.geometry, r.geometry) << r.section;
        EXPECT_EQ(p.centre, r.centre) << r.section;
        EXPECT_EQ(p.maximised, r.maximised) << r.section;
    }
}

TEST(MainFormPlacement, FirstStartTakesAFairShareOfTheScreen)
{
    const QSize designed(758, 614);
    // Four fifths of the screen each way: 1600 x 1000 gives 1280 x 800.
    EXPECT_EQ(FirstStartSize(designed, QSize(1600, 1000)), QSize(1280, 800));
    EXPECT_EQ(FirstStartSize(designed, QSize(1024, 728)), QSize(1024, 728)); // a small screen: all of it
    // The two sides are settled separately: four fifths of 1366 is 1092.8, cut to 1092, while the
    // height takes all 728, as four fifths of it would be 582, less than the designed 614.
    EXPECT_EQ(FirstStartSize(designed, QSize(1366, 728)), QSize(1092, 728));
    EXPECT_EQ(FirstStartSize(designed, QSize(640, 480)), QSize(640, 480)); // never beyond the screen
    // A default QSize is invalid (-1 x -1), as when no screen size is known; the designed size is
    // then returned unchanged.
    EXPECT_EQ(FirstStartSize(designed, QSize()), designed);
}

TEST(MainFormPlacement, MaximisedKeepsTheNormalCoordinatesAndTheFileKeepsOtherSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dataparam.ini"));
    {
        // The inner block ends this object before the saves below open the same path, so the
        // foreign section has to survive on disk and not in a shared object.
        TMemIniFile ini(path);
        ini.WriteString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("kept"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    ASSERT_TRUE(SaveMainFormPlacement(path, QRect(11, 22, 333, 444), 0));
    // State 2 comes with the full-screen rectangle, which must not replace the one saved before.
    // The read below therefore expects 11, 22, 333 x 444 together with maximised, so that
    // restoring the window has a normal size to return to.
    ASSERT_TRUE(SaveMainFormPlacement(path, QRect(0, 0, 1920, 1080), 2));
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Other"), QStringLiteral("Key"), QString()), QStringLiteral("kept"));
    const TMainFormPlacement p = ReadMainFormPlacement(ini, QRect(0, 0, 758, 614));
    EXPECT_EQ(p.geometry, QRect(11, 22, 333, 444));
    EXPECT_TRUE(p.maximised);
    EXPECT_FALSE(p.centre);
}

TEST(SplashPosition, CentredOverTheSavedRectangleOrTheScreen)
{
    const QSize splash(354, 83);
    const QRect screen(0, 0, 1000, 800);
    // Halves are cut to whole pixels: over the screen x is (1000 - 354) / 2 = 323 and y is (800 -
    // 83) / 2 = 358. HWindowPosT=4 ignores the saved rectangle. With 0 and no coordinates the
    // rectangle counts as empty at the origin, giving -177, -41, unlike ReadMainFormPlacement,
    // which falls back to the designed size.
    struct Row {
        const char *section;
        QPoint at;
    } rows[] = {
        {"", QPoint(323, 358)},
        {"HWindowPosT=4\nLeft=100\nTop=100\nWidth=600\nHeight=400", QPoint(323, 358)},
        {"HWindowPosT=0\nLeft=100\nTop=100\nWidth=600\nHeight=400", QPoint(100 + 300 - 177, 100 + 200 - 41)},
        {"HWindowPosT=0", QPoint(-177, -41)},
    };
    for (const Row &r : rows) {
        TMemIniFile ini;
        ini.SetStrings(QStringLiteral("[MainForm]\n%1").arg(QLatin1String(r.section)).split('\n'));
        EXPECT_EQ(SplashPosition(ini, splash, screen), r.at) << r.section;
    }
}

TEST(ModuleObjects, CreatedInOrderFreedInOrderAndAFailureEndsTheStart)
{
    // The list of module objects outlives a single test, so it is emptied before use and again at
    // the end.
    ClearModuleObjects();
    QStringList log;
    // The callbacks write to the local log by reference, so they must be cleared before this test
    // returns. A failing object throws before it logs, and so leaves no "+" entry.
    auto add = [&](const char *name, bool fails) {
        RegisterModuleObject({QString::fromLatin1(name),
                              [&log, name, fails] {
                                  if (fails)
                                      throw std::runtime_error("Fatal error! Project path not corrected!");
                                  log << QStringLiteral("+%1").arg(QLatin1String(name));
                              },
                              [&log, name] { log << QStringLiteral("-%1").arg(QLatin1String(name)); }});
    };
    add("cache", false);
    add("cleaner", false);
    add("idn", false);
    QString fatal;
    ASSERT_TRUE(InitializeModuleObjects(&fatal));
    // Freeing follows the order of creation, not the reverse.
    FreeModuleObjects();
    FreeModuleObjects(); // a second free frees nothing twice
    EXPECT_EQ(log.join(' '), QStringLiteral("+cache +cleaner +idn -cache -cleaner -idn"));

    ClearModuleObjects();
    log.clear();
    add("gates", false);
    add("cache", true);
    add("idn", false);
    // The second object throws, so the third is never created. The initialiser itself frees what
    // was already made, which is why "-gates" appears with no call to FreeModuleObjects, and the
    // exception's text comes back through fatal.
    EXPECT_FALSE(InitializeModuleObjects(&fatal));
    EXPECT_EQ(fatal, QStringLiteral("Fatal error! Project path not corrected!"));
    EXPECT_EQ(log.join(' '), QStringLiteral("+gates -gates"));
    ClearModuleObjects();
}

TEST(PassiveEnd, WordsMessagesAndClose)
{
    // The words are the sends in order, joined with a bar; app:finalmonitor comes first in each
    // row. An error goes to the listener as mess: or, without one, into a message on screen. It
    // also suppresses app:doexit, even with autoExit set.
    struct Row {
        const char *error;
        bool listener, autoExit;
        const char *words;
        const char *message;
    } rows[] = {
        {"boom", true, true, "app:finalmonitor|mess:boom", ""},
        {"boom", false, true, "app:finalmonitor", "boom"},
        {"", true, true, "app:finalmonitor|app:doexit", ""},
        {"", true, false, "app:finalmonitor", ""},
        {"", false, true, "app:finalmonitor|app:doexit", ""}, // sent to nobody: the send finds no listener
    };
    for (const Row &r : rows) {
        QStringList sent;
        QString shown;
        int closed = 0;
        // The four hooks are, in order, the question whether a listener exists, the send, the
        // message and the close. The close must run exactly once whatever the outcome.
        TPassiveEndActions actions{[&] { return r.listener; }, [&](const QString &w) { sent << w; },
                                   [&](const QString &t) { shown = t; }, [&] { ++closed; }};
        RunPassiveEnd(QString::fromLatin1(r.error), r.autoExit, actions);
        EXPECT_EQ(sent.join('|'), QString::fromLatin1(r.words)) << r.error << r.listener << r.autoExit;
        EXPECT_EQ(shown, QString::fromLatin1(r.message));
        EXPECT_EQ(closed, 1);
    }
}

TEST(CompanionWords, ExactWordsOnly)
{
    EXPECT_EQ(ParseCompanionWord(QStringLiteral("app:showwaitwindow")), CompanionWord::ShowWaitWindow);
    EXPECT_EQ(ParseCompanionWord(QStringLiteral("app:abortoperations")), CompanionWord::AbortOperations);
    // Case and a trailing space both matter. The words that RunPassiveEnd sends, such as
    // app:doexit, are also Other to this parser.
    for (const char *other : {"APP:SHOWWAITWINDOW", "app:abortoperations ", "app:doexit", "", "mess:x"})
        EXPECT_EQ(ParseCompanionWord(QString::fromLatin1(other)), CompanionWord::Other) << other;
}

TEST(WebAddresses, MakerSiteAndSchemes)
{
    // Without a maker's site both addresses stay empty, so no half-built link results.
    const TWebAddresses none = MakeWebAddresses(QString());
    EXPECT_TRUE(none.help.isEmpty());
    EXPECT_TRUE(none.email.isEmpty());
    // The site's closing slash is not doubled in the help address, and the mail address takes the
    // host alone, without port 8080.
    const TWebAddresses a = MakeWebAddresses(QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_EQ(a.help, QStringLiteral("http://127.0.0.1:8080/quorvex/help/"));
    EXPECT_EQ(a.email, QStringLiteral("mailto:support@127.0.0.1"));

    struct Row {
        const char *address;
        bool ok;
    } rows[] = {
        {"http://a.example/", true},   {"HTTPS://a.example/x?y", true}, {"mailto:me@a.example", true},
        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},  {"/usr/bin/xterm", false},
        {"ftp://a.example/", false},   {"http://", false},              {"", false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(IsOpenableWebAddress(QString::fromLatin1(r.address)), r.ok) << r.address;
}

// The session names a bus by its address or by the user's bus socket; a plain file of that name is none.
TEST(SessionBus, OnlyAnAddressOrTheUsersSocketNameABus)
{
    QTemporaryDir withSocket, withFile, empty;
    // Binding is enough to put a socket file at the path. Nothing listens on it, so a check that
    // tried to connect would be refused; the expected answer rests on the file's type.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(withSocket.filePath("bus"));
    // Strictly less, so that at least one zero byte from the initialised addr remains after the
    // copied path as its terminator.
    ASSERT_LT(size_t(path.size()), sizeof(addr.sun_path));
    std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    QFile file(withFile.filePath("bus"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An address of blanks counts as no address, and the runtime folder is then looked at. A
    // folder without a bus entry, or with a plain file of that name, gives no bus.
    const struct {
        QString address, runtime;
        bool none;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", QString(), false}, {QString(), withSocket.path(), false},
        {QString(), QString(), true},                        {QString(), empty.path(), true},
        {QString(), withFile.path(), true},                  {"  ", empty.path(), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NoSessionBus(c.address, c.runtime), c.none) << c.address.toStdString() << " " << c.runtime.toStdString();
    ::close(fd);
}
