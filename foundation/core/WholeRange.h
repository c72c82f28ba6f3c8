#pragma once
// A whole number a field or setting takes: the text's test (decimal, optional blanks before and a sign,
// 32-bit) and the values the code that reads it can use.
#include <QStringView>
#include <cstdint>
#include <limits>

namespace qx {

inline constexpr int32_t kWholeMax = std::numeric_limits<int32_t>::max();

struct WholeRange {
    int32_t min = 1;
    int32_t max = 0; // an empty range (min above max) marks a value that is no whole number
    constexpr bool Empty() const { return min > max; }
    constexpr bool Contains(int32_t value) const { return value >= min && value <= max; }
};

enum class WholeFit {
    Fits,     // a whole number within the range
    Missing,  // nothing but blanks
    Outside,  // letters, a fraction, a number outside the range or the 32-bit span
};

// How `text` fits `range`; `value` gets the number when it fits.
WholeFit FitWhole(QStringView text, WholeRange range, int32_t *value = nullptr);

} // namespace qx
