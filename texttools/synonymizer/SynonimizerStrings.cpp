/*
 * Defines the synonymizer's user-visible texts, in Russian, as the objects that the header
 * declares extern, so the window, its workers and the model refer to them by name. Many are
 * patterns: the %s and %d marks are filled by the code that shows the text, so their number, kind
 * and order form a contract with that code. Some hold HTML whose href values are command words
 * rather than addresses, and these have to match what the link handler expects. The Cyrillic sits
 * directly in UTF-16 literals, so the file's encoding must be the one the compiler reads.
 */
#include "SynonimizerStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(checkworddata, u"Анализ слова [%s]");
QX_PROGRAM_STRING(foloadingstopwordslist, u"Загрузка списка стоп-слов..");
// The detail goes on its own line in brackets; \r\n breaks the line here, while the HTML texts
// below use <BR>.
QX_PROGRAM_STRING(errorinphpmorphyanaliz, u"Ошибка морфологического анализа!\r\n[%s]");
QX_PROGRAM_STRING(erroringetsyndataexception, u"Ошибка доступа базы данных!\r\n[%s]");
// Takes eight values in this order: run time, original length, result length, the base's link
// target, the base's shown name, words processed, words replaced, uniqueness. The fourth and fifth
// both concern the base, but one lands inside the href after "base:" and the other is visible
// text, so swapping them breaks the link without any format error.
QX_PROGRAM_STRING(stringstatusreplasedsyn,
                  u"Время выполнения: <B>%s</B>, Символов: оригинал: <B>%s</B>, результат: <B>%s</B>        "
                  u"[Текущая база: <B><A href=\"base:%s\">%s</A></B>, сменить <A href=\"selectbase\">базу</A>]<BR>"
                  u"Всего обработано слов: <B>%s</B>, заменено: <A href=\"replasedwords\"><B>%s</B></A>, выделить "
                  u"<A href=\"selsynonim\">следующее</A> слово результата обработки<BR>"
                  u"________________________________________<BR><SUB>Уникальность текста: "
                  u"<FONT color=\"#0000FF\"><B>%s</B></FONT></SUB>");
QX_PROGRAM_STRING(preperetoinitproject, u"Инициализация проекта..");
QX_PROGRAM_STRING(initmorphylibraryobj, u"Инициализация библиотек морфологии..");
QX_PROGRAM_STRING(connectedtosqldatabase, u"Подключение к базе данных..");
QX_PROGRAM_STRING(loadingblacklistdata, u"Загрузка черного списка..");
QX_PROGRAM_STRING(preperetoinitprojectcomplited, u"Инициализация проекта завершена..");
// Two values, the link target after "base:" and then the visible name, in the same order as in the
// run status above.
QX_PROGRAM_STRING(succesinitproject,
                  u"Текущая база: <B><A href=\"base:%s\">%s</A></B>, сменить <A href=\"selectbase\">базу</A><BR>"
                  u"Для получения информации, воспользуйтесь <A href=\"proghelp\">справкой</A> программы.");
// Covers both a failure and an interrupted initialisation, so the wording must stay true for
// either. It takes no values; "selectbase" and "initself" are link commands and must survive
// translation unchanged.
QX_PROGRAM_STRING(errorinitsynserviceproject,
                  u"В процессе инициализации проекта произошел сбой, либо инициализация была прервана!<BR>Вы можете "
                  u"<A href=\"selectbase\">выбрать активную базу</A> до инициализации, для последующей загрузки.<BR><BR>"
                  u"Необходимо <B>повторить</B> инициализацию для начала работы!<BR>Нажмите <A href=\"initself\">"
                  u"инициализировать проект</A> для повторной загрузки текущей активной рабочей области.");
// A file name, not a phrase to show: translating it would point at a different file.
QX_PROGRAM_STRING(sc_general_synbasefile, u"ru_sdb.db");
QX_PROGRAM_STRING(sc_general_synbasetitle, u"Общая");
QX_PROGRAM_STRING(synbasemissingdownload,
                  u"База синонимов [%s] не найдена или не является базой синонимов!\r\n"
                  u"Загрузите базы синонимов (меню \"Словарь\", загрузка словарей) и повторите инициализацию.");
// The loader opens the load status strip with this text, before the first progress report replaces
// it.
QX_PROGRAM_STRING(preperetoloadudatalist, u"Подготовка к загрузке..");
// Stands in for the run status while the engine's own status is still empty, as just after
// StartRun clears it.
QX_PROGRAM_STRING(preperetostartsynonimize, u"Подготовка к анализу..");
QX_PROGRAM_STRING(getcurentbasecontrol, u"Управление текущей базой");
QX_PROGRAM_STRING(getselectdatabase, u"Выбрать базу для работы");
QX_PROGRAM_STRING(getanalizedwordlist, u"Просмотр списка обработанных слов");
QX_PROGRAM_STRING(getsynintextresultsel, u"Выделить следующий синоним в тексте");
QX_PROGRAM_STRING(getinitializeprojectnow, u"Инициализировать текущий проект");
QX_PROGRAM_STRING(gethelppageprog, u"Просмотр справки программы");
QX_PROGRAM_STRING(lookmorebasesandcontrolit, u"Остальные базы, управление списком баз словарей");
QX_PROGRAM_STRING(lookmorebasesandcontrolit1, u"Управление списком баз словарей");
// The bracketed part tells the reader the order of each listed pair, so it has to agree with how
// the rows are built.
QX_PROGRAM_STRING(captionoflistwordactions, u"Список обработанных слов [слово = синоним]");
QX_PROGRAM_STRING(erroringetassestomsword, u"Ошибка доступа к MS Word!");
// The & marks the next letter as the menu's keyboard mnemonic and is not displayed as such; a
// translation needs to place it anew.
QX_PROGRAM_STRING(doselnextsynonimresult, u"&Выделить следующий синоним");
QX_PROGRAM_STRING(doselectnextword, u"&Следующее обработанное слово");
QX_PROGRAM_STRING(addspecifywordtoblacklist, u"Добавить [%s] в черный список");
QX_PROGRAM_STRING(addwordtoblacklistwords, u"Добавить в черный список");
QX_PROGRAM_STRING(wordisaddedtoblacklist, u"Слово [%s] добавлено в черный список!");
QX_PROGRAM_STRING(synwindownotinbuild, u"Это окно не входит в данную сборку программы.");
QX_PROGRAM_STRING(synnodownloadpage, u"Адрес страницы загрузки словарей не задан.");
QX_PROGRAM_STRING(synopendialogtitle, u"Открыть файл");
QX_PROGRAM_STRING(synsavedialogtitle, u"Сохранить в файл");
QX_PROGRAM_STRING(restoreoriginalword, u"Вернуть [%s]");
QX_PROGRAM_STRING(selectathersynfromlist, u"Выбрать другой синоним");
// Takes an integer, unlike the %s patterns around it; so does the next one.
QX_PROGRAM_STRING(lookallsynonimofword, u"Просмотр всего списка синонимов слова (%d)");
QX_PROGRAM_STRING(allwordsformgetlist, u"Остальные варианты форм (%d)");
QX_PROGRAM_STRING(replaceonenywordtoword, u"&Заменить на указанное слово");
QX_PROGRAM_STRING(menudeleteworditem, u"Удалить слово");
// In this group of captions %s receives an editor's name, so one pattern serves both editors: with
// the name "Результат" the caption ends in "[Результат]".
QX_PROGRAM_STRING(clearnomatchspacesenuaction, u"&Удалить лишние пробелы [%s]");
QX_PROGRAM_STRING(getallprodlogenieonnewline, u"&Выстроить каждое предложение на новой строке [%s]");
QX_PROGRAM_STRING(dosortalllinesasesc, u"&Отсортировать все строки по возрастанию [%s]");
QX_PROGRAM_STRING(dosortalllinesasdesc, u"&Отсортировать все строки по убыванию [%s]");
QX_PROGRAM_STRING(clearallbreaklines, u"&Удалить все переносы строк [%s]");
QX_PROGRAM_STRING(creatpredlogenieclearbreakandspace, u"&Выстроить предложения, удалить переносы, пробелы [%s]");
QX_PROGRAM_STRING(replacenumberstonumberstext, u"&Заменить все числа на строковые эквиваленты [%s]");
QX_PROGRAM_STRING(mixeralltextdata, u"&Перемешать весь текст [%s]");
QX_PROGRAM_STRING(resulttextdataedit, u"Результат");
QX_PROGRAM_STRING(originaltextdataedit, u"Оригинал");
QX_PROGRAM_STRING(STextNotFound, u"Текст не найден!");
// Phrased as a yes/no question: agreeing widens the search from a selection to the whole text.
QX_PROGRAM_STRING(SNoSelectionAvailable, u"Нет выделенных фрагментов, выполнить поиск по всему тексту?");
QX_PROGRAM_STRING(synonymsforword, u"Синонимы для [%s]");
QX_PROGRAM_STRING(baseeditorrecords, u"Всего записей: %d");
QX_PROGRAM_STRING(baseeditorwordcolumn, u"Слово");
QX_PROGRAM_STRING(baseeditorcountcolumn, u"Кол-во синонимов");
QX_PROGRAM_STRING(wblistaddedwords, u"Добавлено слов: %d");
QX_PROGRAM_STRING(wblistfiledate, u"Дата сборки файла: %s");
// Two values, the base first and the reason second; the text also promises that nothing was added,
// so it suits only an import that left the base unchanged.
QX_PROGRAM_STRING(synbaseimportfailed, u"Ничего не добавлено: не удалось записать базу %s: %s");
QX_PROGRAM_STRING(synbasecheckdata, u"Проверка данных базы словаря..");
QX_PROGRAM_STRING(synbaseloading, u"Загрузка базы словаря..");
QX_PROGRAM_STRING(synbaseexporting, u"Экспорт базы..");
QX_PROGRAM_STRING(synbaseimporting, u"Импорт базы..");
QX_PROGRAM_STRING(synbase_no_separation, u"Без разделителя");
QX_PROGRAM_STRING(confirmreplaceoccurrence, u"Заменить это вхождение \"%s\"?");
} // namespace qx::str
