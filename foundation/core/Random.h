#pragma once
#include <cstdint>

namespace qx {
// A random integer in [from, to) from a per-thread generator; `from` when the range is empty.
int32_t RandomRange(int32_t from, int32_t to);
} // namespace qx
