/*
 * Defines the section model's texts with their built-in Russian wording; %s takes the section's
 * name.
 */
#include "SectionStrings.h"

namespace qx::str {

QX_PROGRAM_STRING(sections_allsites, u"Все сайты");
QX_PROGRAM_STRING(sections_exists, u"Раздел [%s] уже существует! Укажите другое название раздела..");
QX_PROGRAM_STRING(sections_existsrename, u"Секция [%s] уже существует! Выберите другое название..");

} // namespace qx::str
