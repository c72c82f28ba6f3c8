/*
 * Declares three constant tables of 128 UTF-16 units each.
 */
#pragma once
namespace qx {
extern const char16_t kCp1251High[128];
extern const char16_t kCp866High[128];
extern const char16_t kCp1250High[128];
} // namespace qx
