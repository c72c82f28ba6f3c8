#include "SitemapStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(no_string, u"Нет");
QX_PROGRAM_STRING(ch_freg1, u"Постоянно");
QX_PROGRAM_STRING(ch_freg2, u"Каждый час");
QX_PROGRAM_STRING(ch_freg3, u"Каждый день");
QX_PROGRAM_STRING(ch_freg4, u"Каждую неделю");
QX_PROGRAM_STRING(ch_freg5, u"Каждый месяц");
QX_PROGRAM_STRING(ch_freg6, u"Каждый год");
QX_PROGRAM_STRING(ch_freg7, u"Никогда");
} // namespace qx::str
