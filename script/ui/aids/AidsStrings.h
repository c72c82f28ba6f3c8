#pragma once
// Program strings of the editor's aids (keys in [Const_List] of the language file).
#include "foundation/locale/ProgramString.h"

namespace qx::str {

extern TProgramString _replace_word_info;   // the template offer of the info window (%s: the template's name)
extern TProgramString info_repleced_data;   // the info window's title
extern TProgramString info_name_str;        // "Информация!"
extern TProgramString no_match_found;       // "Совпадений не найдено!"
extern TProgramString SAskReplaceText;      // the replace confirmation's question

} // namespace qx::str
