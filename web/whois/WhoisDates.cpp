/*
 * Reads registration dates out of whois text, counts the days to expiry, and separately picks four
 * fields from a geo-IP answer. ParseWhoisData hands each prefix list to SearchForMatch, which gets
 * a line's value from SearchWordPrifix and passes it to CorrectDateFormat. Prefixes, weekdays and
 * months are matched in lower case with regard to case, so the whois text must be lower-cased
 * beforehand, as WhoisAsk does. An empty string means "no date" at each stage.
 */
#include "WhoisDates.h"

#include <QRegularExpression>

const QStringList &qx::WhoisCreationPrefixes()
{
    // Order matters: "created" stands last because it also matches a "created on: 2001-02-03"
    // line, where it would yield "on: 2001-02-03" as the value.
    static const QStringList list{QStringLiteral("domain registration date"), QStringLiteral("creation date"),
                                  QStringLiteral("record created on"), QStringLiteral("created on"),
                                  QStringLiteral("created")};
    return list;
}

const QStringList &qx::WhoisExpiryPrefixes()
{
    static const QStringList list{QStringLiteral("domain expiration date"), QStringLiteral("expiration date"),
                                  QStringLiteral("paid-till"), QStringLiteral("domain expires on")};
    return list;
}

QString SearchWordPrifix(const QString &prefix, const QString &answer)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &raw : answer.split(lineBreak)) {
        const QString line = raw.trimmed();
        const qsizetype at = line.indexOf(prefix);
        if (at < 0)
            continue;
        // The prefix may sit anywhere in the line. When the line ends right after it, the start
        // lies past the end, mid() gives an empty string and the search goes on to later lines.
        qsizetype i = at + prefix.size() + 1;
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        const QString value = line.mid(i);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString SearchForMatch(const QStringList &prefixes, const QString &answer)
{
    for (const QString &prefix : prefixes) {
        const QString value = SearchWordPrifix(prefix, answer);
        if (!value.isEmpty())
            return CorrectDateFormat(value);
    }
    return {};
}

bool CheckCorrectDateFormatted(const QString &text)
{
    // The pattern is not anchored, so text around the date is accepted too; ParseWhoisData applies
    // the strict form to the expiry date.
    static const QRegularExpression form(QStringLiteral("\\d{4}\\-\\d{2}\\-\\d{2}"));
    return form.match(text).hasMatch();
}

// Rewrites the text step by step until three hyphen-separated parts remain, then orders them. "wed
// jan 15 10:20:30 gmt 2025" loses its weekday and time, becomes "01 15 2025", then "01-15-2025",
// and comes out as "2025-01-15".
QString CorrectDateFormat(const QString &input)
{
    static const char *const weekdays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    static const char *const months[] = {"jan|01", "feb|02", "mar|03", "apr|04", "may|05", "jun|06",
                                         "jul|07", "aug|08", "sep|09", "oct|10", "nov|11", "dec|12"};
    static const QRegularExpression gmtTime(QStringLiteral("[\\s][0-9]{2}:[0-9]{2}:[0-9]{2}[\\s]*gmt"));
    static const QRegularExpression dayMonthYear(QStringLiteral("([0-9]{2}.*[0-9]{2}.*[0-9]{4})"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QString text = input.trimmed();
    bool weekdayForm = false;
    for (const char *day : weekdays) {
        const QString before = text;
        text.replace(QLatin1String(day) + u' ', QString());
        if (text != before) {
            weekdayForm = true;
            if (text.contains(QStringLiteral("gmt")))
                text.replace(gmtTime, QStringLiteral(" "));
            break;
        }
    }
    for (const char *row : months) {
        const QString entry = QLatin1String(row);
        const QString before = text;
        // Each row is a three-letter name, a bar and the number, so left(3) and mid(4) split it:
        // "jan" becomes "01".
        text.replace(entry.left(3), entry.mid(4));
        if (text != before)
            break;
    }
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Keeps just the stretch from day to year and drops what surrounds it: "15.01.2025 10:20:30"
    // becomes "15.01.2025". Text that starts with the year, such as "2025.01.15", does not match
    // and stays whole.
    const QRegularExpressionMatch m = dayMonthYear.match(text);
    if (m.hasMatch())
        text = m.captured(1).trimmed();
    // After a weekday the spaces separate the parts and must become hyphens; otherwise they are
    // padding, as in "15. 01. 2025".
    text.replace(u' ', weekdayForm ? QStringLiteral("-") : QString());
    if (text.isEmpty())
        return {};
    text.replace(u':', u'-').replace(u'.', u'-').replace(u'/', u'-');
    if (CheckCorrectDateFormatted(text))
        return text;
    const qsizetype first = text.indexOf(u'-');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'-', first + 1);
    const QString a = first < 0 ? text : text.left(first);
    const QString b = first < 0 ? QString() : (second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1));
    const QString c = second < 0 ? QString() : text.mid(second + 1);
    bool isNumber = false;
    const int bValue = b.toInt(&isNumber);
    // The weekday form puts the month first. Otherwise day-month is assumed unless the middle part
    // exceeds 12: "15-01-2025" and "01-15-2025" both give "2025-01-15".
    const QString result = weekdayForm || (isNumber && bValue > 12) ? c + u'-' + a + u'-' + b : c + u'-' + b + u'-' + a;
    return CheckCorrectDateFormatted(result) ? result : QString();
}

int64_t DiffDays(const QDate &a, const QDate &b)
{
    return b.daysTo(a);
}

void ParseWhoisData(const QString &source, TWhoisDomainInfo &info, const QDate &today)
{
    info.CreatedDate = SearchForMatch(qx::WhoisCreationPrefixes(), source).trimmed();
    info.ExpiredDate = SearchForMatch(qx::WhoisExpiryPrefixes(), source).trimmed();
    // -1 means the days are unknown and stays so unless both dates are found and the expiry is
    // valid; an expiry today or in the past gives 0.
    info.DaysLost = -1;
    if (info.CreatedDate.isEmpty() || info.ExpiredDate.isEmpty())
        return;
    // year-month-day read as a calendar date; anything else (a time left in it) is not a date.
    static const QRegularExpression ymd(QStringLiteral("\\A([0-9]{1,4})-([0-9]{1,2})-([0-9]{1,2})\\z"));
    const QRegularExpressionMatch m = ymd.match(info.ExpiredDate);
    const QDate expiry = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                                      : QDate();
    // Also catches well-formed but impossible dates such as 2025-02-30, which QDate treats as
    // invalid.
    if (!expiry.isValid()) {
        info.CreatedDate.clear();
        info.ExpiredDate.clear();
        return;
    }
    const int64_t days = DiffDays(expiry, today);
    info.DaysLost = int32_t(days < 0 ? 0 : days);
}

void ParseGeoLocale(const QString &source, TGeoLocaleData &data)
{
    const auto field = [&source](const char *name) {
        // Finds the quoted name, skips to the next quote and captures up to the closing one:
        // "geoplugin_city":"Oslo" yields Oslo. The quote required right after the name keeps
        // longer keys that merely begin with it from matching.
        const QRegularExpression re(QStringLiteral("%1[\\s]*['|\"][\\s]*[^'|\"]*['|\"]([^\"]+)['|\"]")
                                        .arg(QLatin1String(name)),
                                    QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = re.match(source);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    data.Country = field("geoplugin_countryName");
    data.CountryCode = field("geoplugin_countryCode");
    data.Sity = field("geoplugin_city");
    data.Region = field("geoplugin_region");
}
