// Whois servers answer in any form (up to a megabyte, lower-cased by the client): the dates read out of an
// answer are either empty or year-month-day, and the day count stays defined for any date.
#include "web/whois/WhoisDates.h"

#include <QDate>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckDate(const QString &date)
{
    if (!date.isEmpty() && !CheckCorrectDateFormatted(date))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).toLower();

    TWhoisDomainInfo info;
    ParseWhoisData(answer, info, QDate(2024, 3, 10));
    CheckDate(info.CreatedDate);
    CheckDate(info.ExpiredDate);
    if (info.ExpiredDate.isEmpty() && info.DaysLost != -1)
        std::abort();

    CheckDate(SearchForMatch(qx::WhoisCreationPrefixes(), answer));
    CheckDate(SearchForMatch(qx::WhoisExpiryPrefixes(), answer));
    SearchWordPrifix(QStringLiteral("created"), answer);
    // Each line on its own, as a date field's value.
    for (const QString &line : answer.split(u'\n'))
        CheckDate(CorrectDateFormat(line.trimmed()));

    TGeoLocaleData geo;
    ParseGeoLocale(answer, geo);
    return 0;
}
