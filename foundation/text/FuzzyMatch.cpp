#include "FuzzyMatch.h"

#include "foundation/core/CaseMapping.h"

#include <QVarLengthArray>
#include <algorithm>

// A substring of a of length n starting at i occurs in b exactly when the longest prefix of a[i..] that
// occurs somewhere in b is at least n long. That length is found for every i in one pass over the pairs
// (i, j) with the common-extension recurrence ext(i, j) = a[i] == b[j] ? 1 + ext(i + 1, j + 1) : 0, so the
// cost is |a| x |b| whatever the maximum length.

namespace {

// Short texts (the usual words) stay on the stack.
using Chars = QVarLengthArray<char16_t, 64>;
using Lengths = QVarLengthArray<int32_t, 64>;

Chars folded(const QString &text)
{
    Chars out;
    out.reserve(text.size());
    for (QChar c : text)
        out.push_back(qx::FoldCase(c.unicode()));
    return out;
}

// For every start i of a: the length of the longest prefix of a[i..] that occurs in b; with bInA, the
// same for every start j of b in a, from the same pass (ext(i, j) is the common extension both ways).
Lengths longestOccurring(const Chars &a, const Chars &b, Lengths *bInA = nullptr)
{
    const qsizetype na = a.size(), nb = b.size();
    Lengths best(na, 0);
    Lengths rowA(nb + 1, 0), rowB(nb + 1, 0);
    if (bInA)
        *bInA = Lengths(nb, 0);
    int32_t *next = rowA.data(), *cur = rowB.data();
    int32_t *bestB = bInA ? bInA->data() : nullptr;
    const char16_t *pb = b.data();
    for (qsizetype i = na; i-- > 0;) {
        const char16_t ca = a[i];
        int32_t top = 0;
        for (qsizetype j = 0; j < nb; ++j) {
            const int32_t ext = pb[j] == ca ? next[j + 1] + 1 : 0;
            cur[j] = ext;
            if (ext > top)
                top = ext;
            if (bestB && ext > bestB[j])
                bestB[j] = ext;
        }
        best[i] = top;
        std::swap(cur, next);
    }
    return best;
}

void addCounts(const Lengths &best, int32_t length, uint64_t &tried, uint64_t &found)
{
    const auto n = int64_t(best.size());
    if (length < 1 || n < length)
        return;
    tried += uint64_t(n - length + 1);
    for (int64_t i = 0; i + length <= n; ++i)
        if (best[qsizetype(i)] >= length)
            ++found;
}

} // namespace

TMatchCounts Matching(const QString &a, const QString &b, int32_t length)
{
    uint64_t tried = 0, found = 0;
    addCounts(longestOccurring(folded(a), folded(b)), length, tried, found);
    return {uint32_t(tried), uint32_t(found)};
}

int32_t IndistinctMatching(int32_t maxLength, const QString &input, const QString &standard)
{
    if (maxLength < 1 || input.isEmpty() || standard.isEmpty())
        return 0;
    const auto a = folded(input);
    const auto b = folded(standard);
    Lengths bInA;
    const auto aInB = longestOccurring(a, b, &bInA);
    const int32_t longest = int32_t(std::max(a.size(), b.size()));
    const int32_t last = std::min(maxLength, longest);
    uint64_t tried = 0, found = 0;
    for (int32_t n = 1; n <= last; ++n) {
        addCounts(aInB, n, tried, found);
        addCounts(bInA, n, tried, found);
    }
    if (tried == 0)
        return 0;
    const long double share = (long double)found / (long double)tried * 100.0L;
    return int32_t(share);
}
