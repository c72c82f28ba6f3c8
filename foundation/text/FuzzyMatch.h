#pragma once
// Similarity of two texts in percent: the share of short substrings (1 to a maximum length) of each text
// that also occur in the other, compared without regard to case.
#include <QString>
#include <cstdint>

struct TMatchCounts {
    uint32_t Tried = 0; // substrings taken from the first text
    uint32_t Found = 0; // of those, the ones that occur in the second text
};

// Every substring of `a` of `length` characters, and whether it occurs anywhere in `b`.
TMatchCounts Matching(const QString &a, const QString &b, int32_t length);

// 0 to 100; 0 when the maximum is below 1 or either text is empty.
int32_t IndistinctMatching(int32_t maxLength, const QString &input, const QString &standard);
