// The sitemap opener's clean-up of an older version's files.
#include "shell/services/SitemapCleanup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {

// A failed open ends only this helper, because ASSERT_TRUE returns from the function it stands in;
// the caller goes on with the failure recorded. The file closes with f, so its bytes are on disk
// before the clean-up runs.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The folder must end with a slash, because "sub" is appended to it directly. The sub/ prefix lets
// each row show that sub/c.db survives.
QStringList files(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        out << name;
    for (const QString &name : QDir(folder + QStringLiteral("sub")).entryList(QDir::Files, QDir::Name))
        out << QStringLiteral("sub/") + name;
    return out;
}

} // namespace

TEST(SitemapCleanup, AnswersAndFiles)
{
    struct Row {
        const char *name;
        const char *index; // null: no index.ini
        CleanupAnswer answer;
        bool opens;
        bool asked;
        // Split at spaces, so no name may contain one. Once index.ini exists, sitemap.ini goes in
        // every row, even on Cancel. Yes and No remove the same files and spare session_log.log,
        // though SESSION_LOG.LOG goes.
        const char *left;
    } rows[] = {
        {"no index", nullptr, CleanupAnswer::Yes, true, false,
         "a.db b.LOG SESSION_LOG.LOG session_log.log site.DB sitemap.ini sub/c.db"},
        {"no sections", "", CleanupAnswer::Yes, true, false,
         "a.db b.LOG index.ini SESSION_LOG.LOG session_log.log site.DB sub/c.db"},
        {"cancel", "[one.ru]\nx=1\n[two.ru]\n", CleanupAnswer::Cancel, false, true,
         "a.db b.LOG index.ini SESSION_LOG.LOG session_log.log site.DB sub/c.db"},
        {"no", "[one.ru]\nx=1\n[two.ru]\n", CleanupAnswer::No, true, true, "session_log.log sub/c.db"},
        {"yes", "[one.ru]\nx=1\n[two.ru]\n", CleanupAnswer::Yes, true, true, "session_log.log sub/c.db"},
    };
    for (const Row &r : rows) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QDir().mkpath(folder + QStringLiteral("sub"));
        for (const char *f : {"a.db", "site.DB", "b.LOG", "SESSION_LOG.LOG", "session_log.log", "sitemap.ini", "sub/c.db"})
            touch(folder + QLatin1String(f));
        // Null and "" differ here: null leaves index.ini out, while "" creates it empty, which
        // gives the case of an index without sections.
        if (r.index)
            touch(folder + QStringLiteral("index.ini"), r.index);

        bool asked = false;
        QStringList shown;
        TSitemapCleanupHooks hooks{[&](const QString &q) {
                                       asked = true;
                                       // EXPECT and not ASSERT, since this lambda returns a value
                                       // and ASSERT's bare return would not compile.
                                       EXPECT_TRUE(q.contains(QStringLiteral("Отмена - Ничего не делать")));
                                       return r.answer;
                                   },
                                   [&](const QStringList &sites) { shown = sites; }};
        EXPECT_EQ(RunSitemapCleanup(folder, hooks), r.opens) << r.name;
        EXPECT_EQ(asked, r.asked) << r.name;
        // The sites are shown only after a Yes that was really asked for; the first two rows carry
        // Yes too, but no question comes up there.
        EXPECT_EQ(shown.join(','), r.answer == CleanupAnswer::Yes && r.asked ? QStringLiteral("one.ru,two.ru") : QString())
            << r.name;
        QStringList want = QString::fromLatin1(r.left).split(' ');
        QStringList got = files(folder);
        want.sort(Qt::CaseInsensitive);
        got.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got, want) << r.name;
    }
}
