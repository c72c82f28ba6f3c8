// qxcompetitors end to end: an .engq imported, its script refused until the user agrees, then the sites
// it reports for a query against a loopback engine, the user's site marked.
#include "CompetitorFixture.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/SecretKeyDamage.h"

#include <QProcess>

using namespace qx;
using namespace qx::test;

namespace {

class Qxcompetitors : public CompetitorFixture {
protected:
    struct Result {
        int rc = -1;
        QStringList lines;
        QString err;
    };
    Result tool(const QStringList &args)
    {
        QProcess p;
        p.setProgram(QX_COMPETITORS_TOOL);
        p.setArguments(QStringList{"--data", m_tmp.path()} + args);
        p.start();
        Result r;
        if (!p.waitForFinished(300000))
            return r;
        r.rc = p.exitCode();
        r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    static QStringList only(const QStringList &lines, const QString &kind)
    {
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(kind + '\t'))
                out << l;
        return out;
    }
};

TEST_F(Qxcompetitors, ImportRefuseAgreeAndRun)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console driver runs as a child process
    m_engine.routeBody("/search?q=%D0%BE%D0%BA%D0%BD%D0%B0", "text/plain",
                       "1|http://www.example.ru/|Example|0|0\n2|mysite.ru/a|Mine|0|1\n3||no more|0|0\n");
    const QString host = QString("127.0.0.1:%1").arg(m_engine.port());
    const QString engq = m_tmp.path() + "/loop.engq";
    ASSERT_TRUE(WriteWithStruct(engq, {QJsonObject{{"name", EngqSignature()}, {"marker", true}},
                                       EngineSection("Loop", QJsonObject{{"host", host},
                                                                         {"link", m_engine.url("/search?q=[query_text]")},
                                                                         {"script", kLinesScript}})}));
    Result r = tool({"import", engq});
    ASSERT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"added\tLoop", "Импортировано [1] поисковиков!"}));
    r = tool({"list"});
    EXPECT_EQ(r.lines, QStringList{"engine\tLoop\tchecked\tuntrusted\t" + host + "\t"});

    const QStringList run{"run", "--site", "MySite.ru", "--query", "окна", "--service-base",
                          m_fakes.Address("yandex.toolbar")};
    r = tool(run);
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_EQ(only(r.lines, "skipped"), QStringList{"skipped\tLoop"});
    EXPECT_TRUE(only(r.lines, "row").isEmpty());
    EXPECT_EQ(m_engine.requestCount(), 0);
    EXPECT_EQ(r.lines.last(), "status\tАнализ завершен..");

    r = tool(run + QStringList{"--trust"});
    EXPECT_EQ(r.rc, 0) << r.err.toStdString();
    EXPECT_TRUE(only(r.lines, "skipped").isEmpty());
    EXPECT_EQ(only(r.lines, "row"), (QStringList{"row\tLoop\t1\thttp://www.example.ru/\texample\t120\t0\t-",
                                                 "row\tLoop\t2\thttp://mysite.ru/a\tmine\t0\t0\tmy"}));
    EXPECT_EQ(only(r.lines, "message"), QStringList{"message\tLoop\tno more"});
    EXPECT_EQ(r.lines.last(), "status\tАнализ завершен..");
    EXPECT_EQ(tool({"list"}).lines, QStringList{"engine\tLoop\tchecked\ttrusted\t" + host + "\t"});

    // Exported and imported again over itself: replaced, unreviewed once more.
    const QString out = m_tmp.path() + "/out.engq";
    EXPECT_EQ(tool({"export", out, "loop"}).rc, 0);
    r = tool({"import", out, "--overwrite"});
    EXPECT_EQ(r.lines.first(), "replaced\tLoop");
    EXPECT_EQ(tool({"list"}).lines, QStringList{"engine\tLoop\tchecked\tuntrusted\t" + host + "\t"});
    EXPECT_EQ(tool({"trust", "Loop"}).rc, 0);

    // English texts (the shipped language file, as a first start puts it into the data root); an engine
    // page that cannot be had ends the run with an error.
    ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list"));
    ASSERT_TRUE(QFile::copy(QX_SOURCE_DIR "/projects/list/language.en.bin", m_tmp.path() + "/projects/list/language.en.bin"));
    m_engine.routeBytes("GET", "/search?q=x", "", 0, true);
    r = tool({"--lang", "en", "run", "--site", "s.ru", "--query", "x"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(r.lines.last().startsWith("status\tError: ")) << r.lines.last().toStdString();
    EXPECT_TRUE(r.lines.contains("status\tPreparing the analysis...")) << r.lines.join('\n').toStdString();

    EXPECT_EQ(tool({"delete", "Loop"}).rc, 0);
    EXPECT_TRUE(tool({"list"}).lines.isEmpty());
    EXPECT_EQ(tool({"import", m_tmp.path() + "/missing.engq"}).rc, 1);
    EXPECT_EQ(tool({"run", "--site", "s.ru"}).rc, 3);
}

} // namespace

// An imported engine whose proxy password comes in the clear while the key of stored secrets cannot be
// read: the import ends at that engine with the cause and exit code 1; the engines before it came in.
TEST_F(Qxcompetitors, AnImportThatCannotProtectAPasswordFailsWithTheCause)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console driver runs as a child process
    qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8()); // the driver inherits it
    const QString engq = m_tmp.path() + "/clear.engq";
    ASSERT_TRUE(WriteWithStruct(engq, {QJsonObject{{"name", EngqSignature()}, {"marker", true}},
                                       EngineSection("First", QJsonObject{{"host", "one.ru"}}),
                                       EngineSection("Clear", QJsonObject{{"host", "p.ru"}, {"proxy_host", "10.0.0.1"},
                                                                          {"proxy_port", "3128"}, {"proxy_pass", "open"}})}));
    {
        DamagedSecretKey damaged;
        const Result r = tool({"import", engq});
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.lines, QStringList{"added\tFirst"});
        EXPECT_TRUE(r.err.contains("[Clear]") && r.err.contains("10.0.0.1:3128") && damaged.NamesTheDamage(r.err))
            << qPrintable(r.err);
    }
    EXPECT_EQ(tool({"list"}).lines, QStringList{"engine\tFirst\tchecked\tuntrusted\tone.ru\t"});
    qunsetenv("XDG_CONFIG_HOME");
}
