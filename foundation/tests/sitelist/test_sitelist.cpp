// The rules the site lists share: ids and site addresses that may name files, whole-or-nothing script
// saves, history passes that put their result in place only when they ran to the end, and the history
// table's read, pack and row delete.
#include "foundation/formats/Dbf.h"
#include "foundation/sitelist/HistoryTable.h"
#include "foundation/sitelist/SiteListFiles.h"

#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(SiteListFiles, OnlyIdsOf32HexDigitsNameFiles)
{
    const struct {
        const char *id;
        bool ok;
    } cases[] = {
        {"0123456789abcdef0123456789ABCDEF", true},
        {"0123456789ABCDEF0123456789ABCDE", false},   // 31
        {"0123456789ABCDEF0123456789ABCDEF0", false}, // 33
        {"0123456789ABCDEF0123456789ABCDEG", false},
        {"../../elsewhere/victim", false},
        {"../../../../../../../../../tmp/x1", false}, // 32 characters, not hex
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::IsListItemId(QString::fromUtf8(c.id)), c.ok) << c.id;
}

TEST(SiteListFiles, OnlyBareHostsNamePartsOfFiles)
{
    const struct {
        const char *address;
        bool ok;
    } cases[] = {
        {"example.test", true},
        {"127.0.0.1:8080", true},
        {"xn--d1acufc.xn--p1ai", true},
        {"сайт.рф", true},
        {"../../../escaped/evil", false},
        {"..", false},
        {".hidden", false},
        {"a..b", false},
        {"sub/dir", false},
        {"back\\slash", false},
        {"http://example.test", false},
        {"example.test:99999", false},
        {"with space", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qx::IsSiteAddressName(QString::fromUtf8(c.address)), c.ok) << c.address;
}

TEST(SiteListFiles, AScriptSaveThatRunsOutOfRoomKeepsTheOldScript)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    const QString path = dir.path() + "/mCl/script.txt";
    ASSERT_TRUE(qx::SaveScriptFile(path, "old script")); // the folder is made
    EXPECT_EQ(readAll(path), "old script");

    const QByteArray big(10 * 1024, 'x');
    EXPECT_EQ(qx::test::RunWithFileSizeLimit(4000, [&] { return qx::SaveScriptFile(path, big) ? 1 : 0; }), 0);
    EXPECT_EQ(readAll(path), "old script");
    EXPECT_EQ(QDir(dir.path() + "/mCl").entryList(QDir::Files), QStringList{"script.txt"});

    QString error;
    EXPECT_FALSE(qx::SaveScriptFile(dir.path() + "/mCl/script.txt/sub", "x", &error));
    EXPECT_TRUE(error.startsWith("Cannot write ")) << error.toStdString();
    ASSERT_TRUE(qx::SaveScriptFile(path, big));
    EXPECT_EQ(readAll(path), big);
}

TEST(SiteListFiles, AStoppedPassKeepsTheValuesTheSiteHad)
{
    std::mutex lock;
    std::vector<int> live{1, 2, 3};
    {
        qx::HistoryRebuild<std::vector<int>> pass;
        pass.Fresh().push_back(9);
        EXPECT_FALSE(pass.Finish(true, lock, [&](std::vector<int> &fresh) { live.swap(fresh); }));
    }
    EXPECT_EQ(live, (std::vector<int>{1, 2, 3}));
    qx::HistoryRebuild<std::vector<int>> pass;
    pass.Fresh() = {7, 8};
    EXPECT_TRUE(pass.Finish(false, lock, [&](std::vector<int> &fresh) { live.swap(fresh); }));
    EXPECT_EQ(live, (std::vector<int>{7, 8}));
}

} // namespace

namespace {

QByteArray tableBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The history table of the monitors (date, value, column) with these rows.
void makeHistory(TDBF &table, const QString &path, const std::vector<std::array<const char *, 3>> &rows)
{
    table.SetTableName(path);
    table.AddFieldDefs(QStringLiteral("pDate"), dbfCharacter, 15, 0);
    table.AddFieldDefs(QStringLiteral("pValue"), dbfCharacter, 65, 0);
    table.AddFieldDefs(QStringLiteral("pColumn"), dbfCharacter, 60, 0);
    table.CreateTable();
    for (const auto &row : rows) {
        table.Append();
        for (int f = 0; f < 3; ++f)
            table.SetFieldData(f + 1, QString::fromLatin1(row[size_t(f)]));
        table.Post();
    }
}

std::optional<qx::HistoryRowRank> largestValue(const TDBF &t)
{
    bool ok = false;
    const qint64 value = t.GetFieldData(2).trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return qx::HistoryRowRank{t.GetFieldData(1) + u'|' + t.GetFieldData(3), value};
}

} // namespace

// A pack stopped at any point, while it reads the rows or while it marks the duplicates, leaves the
// table byte for byte as it was; one that runs through keeps the best row of each key.
TEST(HistoryTable, AStopAnywhereLeavesTheTableAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("h.db");
    const std::vector<std::array<const char *, 3>> rows = {
        {"01.01.2024", "10", "A"}, {"01.01.2024", "12", "A"}, {"02.01.2024", "5", "A"}, {"02.01.2024", "5", "A"},
        {"02.01.2024", "x", "A"},  {"02.01.2024", "7", "B"},  {"01.01.2024", "3", "A"}};
    int calls = 0;
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        QFile::remove(path);
        TDBF table;
        makeHistory(table, path, rows);
        const QByteArray before = tableBytes(path);
        calls = 0;
        bool stop = false;
        const qx::HistoryPack packed = qx::PackHistoryTable(
            table, largestValue, [&] { return stop; }, [&](int) { stop = ++calls == stopAt; });
        table.Close();
        if (packed == qx::HistoryPack::Stopped) {
            EXPECT_EQ(tableBytes(path), before);
            continue;
        }
        ASSERT_EQ(packed, qx::HistoryPack::Packed);
        // A call per row, then one per mark (three of them): a stop asked at the last is too late.
        EXPECT_EQ(stopAt, int(rows.size()) + 3);
        table.Open();
        QStringList kept;
        for (int32_t r = 1; r <= table.RecordCount(); ++r) {
            table.GoToRecord(r);
            kept << table.GetFieldData(1) + u' ' + table.GetFieldData(2) + u' ' + table.GetFieldData(3);
        }
        EXPECT_EQ(kept, QStringList({"01.01.2024 12 A", "02.01.2024 5 A", "02.01.2024 x A", "02.01.2024 7 B"}));
        break;
    }
}

// A delete finds the row by what it holds: at its old number, or wherever the table has moved it; a row
// no longer there deletes nothing.
TEST(HistoryTable, ADeleteTakesTheRowItNames)
{
    QTemporaryDir dir;
    TDBF table;
    makeHistory(table, dir.filePath("h.db"), {{"01.01.2024", "10", "A"}, {"02.01.2024", "20", "A"}, {"03.01.2024", "30", "A"}});
    const auto holds = [](const char *date, const char *value) {
        return [=](const TDBF &t) { return t.GetFieldData(1) == QLatin1String(date) && t.GetFieldData(2) == QLatin1String(value); };
    };
    EXPECT_EQ(qx::DeleteHistoryRow(table, 3, holds("03.01.2024", "30")), 3);
    EXPECT_EQ(qx::DeleteHistoryRow(table, 1, holds("02.01.2024", "20")), 2); // number 1 holds another row
    EXPECT_EQ(qx::DeleteHistoryRow(table, 1, holds("02.01.2024", "20")), 0);
    EXPECT_EQ(qx::DeleteHistoryRow(table, 9, holds("01.01.2024", "10")), 1);
    EXPECT_TRUE(table.IsEmpty());
}

// A read goes from the last row to the first past the rows marked deleted, tells its progress only when
// the percent moves (however long the table), and ends at once on a stop.
TEST(HistoryTable, AReadPassesOverMarkedRowsAndTellsEachPercentOnce)
{
    QTemporaryDir dir;
    TDBF table;
    std::vector<std::array<const char *, 3>> rows(1000, {"01.01.2024", "1", "A"});
    rows[999] = {"02.01.2024", "x", "A"}; // not taken by the reader
    makeHistory(table, dir.filePath("h.db"), rows);
    for (const int32_t row : {1, 500, 998}) {
        table.GoToRecord(row);
        table.SetDeleteStatus(true);
    }
    std::vector<int32_t> read;
    std::vector<int> percents;
    const auto take = [&](int32_t row) {
        if (table.GetFieldData(2) == QLatin1String("x"))
            return false;
        read.push_back(row);
        return true;
    };
    ASSERT_TRUE(qx::ReadHistoryTable(table, [] { return false; }, take, [&](int p) { percents.push_back(p); }));
    ASSERT_EQ(read.size(), 996u);
    EXPECT_EQ(read.front(), 999);
    EXPECT_EQ(read.back(), 2);
    EXPECT_EQ(std::count(read.begin(), read.end(), 500), 0);
    std::vector<int> every(101);
    std::iota(every.begin(), every.end(), 0);
    EXPECT_EQ(percents, every); // each once, from 0 to 100 (row 2 is 99.8 % on)

    read.clear();
    int asked = 0;
    EXPECT_FALSE(qx::ReadHistoryTable(table, [&] { return ++asked > 10; }, take, {}));
    EXPECT_EQ(read.size(), 8u); // rows 1000 (not taken) and 998 (marked) among the ten
}

namespace {

QStringList liveRows(TDBF &table)
{
    QStringList rows;
    for (int32_t r = 1; r <= table.RecordCount(); ++r) {
        table.GoToRecord(r);
        if (!table.GetDeleteStatus())
            rows << table.GetFieldData(1) + u' ' + table.GetFieldData(2) + u' ' + table.GetFieldData(3);
    }
    return rows;
}

} // namespace

// A pack killed at any step (a row read, a mark, the write of the packed table) leaves the table
// readable as before; the next read clears away the half-written copy beside it, and the next pack
// finishes the work, marked rows included, although it finds no duplicates left.
TEST(HistoryTable, APackKilledAtAnyStepIsFinishedByTheNextReadAndPack)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the killed packs are forked child processes
    QTemporaryDir dir;
    const QString path = dir.filePath("h.db");
    // The duplicates lie in the first rows, so that a limit on the file size lets their marks through
    // and stops the packed copy, which is written from its start.
    std::vector<std::array<std::string, 3>> rows = {
        {"01.01.2024", "10", "A"}, {"01.01.2024", "12", "A"}, {"02.01.2024", "5", "A"}, {"02.01.2024", "5", "A"}};
    for (int day = 3; day <= 40; ++day)
        rows.push_back({QStringLiteral("%1.01.2024").arg(day, 2, 10, QChar('0')).toStdString(), "1", "B"});
    std::vector<std::array<const char *, 3>> rowTexts;
    for (const auto &r : rows)
        rowTexts.push_back({r[0].c_str(), r[1].c_str(), r[2].c_str()});
    QStringList packed;
    for (size_t i = 1; i < rows.size(); ++i)
        if (i != 3)
            packed << QString::fromStdString(rows[i][0] + ' ' + rows[i][1] + ' ' + rows[i][2]);
    const int steps = int(rows.size()) + 2; // a progress call per row read, then one per mark
    for (int killAt = 1; killAt <= steps + 1; ++killAt) {
        SCOPED_TRACE(killAt);
        QDir(dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        {
            TDBF table;
            makeHistory(table, path, rowTexts);
        }
        const qint64 full = QFileInfo(path).size();
        // Past the last mark the child dies in the write of the packed copy, at a file size limit.
        const bool inTheWrite = killAt > steps;
        const int child = qx::test::RunInForkedChild(
            [&] {
                if (!inTheWrite)
                    return;
                signal(SIGXFSZ, SIG_DFL);
                const rlimit none{0, 0}, limit{rlim_t(full / 3), rlim_t(full / 3)};
                setrlimit(RLIMIT_CORE, &none);
                setrlimit(RLIMIT_FSIZE, &limit);
            },
            [&] {
                TDBF table;
                table.SetTableName(path);
                table.Open();
                int calls = 0;
                qx::PackHistoryTable(table, largestValue, [] { return false; }, [&](int) {
                    if (++calls == killAt)
                        ::kill(::getpid(), SIGKILL);
                });
                return 0;
            });
        ASSERT_EQ(child, -1) << "the pack ran through";
        const QString copy = path + ".qxsave0";
        EXPECT_EQ(QFile::exists(copy), inTheWrite);

        TDBF table;
        table.SetTableName(path);
        table.Open();
        int read = 0;
        ASSERT_TRUE(qx::ReadHistoryTable(table, [] { return false; }, [&](int32_t) { return ++read > 0; }, {}));
        EXPECT_FALSE(QFile::exists(copy));
        EXPECT_EQ(qx::PackHistoryTable(table, largestValue, [] { return false; }, {}), qx::HistoryPack::Packed);
        EXPECT_EQ(table.RecordCount(), packed.size()); // the marked rows are gone from the file too
        EXPECT_EQ(liveRows(table), packed);
        EXPECT_EQ(qx::PackHistoryTable(table, largestValue, [] { return false; }, {}), qx::HistoryPack::Unchanged);
    }
}
