// A typed data file whose save is interrupted (the disk fills up, or the process dies half way)
// keeps its previous contents, which still load.
#include "FormatsTestUtil.h"
#include "foundation/formats/TypedValues.h"

namespace {

// Layout: a header, the record count, then for each record a header, its text and a closing
// header. A failed commit throws, so a test cannot go on with a file that was not saved.
void save(const QString &path, int records, bool commit = true)
{
    TObjectsStream out(path, fmCreate);
    out.WriteHeaderDataInfo();
    out.WriteData(int32_t(records));
    for (int i = 0; i < records; ++i) {
        out.WriteHeaderDataInfo();
        out.WriteData(QStringLiteral("record %1").arg(i));
        out.WriteHeaderDataInfo();
    }
    if (commit && !out.Commit())
        throw std::runtime_error(out.ErrorString().toStdString());
}

// Gives -1 if the first header cannot be read, otherwise the number of leading records that match
// what save() wrote. It stops at the first mismatch, so 10 means ten intact records in order.
int load(const QString &path)
{
    TObjectsStream in(path, fmShareDenyWrite);
    if (!in.ReadHeaderDataInfo())
        return -1;
    const int32_t count = in.GetCurrentDataInt();
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
        if (!in.ReadHeaderDataInfo() || in.GetCurrentDataString() != QStringLiteral("record %1").arg(i)
            || !in.ReadHeaderDataInfo())
            break;
        ++loaded;
    }
    return loaded;
}

} // namespace

TEST(InterruptedSave, DiskFullKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sites.bin");
    save(path, 10);
    const QByteArray before = fmt_test::readAll(path);
    // A thousand strings of about 40 characters go far past the 4096-byte limit. The result is 0
    // if Commit() reports the failure and 1 if it claims success.
    const int code = fmt_test::runWithFileSizeLimit(4096, [&] {
        TObjectsStream out(path, fmCreate);
        out.WriteHeaderDataInfo();
        for (int i = 0; i < 1000; ++i)
            out.WriteData(QStringLiteral("a longer record than the disk can take %1").arg(i));
        return out.Commit() ? 1 : 0; // the failure is reported
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fmt_test::readAll(path), before);
    EXPECT_EQ(load(path), 10);
    // The failed save must not leave a second file beside the old one either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sites.bin")});
}

TEST(InterruptedSave, CrashHalfWayKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sites.bin");
    save(path, 10);
    // The process ends with 250 strings written after a count of 500, and with no Commit().
    fmt_test::runAndDie([&] {
        TObjectsStream *out = new TObjectsStream(path, fmCreate); // never freed: the process dies
        out->WriteHeaderDataInfo();
        out->WriteData(int32_t(500));
        for (int i = 0; i < 250; ++i)
            out->WriteData(QStringLiteral("half"));
    });
    EXPECT_EQ(load(path), 10);
    // Whatever the dead process left behind must not stop the next save to the same path.
    save(path, 3);
    EXPECT_EQ(load(path), 3);
}
