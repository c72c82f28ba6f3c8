/*
 * Defines the texts the header declares: program strings, each with a key and a built-in Russian
 * text. FillPattern, the helper for a pattern's one value, replaces the first "%s" and no other
 * placeholder, so a pattern's wording may change but its "%s" has to stay.
 */
#include "DictDownloadStrings.h"

namespace qx::str {
QX_PROGRAM_STRING(dictsmissingquestion,
                  u"Некоторые файлы, необходимые для корректной работы сервиса отсутствуют или повреждены!\r\n\r\n"
                  u"Вы хотите загрузить и установить недостающие для запуска сервиса файлы?");
// The three answers are spelled out in the text itself, so the meaning of Yes, No and Cancel in
// the code that asks must change together with these lines.
QX_PROGRAM_STRING(dictsbuildorloadquestion,
                  u"Некоторые файлы, необходимые для корректной работы сервиса отсутствуют или повреждены!\r\n\r\n"
                  u"Их можно собрать из словарей, установленных в системе (без интернета, около полуминуты), или "
                  u"загрузить с сервера обновлений.\r\n\r\n"
                  u"Да - Собрать из словарей системы\r\n"
                  u"Нет - Загрузить с сервера обновлений\r\n"
                  u"Отмена - Не запускать сервис");
QX_PROGRAM_STRING(dictsphpmorphydescription, u"Словари phpMorphy (%s)");
QX_PROGRAM_STRING(dictsbasedescription, u"База синонимов [%s]");
// The value brings its own percent sign, as in "Загрузка 45.20%".
QX_PROGRAM_STRING(dictsloadingpercent, u"Загрузка %s");
QX_PROGRAM_STRING(dictsloadcomplete, u"Загрузка завершена!");
// Takes a number through "%d", which FillPattern does not look for.
QX_PROGRAM_STRING(dictsnotloaded, u"%d не загружены!");
// The build puts a folder between the brackets and adds the reason after a space.
QX_PROGRAM_STRING(dictscopyerror, u"Ошибка копирования файла [%s]!");
QX_PROGRAM_STRING(dictsnotplacedset, u"Не установлен: другие файлы словарей не загружены");
QX_PROGRAM_STRING(dictsindexnottrusted, u"Список файлов сервера не прошел проверку!");
QX_PROGRAM_STRING(dictsfilenottrusted, u"Файл [%s] не прошел проверку!");
QX_PROGRAM_STRING(dictsnoupdatekey,
                  u"В этой сборке программы нет ключа сервера обновлений: файлы не загружаются!");
QX_PROGRAM_STRING(dictsnoupdateserver, u"Адрес сервера обновлений не задан (Настройки, Общие настройки): файлы не "
                                             u"загружаются!");
QX_PROGRAM_STRING(dictsnoscaner, u"No Data Scaner Assigned!");
QX_PROGRAM_STRING(dictsnewbasetitle, u"База синонимов №3");
QX_PROGRAM_STRING(dictsinformationtitle, u"Информация");
// The <B> and <BR> tags need a display that reads rich text; plain text would show them as they
// are.
QX_PROGRAM_STRING(dictsinformationtext,
                  u"Файлы, не имеющие \"флажков\" <B>обязательны</B> для загрузки!<BR><BR>Файлы с флажками не "
                  u"обязательны для загрузки, но могут быть скачены и<BR>установлены совместно с обязательными "
                  u"файлами, если \"флажок\" будет установлен!");
QX_PROGRAM_STRING(synbaselistinit, u"Инициализация списка баз словарей..");
QX_PROGRAM_STRING(synbasefilenotfound, u"Файл базы данных не найден!");
QX_PROGRAM_STRING(synbasebadformat, u"Файл поврежден или неизвестный формат!");
QX_PROGRAM_STRING(synbaseaccesserror, u"Ошибка доступа к базе словаря!");
QX_PROGRAM_STRING(synbasebadfilename, u"Недопустимое имя файла базы!");
QX_PROGRAM_STRING(synbasefileexists, u"Файл [%s] существует! Задайте другое имя файла!");
QX_PROGRAM_STRING(synbasealreadylisted, u"База [%s] уже присутствует в списке баз!");
QX_PROGRAM_STRING(synbaseforbiddenchars,
                  u"Имя файла содержит запрещенные символы! Используйте символы: 0-9A-Za-zА-Яа-я-_.=");
QX_PROGRAM_STRING(synbasedeletequestion, u"Вы действительно хотите удалить базу [%s]?\r\nПродолжить?");
// Two values: one FillPattern call fills the base name and leaves the second "%s" standing.
QX_PROGRAM_STRING(synbasecreatefailed, u"Не удалось создать базу [%s]!\r\n%s");
} // namespace qx::str
