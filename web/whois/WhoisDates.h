#pragma once
// Registration dates read out of a whois answer, and the records the whois and location look-ups fill.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

struct TWhoisDomainInfo {
    QString CreatedDate; // year-month-day, or empty
    QString ExpiredDate; // year-month-day, or empty
    QString Source;      // the whole answer, lower-cased
    int32_t DaysLost = -1;
};

struct TGeoLocaleData {
    QString Country, CountryCode, Sity, Region, Source;
};

namespace qx {

const QStringList &WhoisCreationPrefixes();
const QStringList &WhoisExpiryPrefixes();

} // namespace qx

// The value after `prefix` on the first line (trimmed) that holds it and has a value: the character
// right after the prefix (usually ":") is skipped, then blanks.
QString SearchWordPrifix(const QString &prefix, const QString &answer);
// The first prefix that yields a value decides: its value in year-month-day (possibly empty).
QString SearchForMatch(const QStringList &prefixes, const QString &answer);
// The many date forms of whois servers to year-month-day; empty when no such form comes out.
QString CorrectDateFormat(const QString &text);
bool CheckCorrectDateFormatted(const QString &text);
// Whole days of a - b (the fraction cut off).
int64_t DiffDays(const QDate &a, const QDate &b);
// Fills CreatedDate, ExpiredDate and DaysLost of `info` from `source`, counting days from `today`.
void ParseWhoisData(const QString &source, TWhoisDomainInfo &info, const QDate &today);
// The four fields of a geo-IP answer (Source is left as it is).
void ParseGeoLocale(const QString &source, TGeoLocaleData &data);
