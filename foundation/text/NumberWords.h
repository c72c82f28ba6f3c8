#pragma once
// Numbers written in Russian words, with a unit word in the form the number demands ("одна тысяча",
// "две тысячи", "пять тысяч") and decimal fractions as whole units plus tenths ... ten-thousandths.
//
// Threads: the conversions keep their working state in an analyser of their own per call, so the
// program-wide analyser (NumberAnalyser()) and the free functions may be used from any thread at once.
#include "foundation/core/TObject.h"

#include <QString>
#include <cstdint>

struct TRusWord {
    uint8_t Gender = 1; // 1 masculine, 2 feminine, 0 neuter
    QString Stem;
    QString After1;
    QString After2to4;
    QString After0; // after 0 and 5 to 19
};

namespace rusword {
extern const TRusWord NoUnit;
extern const TRusWord Thousands;
extern const TRusWord Millions;
extern const TRusWord Billions;
extern const TRusWord WholePart;
// Tenths, hundredths, thousandths, ten-thousandths by number of decimals 1 to 4.
const TRusWord &Fraction(int decimals);
} // namespace rusword

// CountOfUnits flags.
enum : uint32_t { cuWriteZero = 1, cuMinus = 2, cuPlus = 4, cuDigits = 8 };
// AmountOfUnits flags.
enum : uint32_t { auZeroWhole = 1, auMinus = 2, auPlus = 4, auKeepZeros = 16 };

class TNumberAnalyser : public TObject {
    QX_OBJECT(TNumberAnalyser, TObject)
public:
    // Working steps over the current number (0 to 999) and unit word.
    void SetNumber(int32_t n);
    int32_t GetLevels(int level) const;
    uint8_t GetGender() const { return m_unit.Gender; }
    QString GetNumberInWord(int32_t value, int level) const;
    QString UnitWordInRightForm() const;
    QString Convert() const;
    QString ConvertToText(const TRusWord &unit, int32_t n);

    // The conversions; each works on an analyser of its own, so these are safe from any thread.
    // Word mode writes whole numbers up to 999 999 999 999 and throws std::out_of_range above that.
    QString CountOfUnits(const TRusWord &unit, uint32_t flags, int64_t value) const;
    QString AmountOfUnits(const TRusWord &unit, int decimals, uint32_t flags, double value) const;
    QString FloatToText(int decimals, double value) const;

private:
    TRusWord m_unit = TRusWord();
    int32_t m_number = -1;
    int32_t m_units = 0;
    int32_t m_tens = 0;
    int32_t m_hundreds = 0;
};

// The program-wide analyser.
const TNumberAnalyser &NumberAnalyser();

QString CountOfUnits(const TRusWord &unit, uint32_t flags, int64_t value);
QString AmountOfUnits(const TRusWord &unit, int decimals, uint32_t flags, double value);
// AmountOfUnits without a unit word, zero whole units and the minus sign written; a value that has no
// words (too large, not finite) comes back in digits.
QString FloatToText(int decimals, double value);
