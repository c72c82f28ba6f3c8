// The proxy import line rule and the group dialog's remembered parameters.
#include "web/proxy/ProxyImportLine.h"
#include "foundation/testsupport/Sanitizers.h"
#include "web/proxy/ProxyImportSettings.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kOrder = QStringLiteral("host\\port\\username\\password");

// One row of the rule table: line, order and delim go in, the rest is expected back. Refused rows
// expect four empty fields.
struct LineCase {
    const char *line;
    const char *order;
    const char *delim;
    bool accepted;
    const char *host, *port, *user, *pass;
};

} // namespace

TEST(ProxyImportLineTest, LineRuleTable)
{
    // Pieces are matched to names from left to right. In "h::u:p" the empty second piece ends the
    // reading, but the host is already set, so the line is accepted and u and p are dropped.
    // "80:u" fills both of its names and is still refused, because neither is the host.
    const LineCase cases[] = {
        {"1.2.3.4:8080", "host\\port\\username\\password", ":", true, "1.2.3.4", "8080", "", ""},
        {"h:80:u:p", "host\\port\\username\\password", ":", true, "h", "80", "u", "p"},
        {" h : 80 : u : p ", "host\\port\\username\\password", ":", true, "h", "80", "u", "p"},
        {"h:80:u:p:x", "host\\port\\username\\password", ":", false, "", "", "", ""},   // no fifth name
        {"h::u:p", "host\\port\\username\\password", ":", true, "h", "", "", ""},        // stops at the gap
        {"h   80   u", "host\\port\\username", " ", true, "h", "80", "u", ""},            // blanks as one
        {"80:h", "port\\host", ":", true, "h", "80", "", ""},
        {"h:80", "host\\port", ":", true, "h", "80", "", ""},
        {"h:80:3", "host\\port", ":", false, "", "", "", ""},
        {"h:80", "host\\bogus", ":", false, "", "", "", ""},                             // reaches the name
        {"h", "host\\bogus", ":", true, "h", "", "", ""},                                 // never reaches it
        {"80:u", "port\\username", ":", false, "", "", "", ""},                          // no host
        {"a:b", "host\\host", ":", true, "b", "", "", ""},                                // later value wins
        {"   ", "host\\port", ":", false, "", "", "", ""},
        {"", "host\\port", ":", false, "", "", "", ""},
        {"h;;80", "host\\port", ";;", true, "h", "80", "", ""},
        {"h:80", "HOST\\port", ":", false, "", "", "", ""},                               // exact names
        {"h:80:", "host\\port\\username", ":", true, "h", "80", "", ""},
    };
    for (const LineCase &c : cases) {
        qx::ProxyLineFields f;
        // Stale on purpose: ParseStringData has to overwrite or clear it, even for a refused line.
        f.host = QStringLiteral("stale");
        const bool ok = ParseStringData(QString::fromUtf8(c.line), QString::fromUtf8(c.order),
                                        QString::fromUtf8(c.delim), f);
        EXPECT_EQ(ok, c.accepted) << c.line << " / " << c.order;
        EXPECT_EQ(f.host, QString::fromUtf8(c.host)) << c.line;
        EXPECT_EQ(f.port, QString::fromUtf8(c.port)) << c.line;
        EXPECT_EQ(f.user, QString::fromUtf8(c.user)) << c.line;
        EXPECT_EQ(f.password, QString::fromUtf8(c.pass)) << c.line;
    }
    // The result is the zero-based place of the name in the default order, or -1 for an unknown
    // one; "user" fails because the name is "username".
    EXPECT_EQ(CheckStringType(u"host"), 0);
    EXPECT_EQ(CheckStringType(u"password"), 3);
    EXPECT_EQ(CheckStringType(u"user"), -1);
}

// A line the lists take as a proxy server: a host name and a port number; the field names of the
// dialog's example are none.
TEST(ProxyImportLineTest, AProxyLineNeedsAHostNameAndAPortNumber)
{
    const QString order = QString::fromUtf16(qx::kDefaultProxyFieldOrder);
    // Stricter than ParseStringData: the port must be a number from 1 to 65535, so 0 and 65536 are
    // refused at either end, and a lone "h" is refused for lack of a port.
    const std::pair<const char *, bool> cases[] = {
        {"1.2.3.4:8080", true},   {"proxy.example.com:3128:u:p", true}, {"host:port", false},
        {"host:port:username:password", false}, {"h", false}, {"h:0", false}, {"h:65536", false},
        {"h:65535", true},        {"a b:80", false},                     {"h..x:80", false},
    };
    for (const auto &[line, fits] : cases) {
        qx::ProxyLineFields f;
        EXPECT_EQ(qx::ParseProxyLine(QString::fromUtf8(line), order, u":", f), fits) << line;
        // A refused line leaves no host behind: "h:65536" ends with f.host empty although its
        // first piece is a fitting name.
        EXPECT_EQ(f.host.isEmpty(), !fits) << line;
    }
    // An order that goes beyond host and port gets a second, shorter example line; the shorter
    // orders give one.
    EXPECT_EQ(qx::ProxyLinesExample(order, u":"), "host:port:username:password\nhost:port");
    EXPECT_EQ(qx::ProxyLinesExample(u"port\\host", u";"), "port;host");
    EXPECT_EQ(qx::ProxyLinesExample(u"host", u":"), "host");
}

TEST(ProxyImportLineTest, BinaryAndHugeInputNeverCrash)
{
    QByteArray junk;
    // 131 is odd, so each run of 256 steps hits each byte value once. The 4096 bytes therefore
    // hold 16 line feeds, and the split gives 17 lines.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 131 + 7) & 0xFF));
    const QString text = QString::fromLatin1(junk);
    qx::ProxyLineFields f;
    int accepted = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        accepted += ParseStringData(line, kOrder, u":", f) ? 1 : 0;
    // How many lines pass is left open; getting here without a crash is the point.
    EXPECT_GE(accepted, 0);
    // A separator that never occurs gives the whole line as the host.
    EXPECT_TRUE(ParseStringData(u"a b c", kOrder, u"|", f));
    EXPECT_EQ(f.host, QStringLiteral("a b c"));
    // An empty separator takes the whole line too.
    EXPECT_TRUE(ParseStringData(u"a:b", kOrder, u"", f));
    EXPECT_EQ(f.host, QStringLiteral("a:b"));
}

// Gives each test its own temporary folder. The "list" folder in path() does not exist at first,
// so Save has to create it.
class ProxyImportSettingsTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath("list/chproxyserv_p.ini"); }
    QTemporaryDir m_dir;
};

TEST_F(ProxyImportSettingsTest, BlanksOfTheSeparatorRoundTrip)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    // Blanks at the ends of a value can be lost by ini readers that trim, so each is stored as
    // visible text; Load turns it back.
    EXPECT_EQ(qx::EncodeDelimiterBlanks(QStringLiteral(" : ")), QStringLiteral("[\\s]:[\\s]"));
    qx::ProxyImportSettings s;
    s.saveDefault = true;
    s.position = QStringLiteral("port\\host");
    s.delim = QStringLiteral(" ");
    s.type = 2;
    ASSERT_TRUE(s.Save(path()));
    const qx::ProxyImportSettings back = qx::ProxyImportSettings::Load(path());
    EXPECT_TRUE(back.saveDefault);
    EXPECT_EQ(back.position, s.position);
    EXPECT_EQ(back.delim, QStringLiteral(" "));
    EXPECT_EQ(back.type, 2);

    // Another reader of ini files sees the stored form.
    if (!QStandardPaths::findExecutable("crudini").isEmpty()) {
        QProcess p;
        p.start("crudini", {"--get", path(), "addproxylistparams", "delim"});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("[\\s]"));
    }
}

TEST_F(ProxyImportSettingsTest, UntickedSaveKeepsEarlierValues)
{
    EXPECT_EQ(qx::ProxyImportSettings::Load(path()).position, kOrder); // defaults without a file
    qx::ProxyImportSettings s;
    s.saveDefault = true;
    s.delim = QStringLiteral(";");
    ASSERT_TRUE(s.Save(path()));
    // With the flag off, Save still writes the flag itself but leaves the stored separator alone,
    // so ";" survives and "|" is dropped.
    s.saveDefault = false;
    s.delim = QStringLiteral("|");
    ASSERT_TRUE(s.Save(path()));
    const qx::ProxyImportSettings back = qx::ProxyImportSettings::Load(path());
    EXPECT_FALSE(back.saveDefault);
    EXPECT_EQ(back.delim, QStringLiteral(";"));
}

TEST_F(ProxyImportSettingsTest, UnwritableTargetFailsAndSaysSo)
{
    // A plain file named list keeps the folder from being created, which holds even for a user
    // whom permissions would not stop.
    QFile blocker(m_dir.filePath("list"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    QString error;
    EXPECT_FALSE(qx::ProxyImportSettings().Save(path(), &error));
    EXPECT_FALSE(error.isEmpty());
}
