// The key of stored secrets: made once, shared by programs that make it at the same moment, and never
// replaced when it is there but cannot be read.
#include "foundation/core/AtomicFile.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/secrets/SecretStrings.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

QString systemText(int err) { return QString::fromLocal8Bit(strerror(err)); }

// The cause of a key file of the wrong size.
QString damaged(const QString &path, const QString &found)
{
    return qx::ProgramText(qx::str::secret_key_damaged, {path, found, "32"});
}

class SecretKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldConfig); }

    QString keyPath() const { return qx::SecretBox::KeyFilePath(); }
    QByteArray keyBytes() const
    {
        QByteArray bytes;
        (void)qx::ReadWholeFile(keyPath(), bytes);
        return bytes;
    }
    // Every file in the key's folder.
    QStringList keyFolder() const
    {
        return QDir(QFileInfo(keyPath()).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_config;
    QByteArray m_oldConfig;
};

// qxsecret with the test's key folder; under strace with `trace` options when given.
qx::test::ChildResult secretTool(const QString &config, const QStringList &args, const QStringList &trace = {})
{
    QStringList line{"XDG_CONFIG_HOME=" + config};
    if (!trace.isEmpty())
        // LeakSanitizer cannot work under ptrace: in the sanitizer build a traced run would fail.
        line << "ASAN_OPTIONS=detect_leaks=0" << "strace" << "-qq" << trace;
    line << QX_SECRET_TOOL << args;
    return qx::test::RunChild("env", line, {}, 120000);
}

// A traced run's log of openat and read calls: the number (from 1) of its first read of the key file
// among all its reads (0 when it read no key), and whether the read strace made fail was the first
// read of the key after an opening of it.
struct KeyReads {
    int number = 0;
    bool injectedOnKey = false;
};

KeyReads keyReadsIn(const QString &log, const QString &keyPath)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    static const QRegularExpression read("^read\\((\\d+),");
    static const QRegularExpression opened("^openat\\(.*\"(.*)\".*\\) = (\\d+)");
    KeyReads out;
    int reads = 0;
    QString keyFd;
    bool firstOfKey = false; // the next read on keyFd is the first since the key was opened
    for (const QString &l : lines) {
        if (const auto m = opened.match(l); m.hasMatch()) {
            if (m.captured(1) == keyPath) {
                keyFd = m.captured(2);
                firstOfKey = true;
            } else if (m.captured(2) == keyFd) {
                keyFd.clear(); // the key's number now names another file
            }
        }
        if (const auto m = read.match(l); m.hasMatch()) {
            ++reads;
            const bool first = !keyFd.isEmpty() && m.captured(1) == keyFd && firstOfKey;
            if (first) {
                firstOfKey = false;
                if (out.number == 0)
                    out.number = reads;
            }
            if (l.contains(QLatin1String("(INJECTED")))
                out.injectedOnKey = first;
        }
    }
    return out;
}

// The tool run with its read of the key made to fail by `inject` ("error=EIO", "retval=0"). Which read
// that is comes from a traced run before; the sanitizer build's runtime reads files whose size differs
// from run to run (its own memory map), so the number can shift: a run whose failed read was another
// file's is counted and made again.
qx::test::ChildResult keyReadFailing(const QString &config, const QString &keyPath, const QStringList &args,
                                     const QString &inject, QString *problem)
{
    const QString log = config + "/reads.log";
    for (int attempt = 0; attempt < 20; ++attempt) {
        (void)secretTool(config, args, {"-o", log, "-e", "trace=openat,read"});
        const int number = keyReadsIn(log, keyPath).number;
        if (number == 0)
            break;
        const qx::test::ChildResult r =
            secretTool(config, args, {"-o", log, "-e", "trace=openat,read", "-e", QString("inject=read:%1:when=%2").arg(inject).arg(number)});
        if (keyReadsIn(log, keyPath).injectedOnKey) {
            QFile::remove(log);
            return r;
        }
    }
    QFile::remove(log);
    *problem = QStringLiteral("no run had its read of the key fail");
    return {};
}

} // namespace

// A key file that is there but cannot be read whole (cut short, too long, a folder in its place, a link
// to a file that is not there): every protection and every reading fails with the cause in the
// program's language, the file stays as it is, and once the key is back what it sealed opens again.
TEST_F(SecretKey, AKeyThatCannotBeReadIsAnErrorAndStays)
{
    const QString path = keyPath(), elsewhere = m_config.path() + "/unmounted/secret.key";
    struct Case {
        const char *name;
        std::function<void(const QString &path)> damage;
        QString cause;
    } cases[] = {
        {"cut short", [](const QString &p) { ASSERT_TRUE(qx::SaveFileAtomic(p, QByteArray(10, 'k'))); }, damaged(path, "10")},
        {"empty", [](const QString &p) { ASSERT_TRUE(qx::SaveFileAtomic(p, QByteArray())); }, damaged(path, "0")},
        {"too long", [](const QString &p) { ASSERT_TRUE(qx::SaveFileAtomic(p, QByteArray(40, 'k'))); },
         damaged(path, qx::ProgramText(qx::str::secret_key_more_than, {"32"}))},
        {"a folder", [](const QString &p) { ASSERT_TRUE(QFile::remove(p) && QDir().mkpath(p)); }, systemText(EISDIR)},
        // The key on a disk that is not there now: it must not be replaced by a new one.
        {"a link to a missing file", [&](const QString &p) { ASSERT_TRUE(QFile::remove(p) && QFile::link(elsewhere, p)); },
         qx::ProgramText(qx::str::secret_key_dangling, {path, elsewhere})},
    };
    bool ok = false;
    QString why;
    const QString sealed = qx::SecretBox::Protect("login", &ok, &why);
    ASSERT_TRUE(ok) << qPrintable(why);
    const QByteArray key = keyBytes();
    ASSERT_EQ(key.size(), 32);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.damage(keyPath());
        const QStringList damagedFolder = keyFolder();
        const QByteArray damaged = keyBytes();
        why.clear();
        EXPECT_EQ(qx::SecretBox::Protect("other", &ok, &why), "");
        EXPECT_FALSE(ok);
        EXPECT_TRUE(why.contains(keyPath()) && why.contains(c.cause)) << qPrintable(why);
        why.clear();
        EXPECT_EQ(qx::SecretBox::Unprotect(sealed, &ok, &why), "");
        EXPECT_FALSE(ok);
        EXPECT_TRUE(why.contains(keyPath()) && why.contains(c.cause)) << qPrintable(why);
        EXPECT_EQ(keyBytes(), damaged);
        EXPECT_EQ(keyFolder(), damagedFolder);

        QDir(keyPath()).removeRecursively();
        QFile::remove(keyPath());
        ASSERT_TRUE(qx::SaveFileAtomic(keyPath(), key, nullptr, qx::FileAccess::OwnerOnly));
        EXPECT_EQ(qx::SecretBox::Unprotect(sealed, &ok), "login");
        EXPECT_TRUE(ok);
    }

    // No key at all: reading says so; the first protection makes one.
    QFile::remove(keyPath());
    EXPECT_EQ(qx::SecretBox::Unprotect(sealed, &ok, &why), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, qx::ProgramText(qx::str::secret_no_key_file, {keyPath()}));
    const QString fresh = qx::SecretBox::Protect("again", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(qx::SecretBox::Unprotect(fresh, &ok), "again");
    EXPECT_EQ(keyFolder(), QStringList{"secret.key"});
}

// Opening and reading the key made to fail once (as too many open files, a failing disk or a read cut
// short would): the tool says why and ends with 1, and the key stays the same, so every secret it sealed
// still opens afterwards.
TEST_F(SecretKey, InjectedOpenAndReadFailuresNeverReplaceTheKey)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // strace and the tool are child programs
    if (!qx::test::RunChild("strace", {"-qq", "-o", "/dev/null", "true"}).Ok())
        GTEST_SKIP() << "strace cannot trace here";
    const QString config = m_config.path();
    const qx::test::ChildResult made = secretTool(config, {"protect", "login"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString sealed = QString::fromUtf8(made.out).trimmed();
    const QByteArray key = keyBytes();
    ASSERT_EQ(key.size(), 32);

    for (const QStringList &args : {QStringList{"protect", "other"}, QStringList{"unprotect", sealed}}) {
        const struct {
            const char *name;
            QStringList trace; // strace's options, or empty for a failed read of the key
            QString inject;
            QString cause;
        } faults[] = {
            {"open: too many open files", {"-o", "/dev/null", "-P", keyPath(), "-e", "trace=openat", "-e", "inject=openat:error=EMFILE"}, {}, systemText(EMFILE)},
            {"read: input/output error", {}, "error=EIO", systemText(EIO)},
            {"read: cut short", {}, "retval=0", damaged(keyPath(), "0")},
        };
        for (const auto &f : faults) {
            SCOPED_TRACE(args.first().toStdString() + ", " + f.name);
            QString problem;
            const qx::test::ChildResult r = f.trace.isEmpty() ? keyReadFailing(config, keyPath(), args, f.inject, &problem)
                                                              : secretTool(config, args, f.trace);
            ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
            EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
            const QString err = QString::fromLocal8Bit(r.err);
            EXPECT_TRUE(err.contains(keyPath()) && err.contains(f.cause)) << qPrintable(err);
            EXPECT_EQ(keyBytes(), key);
            EXPECT_EQ(keyFolder(), QStringList{"secret.key"});
        }
    }
    const qx::test::ChildResult read = secretTool(config, {"unprotect", sealed});
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, "login\n");
}

// Two programs saving their first secret at the same moment, with one key folder: both secrets open
// afterwards, whichever program made the key. A hundred times over.
TEST_F(SecretKey, TwoProgramsMakingTheKeyAtOnceShareIt)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the tools are child programs
    QStringList lost;
    for (int trial = 0; trial < 100; ++trial) {
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        const QString script = "for n in alpha beta; do XDG_CONFIG_HOME=\"$1\" \"$0\" protect $n --together \"$1/start\" 2 "
                               "> \"$1/$n.out\" 2> \"$1/$n.err\" & done; wait";
        const qx::test::ChildResult r = qx::test::RunChild("sh", {"-c", script, QX_SECRET_TOOL, config.path()});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        for (const QString name : {"alpha", "beta"}) {
            QByteArray out, err;
            (void)qx::ReadWholeFile(config.filePath(name + ".out"), out);
            (void)qx::ReadWholeFile(config.filePath(name + ".err"), err);
            bool ok = false;
            QString why;
            const QString plain = qx::SecretBox::Unprotect(QString::fromUtf8(out).trimmed(), &ok, &why);
            if (plain != name)
                lost << QString("trial %1, %2: %3 %4").arg(trial).arg(name, QString::fromUtf8(err), why);
        }
        EXPECT_EQ(QDir(config.filePath("quorvex")).entryList(QDir::Files | QDir::Hidden), QStringList{"secret.key"});
    }
    EXPECT_EQ(lost, QStringList());
}
