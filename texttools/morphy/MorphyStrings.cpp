/*
 * Defines the message for a dictionary set left partly placed.
 */
#include "MorphyStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(morphy_set_not_whole, u"Словари морфологии в [%s] размещены не до конца: %s");
} // namespace qx::str
