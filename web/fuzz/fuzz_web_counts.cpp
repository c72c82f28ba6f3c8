// The number rules, the whois date forms and the count readers on arbitrary text.
#include "web/params/CountText.h"
#include "web/whois/WhoisDates.h"

#include <QByteArray>
#include <QDate>

// Apart from the date, no result is checked: the input passes when each reader returns without a
// fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Shared by the calls below and not reset between them, so a later one may start from what an
    // earlier one left.
    int64_t v = 0;
    qx::Int64Rule(text, v);
    qx::Int32Rule(text, v);
    qx::Separated64Rule(text, v);
    qx::DigitsOnly64Rule(text, v);
    ParseRamblerTextResult(text);
    getTitledNumber(text);
    GetNumStr(text);
    DeleteAllNoNumber(text);
    ExtractString(text, QStringLiteral("<b>"), QStringLiteral("</b>"));
    GooglePRCheckSum(text);
    // An empty result is allowed; anything else the corrector returns must pass the format check.
    const QString date = CorrectDateFormat(text);
    if (!date.isEmpty() && !CheckCorrectDateFormatted(date))
        __builtin_trap();
    TWhoisDomainInfo info;
    // A fixed date, not the current day, keeps a failing input repeatable.
    ParseWhoisData(text, info, QDate(2024, 3, 10));
    TGeoLocaleData geo;
    ParseGeoLocale(text, geo);
    GetYandexCountBack(text, text, true);
    GetGoogleCountBack(text, text, v);
    GetRamblerCountSites(text, text, v);
    GetYahooCountSites(text, text);
    GetMsnCountBack(text, text, v);
    GetMailCountSearch(text, text, v);
    GetAportCountSearchDir(text, text, v);
    return 0;
}
