/*
 * Translates between the small codes for frequency, priority and request method and their texts,
 * with both directions reading the same values so that a valid code survives the round trip.
 */
#include "sitemap_lib.h"

#include "SitemapStrings.h"

namespace {
const char *const kFreq[] = {"always", "hourly", "daily", "weekly", "monthly", "yearly", "never"};
}

QString GetChangeFreqByIndex(int index)
{
    return index >= 1 && index <= 7 ? QString::fromLatin1(kFreq[index - 1]) : QString();
}

QString GetChangeFreqByIndex2(int index)
{
    switch (index) {
    case 0: return qx::str::no_string;
    case 1: return qx::str::ch_freg1;
    case 2: return qx::str::ch_freg2;
    case 3: return qx::str::ch_freg3;
    case 4: return qx::str::ch_freg4;
    case 5: return qx::str::ch_freg5;
    case 6: return qx::str::ch_freg6;
    case 7: return qx::str::ch_freg7;
    default: return QString();
    }
}

int GetIndexChangeFreq(const QString &text)
{
    for (int i = 0; i < 7; ++i)
        if (text == QLatin1String(kFreq[i]))
            return i + 1;
    // An unknown word, including "Daily" with a capital, becomes 3, which is "daily".
    return text.isEmpty() ? 0 : 3;
}

QString GetPriorityByIndex(int index)
{
    if (index < 1 || index > 10)
        return QString();
    // 10 needs its own case, since the pattern would give "0.10".
    return index == 10 ? QStringLiteral("1.0") : QStringLiteral("0.%1").arg(index);
}

QString GetPriorityByIndex2(int index)
{
    const QString text = GetPriorityByIndex(index);
    // Code 11 also gives the "no" text here, whereas GetChangeFreqByIndex2 returns an empty string
    // out of range.
    return text.isEmpty() ? QString(qx::str::no_string) : text;
}

int GetIndexPriority(const QString &text)
{
    for (int i = 1; i <= 10; ++i)
        if (text == GetPriorityByIndex(i))
            return i;
    return text.isEmpty() ? 0 : 5;
}

QString GetMethodByIndex(int index)
{
    return index == 1 ? QStringLiteral("POST") : QStringLiteral("GET");
}
