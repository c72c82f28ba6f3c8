#include "EngineLinks.h"

#include "PositionStrings.h"
#include "web/captcha/Endpoints.h"
#include "web/params/CountText.h"
#include "web/params/ParamsCatalogue.h"

#include <QRegularExpression>

namespace {

// Defaults of the engines' search hosts (the ones the parameter fetchers share keep their addresses).
QString defaultAddress(const QString &name)
{
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("yandex.search"), QStringLiteral("http://yandex.ru")},
        {QStringLiteral("google.search"), QStringLiteral("http://www.google.com")},
        {QStringLiteral("rambler.search"), QStringLiteral("http://nova.rambler.ru")},
        {QStringLiteral("yahoo.search"), QStringLiteral("http://ru.search.yahoo.com")},
        {QStringLiteral("yahoo.search.en"), QStringLiteral("http://search.yahoo.com")},
        {QStringLiteral("bing.search"), QStringLiteral("http://www.bing.com")},
        {QStringLiteral("mail.search"), QStringLiteral("http://go.mail.ru")},
        {QStringLiteral("aport.search"), QStringLiteral("http://sm.aport.ru")},
    };
    return defaults.value(name);
}

} // namespace

QString qx::ExpandEndpoints(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("\\{endpoint:([A-Za-z0-9_.-]+)\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const QString name = m.captured(1);
        QString address = EndpointAddress(name, defaultAddress(name));
        while (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        out += address;
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

QString qx::PositionEngineCaption(int code)
{
    return GetColumnDataActionString(TColumnEnginesAction(code < 0 || code > 255 ? 255 : code));
}

QString qx::PositionEngineTemplate(int code)
{
    switch (code) {
    case peYandex: return str::position_link_yandex;
    case peGoogle: return str::position_link_google;
    case peRambler: return str::position_link_rambler;
    case peYahoo: return str::position_link_yahoo;
    case peBing: return str::position_link_bing;
    case peMail: return str::position_link_mail;
    case peAport: return str::position_link_aport;
    default: return {};
    }
}

QString qx::PositionEngineLink(int code, const QString &encodedQuery, const QString &region)
{
    QString link = ExpandEndpoints(PositionEngineTemplate(code));
    link.replace(QStringLiteral("[query_text]"), encodedQuery);
    link.replace(QStringLiteral("[region]"), region);
    return link;
}

QString qx::PositionPageSuffix(int code, int page)
{
    if (page < 2)
        return {};
    const auto n = int64_t(page);
    switch (code) {
    case peYandex:
    case peAport: return QStringLiteral("&p=%1").arg(n - 1);
    case peGoogle: return QStringLiteral("&start=%1").arg(10 * (n - 1));
    case peRambler: return QStringLiteral("&start=%1").arg(10 * n - 9);
    case peYahoo: return QStringLiteral("&b=%1").arg(10 * n - 9);
    case peBing: return QStringLiteral("&first=%1").arg(10 * n - 9);
    case peMail: return QStringLiteral("&sf=%1").arg(10 * (n - 1));
    default: return {};
    }
}

int64_t qx::PositionCountInPage(int code, const QString &page, const QString &title, bool xmlApi)
{
    int64_t count = 0;
    switch (code) {
    case peYandex: return GetYandexCountBack(page, title, xmlApi);
    case peGoogle: return GetGoogleCountBack(page, title, count) ? count : 0;
    case peRambler: return GetRamblerCountSites(page, title, count) ? count : 0;
    case peYahoo: return GetYahooCountSites(page, title);
    case peBing: return GetMsnCountBack(page, title, count) ? count : 0;
    case peMail: return GetMailCountSearch(page, title, count) ? count : 0;
    case peAport: return GetAportCountSearchDir(page, title, count) ? count : 0;
    default: return 0;
    }
}
