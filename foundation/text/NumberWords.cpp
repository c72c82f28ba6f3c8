/*
 * Writes a number by cutting it into groups of three digits, each turned into hundreds, tens and
 * units words followed by a unit word whose ending depends on the last one or two digits.
 * AmountOfUnits splits a double into a whole part and a fraction and passes both to CountOfUnits,
 * which runs the groups through a local analyser. ConvertToText sets the unit and the number
 * before Convert reads them. The free functions share one const analyser, whose own fields the
 * conversions leave alone.
 */
#include "NumberWords.h"

#include "foundation/core/DelphiNumbers.h"

#include <cmath>
#include <stdexcept>

namespace rusword {
// Stem and endings are empty, so the number words stand alone.
const TRusWord NoUnit{1, {}, {}, {}, {}};
const TRusWord Thousands{2, QStringLiteral("тысяч"), QStringLiteral("а"), QStringLiteral("и"), {}};
const TRusWord Millions{1, QStringLiteral("миллион"), {}, QStringLiteral("а"), QStringLiteral("ов")};
const TRusWord Billions{1, QStringLiteral("миллиард"), {}, QStringLiteral("а"), QStringLiteral("ов")};
const TRusWord WholePart{2, QStringLiteral("цел"), QStringLiteral("ая"), QStringLiteral("ых"), QStringLiteral("ых")};

const TRusWord &Fraction(int decimals)
{
    static const TRusWord words[4] = {
        {2, QStringLiteral("десят"), QStringLiteral("ая"), QStringLiteral("ых"), QStringLiteral("ых")},
        {2, QStringLiteral("сот"), QStringLiteral("ая"), QStringLiteral("ых"), QStringLiteral("ых")},
        {2, QStringLiteral("тысячн"), QStringLiteral("ая"), QStringLiteral("ых"), QStringLiteral("ых")},
        {2, QStringLiteral("десятитысячн"), QStringLiteral("ая"), QStringLiteral("ых"), QStringLiteral("ых")},
    };
    // Clamps the index to the table: 0 or fewer decimals give tenths, more than 4 give
    // ten-thousandths.
    return words[decimals < 1 ? 0 : decimals > 4 ? 3 : decimals - 1];
}
} // namespace rusword

namespace {

// Entries 1 and 2 are empty because their words depend on gender and come from GetNumberInWord;
// zero has no word within a group.
const char *const kUnitsWords[20] = {
    "", "", "", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять",
    "десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать", "шестнадцать",
    "семнадцать", "восемнадцать", "девятнадцать"};
// Entry 1 is empty because 10 to 19 are whole words in kUnitsWords.
const char *const kTensWords[10] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят",
                                    "семьдесят", "восемьдесят", "девяносто"};
const char *const kHundredsWords[10] = {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот",
                                        "семьсот", "восемьсот", "девятьсот"};

// Four groups of three digits, billions being the highest; above this the % 1000 in CountOfUnits
// would silently lose digits.
constexpr uint64_t kLargestInWords = 999999999999ULL;

// 0 to 19: n mod 10, or n mod 100 when the tens digit is 1.
int32_t unitsLevel(uint64_t n)
{
    // 112 gives 12 and 125 gives 5, so one value picks both the word and the unit's ending.
    const auto lastTwo = int32_t(n % 100);
    return lastTwo >= 10 && lastTwo <= 19 ? lastTwo : lastTwo % 10;
}

QString formFor(const TRusWord &unit, int32_t level)
{
    // 21 arrives here as 1 and takes After1, while 11 stays 11 and takes After0.
    if (level == 1)
        return unit.Stem + unit.After1;
    if (level >= 2 && level <= 4)
        return unit.Stem + unit.After2to4;
    return unit.Stem + unit.After0;
}

} // namespace

void TNumberAnalyser::SetNumber(int32_t n)
{
    if (n == m_number)
        return;
    m_number = n;
    const int32_t a = n < 0 ? -n : n;
    m_units = unitsLevel(uint64_t(a));
    // A units level of 10 or more already contains the ten: 215 becomes hundreds 2, tens 0, units
    // 15.
    m_tens = m_units >= 10 ? 0 : (a / 10) % 10;
    m_hundreds = (a / 100) % 10;
}

int32_t TNumberAnalyser::GetLevels(int level) const
{
    switch (level) {
    case 1: return m_units;
    case 2: return m_tens;
    case 3: return m_hundreds;
    default: return 0;
    }
}

QString TNumberAnalyser::GetNumberInWord(int32_t value, int level) const
{
    if (level == 1) {
        if (value == 1)
            return m_unit.Gender == 2 ? QStringLiteral("одна")
                                      : m_unit.Gender == 0 ? QStringLiteral("одно") : QStringLiteral("один");
        if (value == 2)
            return m_unit.Gender == 2 ? QStringLiteral("две") : QStringLiteral("два");
        return value > 0 && value < 20 ? QString::fromUtf8(kUnitsWords[value]) : QString();
    }
    if (value < 1 || value > 9)
        return {};
    if (level == 2)
        return QString::fromUtf8(kTensWords[value]);
    if (level == 3)
        return QString::fromUtf8(kHundredsWords[value]);
    return {};
}

QString TNumberAnalyser::UnitWordInRightForm() const
{
    return formFor(m_unit, m_units);
}

QString TNumberAnalyser::Convert() const
{
    // An empty group writes nothing, not even its unit word, so 1000005 does not mention
    // thousands.
    if (m_number == 0)
        return {};
    QString out;
    for (int level = 3; level >= 1; --level) {
        const QString word = GetNumberInWord(GetLevels(level), level);
        if (!word.isEmpty())
            out += word + QLatin1Char(' ');
    }
    return out + UnitWordInRightForm() + QLatin1Char(' ');
}

QString TNumberAnalyser::ConvertToText(const TRusWord &unit, int32_t n)
{
    m_unit = unit;
    SetNumber(n);
    return Convert();
}

QString TNumberAnalyser::CountOfUnits(const TRusWord &unit, uint32_t flags, int64_t value) const
{
    if (value == 0 && !(flags & cuWriteZero))
        return {};
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and -value
    // would overflow.
    const uint64_t a = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    QString out;
    // Digits mode returns before the size check, so it has no upper limit.
    if (flags & cuDigits) {
        if (value < 0 && (flags & cuMinus))
            out = QStringLiteral("-");
        else if (value > 0 && (flags & cuPlus))
            out = QStringLiteral("+");
        return out + QString::number(a) + QLatin1Char(' ') + formFor(unit, unitsLevel(a));
    }
    if (value < 0 && (flags & cuMinus))
        out = QStringLiteral("минус ");
    else if (value > 0 && (flags & cuPlus))
        out = QStringLiteral("плюс ");
    else if (value == 0)
        return QStringLiteral("ноль ") + unit.Stem + unit.After0;
    if (a > kLargestInWords)
        throw std::out_of_range("number too large to be written in words");

    // A separate analyser holds the group state, which keeps this method const and free of shared
    // data.
    TNumberAnalyser work;
    out += work.ConvertToText(rusword::Billions, int32_t((a / 1000000000ULL) % 1000));
    out += work.ConvertToText(rusword::Millions, int32_t((a / 1000000ULL) % 1000));
    out += work.ConvertToText(rusword::Thousands, int32_t((a / 1000ULL) % 1000));
    // Convert is silent for a zero group, so the unit word is added here: 5000 still needs its
    // After0 form.
    if (a % 1000 == 0)
        out += unit.Stem + unit.After0;
    else
        out += work.ConvertToText(unit, int32_t(a % 1000));
    return out;
}

QString TNumberAnalyser::AmountOfUnits(const TRusWord &unit, int decimals, uint32_t flags, double value) const
{
    if (!std::isfinite(value))
        throw std::out_of_range("not a finite number");
    decimals = decimals < 0 ? 0 : decimals > 4 ? 4 : decimals;
    QString out;
    // The sign is written once here; the parts below are passed flags 0, so they do not repeat it.
    if (value > 0 && (flags & auPlus))
        out = QStringLiteral("плюс ");
    else if (!(value >= 0) && (flags & auMinus))
        out = QStringLiteral("минус ");

    const long double x = std::fabs((long double)value);
    // The extra 1 lets a value such as 999999999999.4 through and still bounds the casts to
    // int64_t. If rounding then lifts the whole part past the limit, CountOfUnits throws.
    if (x > (long double)kLargestInWords + 1)
        throw std::out_of_range("number too large to be written in words");
    // Without decimals the value is rounded here; otherwise the whole part is cut off and the
    // rounding is left to the fraction.
    int64_t whole = decimals == 0 ? qx::RoundHalfEven(x) : int64_t(std::truncl(x));
    long double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    int64_t fraction = qx::RoundHalfEven((x - (long double)whole) * scale);
    // A fraction that rounds up to a whole unit (2.99999 with 4 decimals) carries into the whole part.
    if (fraction >= int64_t(scale) && fraction > 0) {
        whole += 1;
        fraction = 0;
    }
    // Each dropped zero also lowers decimals, so the fraction's name still fits: 0.50 with 2
    // decimals goes from 50 hundredths to 5 tenths.
    if (!(flags & auKeepZeros))
        while (fraction != 0 && fraction % 10 == 0 && decimals > 0) {
            fraction /= 10;
            --decimals;
        }
    // Returns without `out`, so a value that rounds to zero loses its sign: -0.00001 with 4
    // decimals is plain "ноль".
    if (whole == 0 && fraction == 0)
        return QStringLiteral("ноль ") + unit.Stem + unit.After0;
    // CountOfUnits with flags 0 returns nothing for zero, so the zero whole part has to be written
    // here.
    if (whole == 0 && (flags & auZeroWhole))
        out += QStringLiteral("ноль целых ");
    if (fraction != 0) {
        out += CountOfUnits(rusword::WholePart, 0, whole);
        out += CountOfUnits(rusword::Fraction(decimals), 0, fraction);
        // After a fraction the unit takes this form whatever the digits: 2.5 with Millions ends in
        // "миллиона".
        out += unit.Stem + unit.After2to4;
    } else {
        out += CountOfUnits(unit, 0, whole);
    }
    return out;
}

QString TNumberAnalyser::FloatToText(int decimals, double value) const
{
    // Both std::out_of_range cases of AmountOfUnits, not finite and too large, end up as digits
    // here.
    try {
        return AmountOfUnits(rusword::NoUnit, decimals, auZeroWhole | auMinus, value);
    } catch (const std::exception &) {
        return qx::FloatToStr(value);
    }
}

const TNumberAnalyser &NumberAnalyser()
{
    static const TNumberAnalyser analyser;
    return analyser;
}

QString CountOfUnits(const TRusWord &unit, uint32_t flags, int64_t value)
{
    return NumberAnalyser().CountOfUnits(unit, flags, value);
}

QString AmountOfUnits(const TRusWord &unit, int decimals, uint32_t flags, double value)
{
    return NumberAnalyser().AmountOfUnits(unit, decimals, flags, value);
}

QString FloatToText(int decimals, double value)
{
    return NumberAnalyser().FloatToText(decimals, value);
}
