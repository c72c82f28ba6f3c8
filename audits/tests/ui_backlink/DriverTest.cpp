// qxbacklinkwin against a loopback site: the checker opened from the main menu, pages added with a rule,
// checked, dumped, saved as a template and reloaded in a second run; a page file of 10,000 lines with
// blanks, "localhost", capitals, duplicates and NUL bytes; damaged layout, options and template index;
// a template written by python3 in Windows-1251; bad arguments exit 2.
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct DriverRun {
    int code = -1;
    QString out;
};

// The driver with the data root `home`, offscreen, without a proxy from the environment.
DriverRun driver(const QString &home, const QStringList &args)
{
    QStringList all{"-u", "http_proxy", "-u", "https_proxy", "QUORVEX_HOME=" + home, "QT_QPA_PLATFORM=offscreen",
                    QStringLiteral(QX_BACKLINKWIN_TOOL)};
    all << args;
    // The upper bound only turns a hang into a failure.
    const qx::test::ChildResult r = qx::test::RunChild("env", all, {}, 300000);
    return {r.exitCode, QString::fromUtf8(r.out)};
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section('/', 0, -2));
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(BackLinkWindowDriver, AddCheckDumpTemplateAndBadArguments)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    qx::TFakeHttpService site;
    site.routeBody("/a.html", "text/html", "<div><a href=\"http://my.ru/\">my</a></div>");
    site.routeBody("/b.html", "text/html", "<p>none</p>");
    QTemporaryDir home;
    const DriverRun first = driver(home.path(), {"--link", "<a href=\"http://my.ru/\">My</a>", "--threads", "2", "--rule", "4:div",
                                           "--add", site.url("/a.html") + "\n" + site.url("/b.html"), "--check",
                                           "--dump", "--save-template", "Shop", "--save-template", "x[y"});
    EXPECT_EQ(first.code, 0) << first.out.toStdString();
    const QStringList lines = first.out.split('\n');
    ASSERT_GE(lines.size(), 4) << first.out.toStdString();
    EXPECT_EQ(lines[0], "link: <a href=\"http://my.ru/\">My</a>");
    EXPECT_TRUE(lines[1].startsWith(site.url("/a.html") + QString::fromUtf8("\tДа\t"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(site.url("/b.html") + QString::fromUtf8("\tНет\t"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("Должно находиться в указанном тэге [div]")));
    EXPECT_TRUE(first.out.contains(QString::fromUtf8("status:\tВсего страниц: 2\tНайдено: 1\tОтсутствует: 1\tОшибки доступа: 0\tГотово")));
    EXPECT_TRUE(first.out.contains("disabled: --save-template OK"));

    // A second start reads the template back (case ignored): the pages, not checked, and the link.
    const DriverRun second = driver(home.path(), {"--load-template", "shop", "--dump"});
    EXPECT_EQ(second.code, 0);
    EXPECT_TRUE(second.out.startsWith("link: <a href=\"http://my.ru/\">My</a>\n")) << second.out.toStdString();
    EXPECT_TRUE(second.out.contains(site.url("/a.html") + "\t\t")) << second.out.toStdString();

    EXPECT_EQ(driver(home.path(), {"--threads", "6"}).code, 2);
    EXPECT_EQ(driver(home.path(), {"--rule", "6:5-101"}).code, 2);
    EXPECT_EQ(driver(home.path(), {"--bogus"}).code, 2);
    EXPECT_EQ(driver(home.path(), {"--add-file"}).code, 2);
}

TEST(BackLinkWindowDriver, TenThousandLinePageFileAndAnUnreadableOne)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    // Five kinds of line in turn: a page, the same page in capitals with a scheme, a blank line,
    // "localhost", the page's sibling with a NUL byte; half of them end in CR LF. The page box shows a
    // NUL as a blank, so that line is the sibling's address with " x" after it, as if typed so.
    QByteArray file;
    for (int i = 0; i < 10000; ++i) {
        const QByteArray k = QByteArray::number(i / 5);
        switch (i % 5) {
        case 0: file += "site" + k + ".test/p"; break;
        case 1: file += "HTTP://SITE" + k + ".TEST/P"; break;
        case 2: file += "   "; break;
        case 3: file += "localhost/x" + k; break;
        case 4: file += QByteArray("site") + k + ".test/q" + '\0' + "x"; break;
        }
        file += i % 2 ? "\r\n" : "\n";
    }
    const QString pages = home.path() + "/pages.txt";
    ASSERT_TRUE(WriteFile(pages, file));
    const DriverRun run = driver(home.path(), {"--link", "x", "--add-file", pages, "--dump"});
    ASSERT_EQ(run.code, 0) << run.out.left(2000).toStdString();
    QStringList rows = run.out.split('\n', Qt::SkipEmptyParts);
    // The add dialog named the "localhost" lines it leaves out (the first ten and how many more), and
    // was answered "add the others".
    const QStringList messages = rows.filter(QRegularExpression("^message: "));
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].contains(" | localhost/x0 | localhost/x1 | ")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("1990")) << messages[0].toStdString();
    rows.removeIf([](const QString &r) { return r.startsWith("message: "); });
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.takeFirst(), "link: x");
    EXPECT_EQ(rows.takeLast(), QString::fromUtf8("status:\tВсего страниц: 4000\tНайдено: 0\tОтсутствует: 0\tОшибки доступа: 0\tГотово"));
    ASSERT_EQ(rows.size(), 4000);
    for (int k = 0; k < 2000; k += 199) {
        EXPECT_EQ(rows[2 * k], QString("http://site%1.test/p\t\t\t\t\t").arg(k));
        EXPECT_EQ(rows[2 * k + 1], QString("http://site%1.test/q x\t\t\t\t\t").arg(k));
    }

    // A file that cannot be read (a folder) is a message; the run goes on.
    const DriverRun unreadable = driver(home.path(), {"--add-file", home.path(), "--dump"});
    EXPECT_EQ(unreadable.code, 0);
    EXPECT_TRUE(unreadable.out.startsWith("message: ")) << unreadable.out.toStdString();
}

TEST(BackLinkWindowDriver, DamagedFilesGiveTheDefaultsAndAreWrittenAnew)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    const QString folder = home.path() + "/projects/moreut/blinkcheck/";
    const QByteArray junk = QByteArray("\xff\xfe[Threads\n0=\x01\x02\n\0\0=\n[", 22) + QByteArray(300, '\x9c');
    ASSERT_TRUE(WriteFile(folder + "hcl.bin", junk));
    ASSERT_TRUE(WriteFile(folder + "params.ini", junk));
    ASSERT_TRUE(WriteFile(folder + "index.ini", junk + "\n[]\nHash=../../x\n[t]\nHash=zz\n"));
    const DriverRun run = driver(home.path(), {"--load-template", "t", "--dump"});
    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    // The template with a hash that names no file in the folder loads nothing.
    EXPECT_EQ(run.out, QString::fromUtf8("link: \nstatus:\tВсего страниц: 0\tНайдено: 0\tОтсутствует: 0\tОшибки доступа: 0\tГотово\n"));

    // The options written at close read back with configparser: five threads, the defaults.
    const qx::test::ChildResult ini = qx::test::RunChild(
        "python3", {"-c",
                    // Lines before the first section belong to none (the damaged file's are kept as they
                    // were); configparser is given the file from its first section on.
                    "import configparser,re,sys\nc=configparser.ConfigParser(strict=False)\nc.optionxform=str\n"
                    "t=open(sys.argv[1],encoding='utf-8').read()\n"
                    "c.read_string(t[re.search(r'^\\[[^\\]\\n]+\\]$',t,re.M).start():])\n"
                    "print(''.join(c['Threads'][str(i)] for i in range(10)), c['General']['ExistsLinkBold'])",
                    folder + "params.ini"});
    EXPECT_EQ(ini.exitCode, 0) << ini.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(ini.out).trimmed(), "0000100000 1");
}

TEST(BackLinkWindowDriver, AWindows1251TemplateWrittenByPythonIsShownAsWritten)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir home;
    const QString folder = home.path() + "/projects/moreut/blinkcheck/";
    ASSERT_TRUE(QDir().mkpath(folder + "Data"));
    // The typed-value stream: the 10-byte marker (3.123 as an extended), strings as a 32-bit length
    // and Windows-1251 bytes, a 64-bit page count, a 32-bit rule count, the rule's two bytes, three
    // strings, two 32-bit bounds and its name.
    const char *script = R"(
import struct, sys
folder = sys.argv[1]
marker = bytes.fromhex('08ac1c5a643bdfc70040')
def s(text): b = text.encode('cp1251'); return struct.pack('<i', len(b)) + b
h = '0123456789ABCDEF0123456789ABCDEF'
rule = marker + bytes([0, 4]) + s('div') + s('visibility:hidden,display:none') + s('noindex') \
     + struct.pack('<ii', 5, 70) + s('Должно находиться в указанном тэге [div]')
page = marker + s('http://пример.рф/страница') + marker + struct.pack('<i', 1) + rule
data = marker + s('<a href="http://мой.рф/">Мой сайт</a>') + marker + struct.pack('<q', 1) + page
open(folder + 'Data/' + h + '.bin', 'wb').write(data)
open(folder + 'index.ini', 'wb').write(('[Шаблон]\r\nHash=' + h + '\r\n').encode('cp1251'))
)";
    const qx::test::ChildResult made = qx::test::RunChild("python3", {"-c", script, folder});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const DriverRun run = driver(home.path(), {"--load-template", QString::fromUtf8("Шаблон"), "--dump"});
    EXPECT_EQ(run.code, 0) << run.out.toStdString();
    EXPECT_EQ(run.out, QString::fromUtf8("link: <a href=\"http://мой.рф/\">Мой сайт</a>\n"
                                         "http://пример.рф/страница\t\t\t\tДолжно находиться в указанном тэге [div]\t\n"
                                         "status:\tВсего страниц: 1\tНайдено: 0\tОтсутствует: 0\tОшибки доступа: 0\tГотово\n"));
}
