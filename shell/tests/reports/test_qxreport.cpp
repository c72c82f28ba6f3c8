// The qxreport driver: exit codes and messages.
#include <QDir>
#include "foundation/testsupport/Sanitizers.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QxReport, ExitCodesAndMessages)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir dir;
    const auto write = [&](const char *name, const char *text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString good = write("good.txt", "P\tPages\tpages\r\n\r\nV\tpages\tsite\t01.03.2024\t5\r\n");
    const QString empty = write("empty.txt", "");
    const QString unknown = write("unknown.txt", "P\tPages\tpages\nV\tother\tsite\t01.03.2024\t5\n");
    const QString bad = write("bad.txt", "P\tPages\tpages\nV\tpages\tsite\t2024-03-01\t5\n");
    struct Case {
        QStringList args;
        int code;
        QString message;
    } cases[] = {
        {{good, dir.filePath(QStringLiteral("ok.xlsx"))}, 0, QString()},
        {{QStringLiteral("--invert"), QStringLiteral("--no-notes"), QStringLiteral("--no-deviations"),
          QStringLiteral("--oldest-first"), good, dir.filePath(QStringLiteral("ok2.xlsx"))}, 0, QString()},
        {{empty, dir.filePath(QStringLiteral("e.xlsx"))}, 1, QStringLiteral("Нет данных для создания отчета")},
        {{unknown, dir.filePath(QStringLiteral("u.xlsx"))}, 1, QStringLiteral("Нет данных для создания отчета")},
        {{bad, dir.filePath(QStringLiteral("b.xlsx"))}, 1, QStringLiteral("line 2")},
        {{good, dir.filePath(QStringLiteral("missing/x.xlsx"))}, 1, QStringLiteral("Ошибка сохранения документа")},
        {{QStringLiteral("--bogus"), good, dir.filePath(QStringLiteral("x.xlsx"))}, 1, QStringLiteral("usage")},
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(QStringLiteral(QX_REPORT_TOOL), c.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), c.code) << c.args.join(u' ').toStdString();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        if (c.code == 0)
            EXPECT_TRUE(QFile::exists(c.args.last()));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("e.xlsx"))));
}

} // namespace
