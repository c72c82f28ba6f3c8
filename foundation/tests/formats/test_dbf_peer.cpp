// A table written here is read by an independent dBase reader (Debian's python3-dbfread).
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/formats/Dbf.h"
#include "FormatsTestUtil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

// Strict decoding makes a byte sequence that is not valid UTF-8 end the script with an error,
// where a lenient reader would hide it behind a replacement character. JSON has no date type, so
// plain() turns dates into ISO text such as 2024-03-15. Iterating t gives the live records and
// t.deleted the ones marked as deleted.
const char kReader[] = R"(
import json, sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='utf-8', char_decode_errors='strict')
fields = [[f.name, f.type, f.length, f.decimal_count] for f in t.fields]
def plain(v):
    return v.isoformat() if hasattr(v, 'isoformat') else v
rows = [[plain(v) for v in r.values()] for r in t]
deleted = [[plain(v) for v in r.values()] for r in t.deleted]
print(json.dumps({'fields': fields, 'rows': rows, 'deleted': deleted}))
)";

// Tries the import in the same interpreter the test uses later. A missing interpreter, a timeout,
// a crash and a failed import all give false, so the test is skipped, not failed.
bool haveDbfread()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    return p.waitForFinished(int(qx::test::kWaitBound.count())) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TEST(DbfPeer, DbfreadReadsWhatTdbfWrote)
{
    // Has to come before haveDbfread(), which starts a child process itself.
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    if (!haveDbfread())
        GTEST_SKIP() << "python3-dbfread is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("peer.dbf");
    {
        TDBF db;
        db.SetTableName(file);
        db.AddFieldDefs(QStringLiteral("url"), dbfCharacter, 60, 0);
        db.AddFieldDefs(QStringLiteral("count"), dbfNumeric, 10, 0);
        db.AddFieldDefs(QStringLiteral("rate"), dbfFloat, 8, 3);
        db.AddFieldDefs(QStringLiteral("day"), dbfDate, 8, 0);
        db.AddFieldDefs(QStringLiteral("ok"), dbfLogical, 1, 0);
        db.CreateTable();
        // Values go in as text, in the order of the field definitions. Dates are day.month.year
        // with two digits for the year, and the checks below pin the century: 24 is read as 2024,
        // while 51 and 99 become 1951 and 1999.
        const QStringList rows[] = {
            {QStringLiteral("http://пример.рф/страница"), "1200", "2.5", "15.03.24", "True"},
            {QStringLiteral("deleted"), "1", "1", "01.01.99", "No"},
            {QStringLiteral("example.com"), "-7", "0.125", "31.12.51", "false"},
        };
        for (const QStringList &r : rows) {
            db.Append();
            // Field numbers start at 1, so r[0] goes to field 1.
            for (int i = 0; i < r.size(); ++i)
                db.SetFieldData(i + 1, r[i]);
            db.Post();
        }
        // Record numbers start at 1 too, so this is the "deleted" row. Marking it keeps its values
        // in the file, where the reader still finds them.
        db.GoToRecord(2);
        db.SetDeleteStatus(true);
        db.Close();
    }

    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader), file});
    ASSERT_TRUE(p.waitForFinished(int(qx::test::kWaitBound.count())));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QJsonObject out = QJsonDocument::fromJson(p.readAllStandardOutput()).object();

    // Field names defined in lower case are stored in upper case.
    const QJsonArray expectedFields = QJsonDocument::fromJson(R"([["URL","C",60,0],["COUNT","N",10,0],
        ["RATE","F",8,3],["DAY","D",8,0],["OK","L",1,0]])").array();
    EXPECT_EQ(out.value("fields").toArray(), expectedFields);

    const QJsonArray rows = out.value("rows").toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonArray first = rows[0].toArray();
    EXPECT_EQ(first[0].toString(), QStringLiteral("http://пример.рф/страница"));
    EXPECT_EQ(first[1].toInt(), 1200);
    EXPECT_DOUBLE_EQ(first[2].toDouble(), 2.5);
    EXPECT_EQ(first[3].toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(first[4].toBool(), true);
    const QJsonArray second = rows[1].toArray();
    EXPECT_EQ(second[0].toString(), QStringLiteral("example.com"));
    EXPECT_EQ(second[1].toInt(), -7);
    EXPECT_DOUBLE_EQ(second[2].toDouble(), 0.125);
    EXPECT_EQ(second[3].toString(), QStringLiteral("1951-12-31"));
    // toBool() also gives false for a JSON null, which is what a blank logical field would become,
    // so the type is checked first.
    EXPECT_TRUE(second[4].isBool());
    EXPECT_EQ(second[4].toBool(), false);

    const QJsonArray deleted = out.value("deleted").toArray();
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_EQ(deleted[0].toArray()[0].toString(), QStringLiteral("deleted"));
    EXPECT_EQ(deleted[0].toArray()[3].toString(), QStringLiteral("1999-01-01"));
}
