/*
 * Defines the editor aids' Russian texts; the %s in the first is replaced by the template's name
 * before it is shown.
 */
#include "AidsStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(_replace_word_info, u" Нажмите [<u>Пробел</u>] для <br> использования заготовки:<br> <b>%s</b> ");
QX_PROGRAM_STRING(info_repleced_data, u" Информация по замене ");
QX_PROGRAM_STRING(info_name_str, u"Информация!");
QX_PROGRAM_STRING(no_match_found, u"Совпадений не найдено!");
QX_PROGRAM_STRING(SAskReplaceText, u"Вы действительно хотите заменить найденное совпадение слов?");

} // namespace qx::str
