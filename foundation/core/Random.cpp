/*
 * Draws uniform integers from a half-open range, with a separately seeded generator in each
 * thread.
 */
#include "Random.h"

#include <random>

namespace qx {

int32_t RandomRange(int32_t from, int32_t to)
{
    if (to <= from)
        return from;
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int64_t> pick(from, int64_t(to) - 1);
    return int32_t(pick(generator));
}

} // namespace qx
