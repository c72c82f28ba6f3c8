#include "foundation/ini/IniFile.h"
#include "web/proxy/ProxyRunCheck.h"
#include "foundation/testsupport/SecretKeyDamage.h"
#include "web/proxy/ProxySwitcher.h"

#include <QFile>
#include <QSet>
#include <QVector>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ProxySwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_path = m_dir.filePath("px.ini");
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QByteArray fileBytes() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList hosts(TProxySwitcherList &list, int calls)
    {
        QStringList out;
        for (int i = 0; i < calls; ++i) {
            TProxySwitcherItem *p = list.GetNextProxy();
            out << (p ? p->Host : QStringLiteral("-"));
        }
        return out;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    QString m_path;
};

} // namespace

TEST_F(ProxySwitcherTest, RotationModes)
{
    TProxySwitcherList list(m_path);
    for (const char *h : {"P1", "P2", "P3"})
        ASSERT_NE(list.AddNewProxy(h, "80", 0, "", "", true), nullptr);
    EXPECT_EQ(hosts(list, 6), (QStringList{"P1", "P2", "P3", "P1", "P2", "P3"}));
    list.SetfGetType(1);
    list.RestoryDobleIgnoreList();
    EXPECT_EQ(hosts(list, 4), (QStringList{"P3", "P2", "P1", "P3"}));
    list.SetfGetType(2);
    list.RestoryDobleIgnoreList();
    for (int cycle = 0; cycle < 5; ++cycle) {
        const QStringList got = hosts(list, 3);
        EXPECT_EQ(QSet<QString>(got.begin(), got.end()), (QSet<QString>{"P1", "P2", "P3"}));
    }
    list.SetfGetType(7);
    EXPECT_EQ(list.GetNextProxy(), nullptr);
}

TEST_F(ProxySwitcherTest, InactiveAndUsedProxies)
{
    TProxySwitcherList list(m_path);
    list.AddNewProxy("P1", "80", 0, "", "", true);
    TProxySwitcherItem *p2 = list.AddNewProxy("P2", "80", 0, "", "", false);
    list.AddNewProxy("P3", "80", 0, "", "", true);
    EXPECT_EQ(hosts(list, 4), (QStringList{"P1", "P3", "P1", "P3"}));

    // A used proxy switched off and on again within the cycle is not handed out twice.
    EXPECT_EQ(list.GetNextProxy()->Host, "P1");
    list.Proxy(0)->SetBool(0, false);
    list.Proxy(0)->SetBool(0, true);
    p2->SetBool(0, true); // joins the running cycle
    EXPECT_EQ(hosts(list, 3), (QStringList{"P2", "P3", "P1"}));

    list.SetUse(false);
    EXPECT_EQ(list.GetNextProxy(), nullptr);
    EXPECT_EQ(list.Current(), nullptr);

    TProxySwitcherList none(m_dir.filePath("none.ini"));
    EXPECT_EQ(none.GetNextProxy(), nullptr);
    none.AddNewProxy("off", "1", 0, "", "", false);
    EXPECT_EQ(hosts(none, 2), (QStringList{"-", "-"}));
}

TEST_F(ProxySwitcherTest, DuplicatesAndPersistence)
{
    {
        TProxySwitcherList list(m_path);
        ASSERT_NE(list.AddNewProxy("Host", "8080", 2, "user", "secret", true), nullptr);
        const QByteArray before = fileBytes();
        EXPECT_EQ(list.AddNewProxy("Host", "8080", 2, "user", "secret", true), nullptr);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_NE(list.AddNewProxy("host", "8080", 2, "user", "secret", true), nullptr); // case matters
        EXPECT_NE(list.Proxy(0)->ID, list.Proxy(1)->ID);
        list.SetfGetType(1);
        EXPECT_FALSE(fileBytes().contains("secret"));
    }
    TProxySwitcherList loaded(m_path, true);
    ASSERT_EQ(loaded.GetCount(), 2);
    const TProxySwitcherItem *p = loaded.Proxy(0);
    EXPECT_EQ(p->Host, "Host");
    EXPECT_EQ(p->Port, "8080");
    EXPECT_EQ(p->User, "user");
    EXPECT_EQ(p->Pass, "secret");
    EXPECT_TRUE(p->Active);
    EXPECT_EQ(p->Type, 2);
    EXPECT_EQ(loaded.GetType(), 1);
    EXPECT_EQ(loaded.Proxy(1)->Index, 1);

    loaded.DeleteProxy(0);
    loaded.DeleteProxy(5);
    TProxySwitcherList after(m_path, true);
    ASSERT_EQ(after.GetCount(), 1);
    EXPECT_EQ(after.Proxy(0)->Host, "host");
}

TEST_F(ProxySwitcherTest, LoadingOldFilesAndOddSections)
{
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[GeneralSectionInfo]\nGetType=1\n[A]\nHost=h1\nPort=1\nPass=plain\nActive=1\nType=9\n"
            "[generalsectioninfo]\nHost=odd\n[B]\nHost=h2\n");
    f.close();
    TProxySwitcherList list(m_path);
    list.LoadProxyList();
    ASSERT_EQ(list.GetCount(), 2); // the lower-case copy is the same section to an ini file
    EXPECT_EQ(list.GetType(), 1);
    EXPECT_EQ(list.Proxy(0)->Pass, "plain");
    EXPECT_EQ(list.Proxy(0)->Type, 9);
    EXPECT_FALSE(list.Proxy(1)->Active);
    EXPECT_EQ(list.GetNextProxy()->Host, "h1");

    // A second load changes nothing, even when the file changed.
    QFile g(m_path);
    ASSERT_TRUE(g.open(QIODevice::Append));
    g.write("[C]\nHost=h3\nActive=1\n");
    g.close();
    list.LoadProxyList();
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(ProxySwitcherTest, ProgressCanStopTheLoad)
{
    {
        TProxySwitcherList list(m_path);
        list.AddNewProxy("a", "1", 0, "", "", true);
        list.AddNewProxy("b", "1", 0, "", "", true);
    }
    TProxySwitcherList stopped(m_path);
    QVector<int> percents;
    stopped.LoadProxyList([&](void *, int percent) {
        percents << percent;
        return false;
    });
    EXPECT_EQ(stopped.GetCount(), 0);
    EXPECT_TRUE(stopped.Loaded());
    EXPECT_EQ(percents, QVector<int>{0});

    TProxySwitcherList full(m_path);
    percents.clear();
    full.LoadProxyList([&](void *, int percent) {
        percents << percent;
        return true;
    });
    EXPECT_EQ(full.GetCount(), 2);
    EXPECT_EQ(percents, (QVector<int>{0, 50}));
}

TEST_F(ProxySwitcherTest, ThreadsNeverShareAProxyWithinACycle)
{
    TProxySwitcherList list(m_path);
    for (int i = 0; i < 8; ++i)
        list.AddNewProxy(QString::number(i), "1", 0, "", "", true);
    std::mutex gotLock;
    QStringList got;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2; ++i) {
                TProxySwitcherItem *p = list.GetNextProxy();
                std::lock_guard<std::mutex> g(gotLock);
                got << p->Host;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(QSet<QString>(got.begin(), got.end()).size(), 8);
}

TEST_F(ProxySwitcherTest, AFailingProxyWaitsWhileOthersWork)
{
    TProxySwitcherList list(m_path);
    for (const char *h : {"P1", "P2", "P3"})
        list.AddNewProxy(h, "80", 0, "", "", true);
    const qx::ProxyLease first = list.LeaseNextProxy();
    ASSERT_EQ(first.host, "P1");
    for (int i = 0; i < qx::ProxyReports::kFailuresBeforeSkip; ++i)
        first.reportFailed();
    QStringList got;
    for (int i = 0; i < 4; ++i)
        got << list.LeaseNextProxy().host;
    EXPECT_EQ(got, (QStringList{"P2", "P3", "P2", "P3"}));
    // Working again: back in the rotation at once (it is not used in this cycle yet).
    first.reportWorked();
    EXPECT_EQ(list.LeaseNextProxy().host, "P1");

    // When every proxy fails, the rotation hands them out as before instead of going direct.
    for (int p = 0; p < 3; ++p) {
        const qx::ProxyLease lease = list.LeaseNextProxy();
        for (int i = 0; i < qx::ProxyReports::kFailuresBeforeSkip; ++i)
            lease.reportFailed();
    }
    list.RestoryDobleIgnoreList();
    got.clear();
    for (int i = 0; i < 3; ++i)
        got << list.LeaseNextProxy().host;
    EXPECT_EQ(got, (QStringList{"P1", "P2", "P3"}));

    // A lease taken before the item was deleted reports into nothing.
    const qx::ProxyLease stale = list.LeaseNextProxy();
    list.DeleteProxy(0);
    stale.reportFailed();
    EXPECT_EQ(list.GetCount(), 2);
}

// A run told to use proxies goes direct when its list has no ticked server: that is what it asks about.
TEST_F(ProxySwitcherTest, ProxiesAreMissingWhenNoneIsTicked)
{
    TProxySwitcherList list(m_path);
    EXPECT_FALSE(qx::ProxiesMissing(false, &list));
    EXPECT_FALSE(qx::ProxiesMissing(false, nullptr));
    EXPECT_TRUE(qx::ProxiesMissing(true, nullptr));
    EXPECT_TRUE(qx::ProxiesMissing(true, &list)) << "empty";
    ASSERT_NE(list.AddNewProxy("10.0.0.1", "3128", 0, "", "", false), nullptr);
    EXPECT_TRUE(qx::ProxiesMissing(true, &list)) << "only an unticked one";
    ASSERT_NE(list.AddNewProxy("10.0.0.2", "3128", 0, "", "", true), nullptr);
    EXPECT_FALSE(qx::ProxiesMissing(true, &list));
    EXPECT_FALSE(qx::NoProxiesQuestion().isEmpty());
}

// A password that cannot be protected (the key of stored secrets is there but damaged) is never
// written empty and never replaces the stored one: setting it fails with the cause and leaves the item
// and its file as they were, and a new proxy with such a password is not added at all. Once the key is
// back, the stored password reads as before.
TEST_F(ProxySwitcherTest, APasswordThatCannotBeProtectedIsNeverStoredEmpty)
{
    {
        TProxySwitcherList list(m_path);
        ASSERT_NE(list.AddNewProxy("h1", "80", 0, "u", "old-pw", true), nullptr);
    }
    TProxySwitcherList list(m_path, true);
    ASSERT_EQ(list.GetCount(), 1);
    ASSERT_EQ(list.Proxy(0)->Pass, "old-pw");
    qx::test::DamagedSecretKey damaged;
    const QByteArray before = fileBytes();

    QString why;
    EXPECT_FALSE(list.Proxy(0)->SetString(3, "new-pw", &why));
    EXPECT_TRUE(damaged.NamesTheDamage(why)) << qPrintable(why);
    EXPECT_EQ(list.Proxy(0)->Pass, "old-pw");
    EXPECT_EQ(list.Proxy(0)->Lease().password, "old-pw");
    EXPECT_EQ(fileBytes(), before);

    why.clear();
    EXPECT_EQ(list.AddNewProxy("h2", "81", 0, "u", "pw2", true, &why), nullptr);
    EXPECT_TRUE(damaged.NamesTheDamage(why)) << qPrintable(why);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(fileBytes(), before);
    // A duplicate says nothing: it is no failure of its password.
    why.clear();
    EXPECT_EQ(list.AddNewProxy("h1", "80", 0, "u", "old-pw", true, &why), nullptr);
    EXPECT_EQ(why, "");
    // Without a password there is nothing to protect.
    EXPECT_NE(list.AddNewProxy("h3", "82", 0, "", "", true, &why), nullptr);
    EXPECT_EQ(why, "");

    damaged.Restore();
    TProxySwitcherList again(m_path, true);
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.Proxy(0)->Pass, "old-pw");
    EXPECT_EQ(again.Proxy(0)->PasswordProblem(), "");
    EXPECT_EQ(again.Proxy(1)->Host, "h3");
}

// Many proxies added, changed and deleted in one go (the proxy list window's group commands) give the
// list and the file that one proxy at a time gives; a batch writes the file only when it ends.
TEST_F(ProxySwitcherTest, ManyAtOnceEndAsOneAtATime)
{
    const QVector<qx::ProxyCheckEntry> entries = {{"a", "80", 0, "", "", {}},        {"b", "81", 2, "u", "pw-3ky9", {}},
                                                  {"a", "80", 0, "", "", {}},        {"a", "80", 1, "", "", {}},
                                                  {"listed", "1", 0, "", "", {}},    {"c", "", 0, "", "", {}}};
    const QString onePath = m_dir.filePath("one.ini");
    struct Proxy {
        QString host, port, user, pass;
        bool active;
        int type;
        bool operator==(const Proxy &) const = default;
    };
    const auto read = [](const QString &path) {
        TProxySwitcherList list(path, true);
        QVector<Proxy> out;
        for (int i = 0; i < list.GetCount(); ++i) {
            const TProxySwitcherItem *p = list.Proxy(i);
            EXPECT_EQ(p->Index, i);
            out.append({p->Host, p->Port, p->User, p->Pass, p->Active, p->Type});
        }
        return out;
    };
    {
        TProxySwitcherList one(onePath);
        ASSERT_NE(one.AddNewProxy("listed", "1", 0, "", "", false), nullptr);
        for (const qx::ProxyCheckEntry &e : entries)
            one.AddNewProxy(e.host, e.port, uint8_t(e.type), e.user, e.password, false);
        TProxySwitcherList many(m_path);
        ASSERT_NE(many.AddNewProxy("listed", "1", 0, "", "", false), nullptr);
        int refused = 0;
        const QVector<TProxySwitcherItem *> added = many.AddNewProxies(entries, false, &refused);
        ASSERT_EQ(added.size(), 4); // the repeat and the listed one left out
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(added[1]->Pass, "pw-3ky9");
        // A password long enough that the protected text (base64 of random bytes) never holds it by chance.
        EXPECT_FALSE(fileBytes().contains("pw-3ky9"));
    }
    ASSERT_EQ(read(m_path).size(), 5);
    EXPECT_EQ(read(m_path), read(onePath));

    TProxySwitcherList list(m_path, true);
    const QByteArray before = fileBytes();
    {
        TProxySwitcherList::Batch batch(list);
        for (int i = 0; i < list.GetCount(); ++i)
            list.Proxy(i)->SetBool(0, true);
        list.DeleteProxies({4, 0, 1, 1, 99});
        EXPECT_EQ(fileBytes(), before);
    }
    const QVector<Proxy> left = read(m_path);
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0], (Proxy{"b", "81", "u", "pw-3ky9", true, 2}));
    EXPECT_EQ(left[1], (Proxy{"a", "80", "", "", true, 1}));
}
