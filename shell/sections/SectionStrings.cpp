#include "SectionStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(sections_allsites, u"Все сайты");
QX_PROGRAM_STRING(sections_existsrename, u"Секция [%s] уже существует! Выбирите другое название..");

} // namespace qx::str
