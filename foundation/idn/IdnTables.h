#pragma once
// The stringprep tables of the IDN converter (generated into IdnTables.cpp by
// tools/gen_idn_tables.py). Every array is sorted by code point, for binary search.
#include <cstddef>
#include <cstdint>

namespace qx::idn {

struct CodeRange {
    char32_t first, last;
};
struct ReplaceEntry {
    char32_t from;
    uint16_t offset; // into kReplaceData
    uint8_t length;
};
struct CombiningEntry {
    char32_t cp;
    uint8_t cls;
};

extern const char32_t kMapNothing[];
extern const std::size_t kMapNothingCount;
extern const char32_t kGeneralProhibited[];
extern const std::size_t kGeneralProhibitedCount;
extern const char32_t kProhibit[];
extern const std::size_t kProhibitCount;
extern const CodeRange kProhibitRanges[];
extern const std::size_t kProhibitRangeCount;
extern const char32_t kReplaceData[];
extern const ReplaceEntry kReplaceMaps[];
extern const std::size_t kReplaceMapCount;
extern const CombiningEntry kCombiningClasses[];
extern const std::size_t kCombiningClassCount;

} // namespace qx::idn
