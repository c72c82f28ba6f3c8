/*
 * Checks whois, resolver and geolocation lookups for a URL without leaving the machine. A table
 * stands in for name resolution, and fake services loaded from fixtures answer the whois and geoip
 * requests. SetUp applies those fakes to the store and installs the table before each test body.
 * The tests compare both the results and the questions the fakes recorded, so a repeated call
 * shows whether an answer came from the cache.
 */
#include "ParamsFixture.h"
#include "web/http/HttpClass.h"
#include "web/params/ParamsWhois.h"
#include "web/params/ValParameterClass.h"
#include "web/tests/fakes/FakeServices.h"
#include "web/whois/NameLookup.h"

#include <QHash>

namespace {

// Names answered from a table, so no test waits for DNS.
class TableLookup : public qx::NameLookup {
public:
    QHash<QString, QString> ips, names;
    int asked = 0;
    QString IPv4Of(const QString &host) override
    {
        ++asked;
        // A host missing from the table yields an empty string, which is how nowhere.xyz stays
        // without an address.
        return ips.value(host);
    }
    QString NameOf(const QString &ip) override { return names.value(ip); }
};

class WhoisParams : public ParamsFixture {
protected:
    void SetUp() override
    {
        ParamsFixture::SetUp();
        QString error;
        // A failed load ends SetUp here: gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(m_fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
        m_fakes.Apply(*m_store);
        m_names.ips = {{"www.example.ru", "192.0.2.1"}, {"example.xyz", "198.51.100.7"}, {"kirill.ru", "192.0.2.9"}};
        m_names.names = {{"192.0.2.1", "host1.example.net"}};
        qx::SetNameLookup(&m_names);
        qx::RegisterWhoisTextFetches();
    }
    void TearDown() override
    {
        // The lookup was installed as a pointer to a member of this fixture, so it has to be
        // withdrawn before m_names is destroyed.
        qx::SetNameLookup(nullptr);
        ParamsFixture::TearDown();
    }
    std::vector<QByteArray> asked(const char *name) { return m_fakes.Whois(name).questions(); }

    qx::TFakeServices m_fakes;
    TableLookup m_names;
};

} // namespace

TEST_F(WhoisParams, TextParametersFromTheRegistryAndTheResolver)
{
    TValParameterClass p("http://www.example.ru/page");
    EXPECT_EQ(p.GetDataByAction_2(TColumnDataStringAction(2)), "192.0.2.1");
    EXPECT_TRUE(p.LastActionOk());
    EXPECT_EQ(p.GetDataByAction_2(TColumnDataStringAction(3)), "2031-05-15");
    EXPECT_EQ(p.GetDataByAction_2(TColumnDataStringAction(4)), "2004-05-14");
    EXPECT_EQ(p.GetDataByAction_2(TColumnDataStringAction(5)), "host1.example.net");
    EXPECT_EQ(m_names.asked, 1); // resolved once for the URL
    // The answer was cached: one question for both dates.
    EXPECT_EQ(asked("whois.ru"), (std::vector<QByteArray>{"example.ru"}));
    const TWhoisDomainInfo info = GetWhoisInfo(p, true, false);
    EXPECT_TRUE(info.Source.contains("domain:        example.ru"));
    EXPECT_GT(info.DaysLost, 2000);
}

TEST_F(WhoisParams, Windows1251AnswersAndUnreadableExpiry)
{
    TValParameterClass p("kirill.ru");
    const TWhoisDomainInfo info = GetWhoisInfo(p, true, false);
    EXPECT_TRUE(info.Source.contains(QString::fromUtf8("кирилл иванов")));
    EXPECT_EQ(info.CreatedDate, "");
    EXPECT_EQ(info.ExpiredDate, "");
    EXPECT_EQ(info.DaysLost, -1);
}

TEST_F(WhoisParams, FailuresCacheNothing)
{
    TValParameterClass p("silent.ru");
    p.HttpData()->SetTimeout(300);
    TWhoisDomainInfo info = GetWhoisInfo(p, true, false);
    EXPECT_TRUE(info.Source.isEmpty());
    EXPECT_EQ(info.DaysLost, -1);
    info = GetWhoisInfo(p, true, false);
    EXPECT_EQ(asked("whois.ru").size(), 2u); // asked again
    EXPECT_EQ(p.GetDataByAction_2(TColumnDataStringAction(3)), "");
    EXPECT_FALSE(p.LastActionOk());

    // No dot: nothing asked. An unknown top-level domain without an address: nothing asked either.
    p.SetfUrl("localhost");
    EXPECT_TRUE(GetWhoisInfo(p, true, false).Source.isEmpty());
    p.SetfUrl("nowhere.xyz");
    EXPECT_TRUE(GetWhoisInfo(p, true, false).Source.isEmpty());
    EXPECT_TRUE(asked("whois.ip.arin").empty());
}

TEST_F(WhoisParams, UnknownZonesAskArinAndFollowTheReferral)
{
    TValParameterClass p("example.xyz");
    const TWhoisDomainInfo info = GetWhoisInfo(p, false, false);
    EXPECT_TRUE(info.Source.contains("org"));
    EXPECT_EQ(asked("whois.ip.arin"), (std::vector<QByteArray>{"198.51.100.7"}));

    const TWhoisDomainInfo ip = GetWhoisIpInfo(p, "198.51.100.7");
    EXPECT_TRUE(ip.Source.contains("netname:        example-net"));
    EXPECT_EQ(asked("whois.ip.ripe"), (std::vector<QByteArray>{"198.51.100.7"}));
    // Cached: the same text, line breaks included.
    EXPECT_TRUE(ip.Source.endsWith('\n'));
    EXPECT_EQ(GetWhoisIpInfo(p, "198.51.100.7").Source, ip.Source);
    EXPECT_EQ(asked("whois.ip.ripe").size(), 1u);
    // A blank address counts as none and gives empty text.
    EXPECT_TRUE(GetWhoisIpInfo(p, " ").Source.isEmpty());
}

TEST_F(WhoisParams, LocationOfAnAddress)
{
    TValParameterClass p("www.example.ru");
    TGeoLocaleData geo = GetGeoLocaleIP(p);
    EXPECT_EQ(geo.Country, "Netherlands");
    EXPECT_EQ(geo.CountryCode, "NL");
    EXPECT_EQ(geo.Sity, "Amsterdam");
    EXPECT_EQ(geo.Region, "North Holland");
    GetGeoLocaleIP2(p, "192.0.2.1", geo);
    EXPECT_EQ(m_fakes.Http("geoip").requestCount(), 1); // cached
    GetGeoLocaleIP2(p, "192.0.2.9", geo); // malformed answer: no fields
    // geo still held Netherlands from the earlier call; the malformed answer has to clear it.
    EXPECT_EQ(geo.Country, "");
    GetGeoLocaleIP2(p, "203.0.113.5", geo); // 404: nothing at all, nothing cached
    EXPECT_TRUE(geo.Source.isEmpty());
    GetGeoLocaleIP2(p, "203.0.113.5", geo);
    EXPECT_EQ(m_fakes.Http("geoip").requestCount(), 4);
}
