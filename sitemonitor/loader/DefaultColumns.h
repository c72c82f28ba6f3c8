#pragma once
// The parameter columns a monitor gets the first time it opens without any: ten columns for Russian,
// ten for English. Each is saved right after it is set up.
#include <functional>

class TColumnListElements;

namespace qx {

// `step` (1..10, in the order the columns are made) before each column.
void CreateDefaultColumns(TColumnListElements &columns, bool russian, const std::function<void(int step)> &step);

} // namespace qx
