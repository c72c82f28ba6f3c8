/*
 * Defines the keyword generator's interface texts, each under the identifier by which its header
 * declares it. The set covers load progress, refusals to start, the script's state and button
 * captions, and the file-open dialog.
 */
#include "KeyGenStrings.h"

namespace qx::str {
// "%s" is a slot for run-time text, so a translation has to keep it.
QX_PROGRAM_STRING(kg_loading, u"Загрузка страницы %s");
QX_PROGRAM_STRING(kg_notext, u"Укажите текст для генерации ключевых слов..");
QX_PROGRAM_STRING(kg_noscript, u"Скрипт обработки не установлен!");
QX_PROGRAM_STRING(kg_busy, u"Выполняется получение контента, пожалуйста, подождите..");
QX_PROGRAM_STRING(kg_prepare, u"Подготовка к выполнению анализа..");
QX_PROGRAM_STRING(kg_scriptset, u"Скрипт установлен!");
QX_PROGRAM_STRING(kg_scriptunset, u"Скрипт не установлен!");
QX_PROGRAM_STRING(kg_setscript, u"Установить код скрипта");
QX_PROGRAM_STRING(kg_changescript, u"Изменить код скрипта");
QX_PROGRAM_STRING(kg_opentitle, u"Открыть");
QX_PROGRAM_STRING(kg_openfilter, u"Text Files (*.txt);;Any Files (*)");
} // namespace qx::str
