#pragma once
// The extraction rules of the built-in engines written as python3-lxml XPath: the yardstick the tests
// and benchmarks hold the extractor against. Each expression gives the list of hrefs from `doc`.
namespace qx::test {

struct Rule {
    int code;
    bool xml;
    const char *name;
    const char *xpath; // python expression giving the list of hrefs from `doc`
};

inline const Rule kRules[] = {
    {3, false, "google",
     "[h.xpath('(.//a)[1]/@href')[0] for h in doc.xpath('(//div[@class=\"med\" and @id=\"res\"])[1]//h3[@class=\"r\"]') "
     "if h.xpath('.//a')]"},
    {2, false, "yandex",
     "[l.xpath('(.//a)[1]/@href')[0] for l in doc.xpath('//li[starts-with(@class,\"cr\") or "
     "starts-with(@class,\"b-serp-item\")]') if l.xpath('.//a')]"},
    {2, true, "yandex-xml", "[u.text.strip() for u in doc.xpath('//url')]"},
    {6, false, "bing",
     "[d.xpath('(.//a)[1]/@href')[0] for d in doc.xpath('(//ul[@class=\"sb_results\" and "
     "@id=\"wg0\"])[1]//div[@class=\"sb_tlst\"]') if d.xpath('.//a')]"},
    {7, false, "mail", "[l.xpath('(.//a)[1]/@href')[0] for l in doc.xpath('//li[@class=\"num\"]') if l.xpath('.//a')]"},
    {4, false, "rambler",
     "[a.get('href') for _, a in __import__('itertools').takewhile(lambda p: p[1].get('class').strip() == "
     "'title n_title_%d' % p[0], enumerate(doc.xpath('//a[starts-with(@class,\"title n_title_\")]'), 1))]"},
    {5, false, "yahoo",
     "[''.join(d.xpath('.//span[@class=\"url\"]')[0].itertext()).replace(' ', '').replace('\\n', '').replace('\\r', '') for d in doc.xpath('//div[@class=\"res\"]') "
     "if d.xpath('.//div[@class=\"abstr\"]') and d.xpath('.//span[@class=\"url\"]')]"},
    {8, false, "aport",
     "[s.xpath('(.//a)[1]/@href')[0] for s in doc.xpath('(//div[@class=\"entries\"])[last()]//span[@class=\"title\"]') "
     "if s.xpath('.//a')]"},
};

inline const Rule *FindRule(int code, bool xml)
{
    for (const Rule &r : kRules)
        if (r.code == code && r.xml == xml)
            return &r;
    return nullptr;
}

} // namespace qx::test
