/*
 * Holds the Russian texts for building dictionaries and the synonym base from open sources:
 * captions, progress stages and error messages. Those with %s are patterns that the caller fills
 * in, as ReadThesaurus does with a file path through FillPattern. Each name has its extern
 * declaration in the header, so the two lists change together.
 */
#include "OpenDictsStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(opendictsbuildingpercent, u"Сборка %s");
QX_PROGRAM_STRING(opendictsbuildcaption, u"Сборка словарей");
QX_PROGRAM_STRING(opendictsmissingpackages, u"Для сборки словарей нужны пакеты Debian: %s.\r\n\r\nУстановите их "
                                            u"или загрузите словари с сервера обновлений.");
QX_PROGRAM_STRING(opendictslistfailed, u"Не удалось получить словоформы словаря (%s)");
QX_PROGRAM_STRING(opendictscannotread, u"Не удалось прочитать файл [%s]");
QX_PROGRAM_STRING(opendictscannotwrite, u"Не удалось записать [%s]");
QX_PROGRAM_STRING(opendictsnotreadback, u"Собранные словари не читаются: слово [%s] не найдено");
QX_PROGRAM_STRING(opendictsnoanalyses, u"В файле [%s] нет данных для словарей");
QX_PROGRAM_STRING(opendictsstagelisting, u"Чтение словаря Apertium..");
QX_PROGRAM_STRING(opendictsstagemorphy, u"Запись словарей морфологии..");
QX_PROGRAM_STRING(opendictsstagecheck, u"Проверка словарей..");
QX_PROGRAM_STRING(opendictsstagebase, u"Сборка базы синонимов..");
QX_PROGRAM_STRING(opendictsstageplace, u"Установка файлов..");
// The reason put in for %s starts on a line of its own.
QX_PROGRAM_STRING(opendictsfailed, u"Сборка словарей не удалась!\r\n%s");
QX_PROGRAM_STRING(dictsfailedfiles, u"Не загружены:");
QX_PROGRAM_STRING(opendictsbroadbasetitle, u"Широкая база (из тезаурусов)");
} // namespace qx::str
