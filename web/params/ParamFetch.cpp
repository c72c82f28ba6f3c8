#include "ParamFetch.h"

#include "web/captcha/Endpoints.h"

#include <QHash>
#include <mutex>

namespace {

struct CheckLink {
    QString endpoint;
    QString defaultAddress;
    QString path;
};

struct Registry {
    Registry();
    std::mutex lock;
    QHash<int, qx::RegisteredFetch> numeric;
    QHash<int, std::function<QString(TValParameterClass &)>> text;
    QHash<int, CheckLink> links;
};

// The browser addresses that show each value at its source (id 26 gets the site's IP appended).
Registry::Registry()
{
    const auto add = [this](std::initializer_list<int> ids, const char *endpoint, const char *address,
                            const char *path) {
        for (int id : ids)
            links.insert(id, {QString::fromLatin1(endpoint), QString::fromLatin1(address), QString::fromLatin1(path)});
    };
    add({2}, "yandex.catalogue", "http://yaca.yandex.ru", "/yca/cy/ch/[url_host]");
    add({4}, "yandex.catalogue", "http://yaca.yandex.ru", "/yandsearch?text=[url_link]&rpt=rs2");
    add({5}, "yandex.search", "http://yandex.ru", "/yandsearch?text=[url_host]");
    add({6}, "yandex.search", "http://yandex.ru",
        "/yandsearch?text=[url_link]&site=[url_host]&ras=1&site_manually=true&lr=225");
    add({7}, "yandex.blogs", "http://blogs.yandex.ru", "/search.xml?text=[url_host]");
    add({9}, "google.search", "http://www.google.com", "/search?hl=en&q=site:[url_link]&newwindow=1&filter=0");
    add({10}, "google.search", "http://www.google.com", "/search?hl=en&lr=&ie=UTF-8&q=link%3A[url_host]");
    add({11}, "dmoz.search", "http://search.dmoz.org", "/search?q=[url_host]");
    add({12, 13}, "yahoo.explorer", "http://siteexplorer.search.yahoo.com", "/search?p=[url_host]&fr=sfp");
    add({14}, "rambler.search", "http://nova.rambler.ru", "/search?sort=0&oe=1251&limit=50&filter=[url_host]");
    add({15, 16}, "rambler.search", "http://nova.rambler.ru", "/srch?query=link:[url_host]");
    add({17, 18}, "rambler.top100", "http://top100.rambler.ru", "/cgi-bin/counter_search?words=[url_host]&limit=10");
    add({19}, "mail.catalogue", "http://list.mail.ru", "/?q=[url_host]");
    add({20, 21}, "aport.catalogue", "http://catalog.aport.ru", "/search?r=[url_host]&That=cat&Base=aportCat&Tn=6&CL=0");
    add({22}, "bing.search", "http://www.bing.com", "/search?q=site%3A[url_host]");
    add({23}, "bing.search", "http://www.bing.com", "/search?q=-site%3A[url_host]+[url_host]&go=&form=QBNO");
    add({24}, "altavista.search", "http://www.altavista.com", "/web/results?itag=ody&q=site:[url_host]&kgs=0&kls=0");
    add({25}, "altavista.search", "http://www.altavista.com",
        "/web/results?itag=ody&q=-site:[url_host]+[url_host]&kgs=0&kls=0");
    add({26}, "bing.search", "http://www.bing.com", "/search?FORM=MSNH&q=IP:");
    add({27}, "alexa.siteinfo", "http://www.alexa.com", "/siteinfo/[url_host]");
}

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

bool qx::DigitsNumberRule(const QString &text, int64_t &value)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    bool ok = false;
    value = digits.toLongLong(&ok);
    if (!ok)
        value = 0;
    return ok;
}

void qx::RegisterParamFetch(TColumnDataAction id, std::shared_ptr<const ParamFetch> fetch, int figure)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().numeric.insert(int(id), {std::move(fetch), figure});
}

void qx::RegisterTextFetch(TColumnDataStringAction id, std::function<QString(TValParameterClass &)> fetch)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().text.insert(int(id), std::move(fetch));
}

void qx::RegisterCheckLink(TColumnDataAction id, const QString &endpoint, const QString &defaultAddress,
                           const QString &pathTemplate)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    registry().links.insert(int(id), {endpoint, defaultAddress, pathTemplate});
}

qx::RegisteredFetch qx::FindParamFetch(TColumnDataAction id)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    return registry().numeric.value(int(id));
}

std::function<QString(TValParameterClass &)> qx::FindTextFetch(TColumnDataStringAction id)
{
    std::lock_guard<std::mutex> guard(registry().lock);
    return registry().text.value(int(id));
}

QString qx::CheckLinkTemplate(TColumnDataAction id)
{
    CheckLink link;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        link = registry().links.value(int(id));
    }
    if (link.path.isEmpty())
        return {};
    QString base = EndpointAddress(link.endpoint, link.defaultAddress);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + link.path;
}
