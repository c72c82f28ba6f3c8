#pragma once
// The settings window's program-wide strings (keys in [Const_List] of the language file).
#include "foundation/locale/ProgramString.h"

namespace qx::str {

extern TProgramString opt_caption;            // "Настройки"
extern TProgramString opt_cancel;             // "&Отмена"
extern TProgramString opt_ok;                 // "&OK"
extern TProgramStringTable opt_pages;         // page captions 0 .. 14
extern TProgramStringTable opt_tree;          // tree entries, by page 0 .. 14
extern TProgramString opt_servicesprompt;     // "Выберите подраздел"
extern TProgramString opt_needvalue;          // "Укажите значение.."
extern TProgramString opt_duplicate;          // "Элемент уже находится в списке"
extern TProgramString opt_deleteproxies;      // "... удалить [%d] серверов?"
extern TProgramString opt_deletecash;         // "... секцию [%s] кэша? ... [%s] ..."
extern TProgramString opt_exportcaption;      // "Экспорт прокси серверов"
extern TProgramString opt_exportpasswords;    // the export holds passwords in the clear
extern TProgramString opt_exportpassunreadable; // not exported: a stored password cannot be read (%s proxy, %s cause)
extern TProgramString opt_proxylist;          // "&Управление списком прокси"
extern TProgramString opt_usecash;            // "&Использовать кэш параметров"
extern TProgramString opt_add;                // "Добавить"
extern TProgramString opt_edit;               // "Изменить"
extern TProgramString opt_delete;             // "Удалить"
extern TProgramString opt_addmime;            // "Добавить MIME-тип"
extern TProgramString opt_mimetitle;          // the heading of the MIME list
extern TProgramString opt_mimeany;            // shown while no type is checked: every type is accepted
extern TProgramString opt_checkall;           // "Выбрать все"
extern TProgramString opt_uncheckall;         // "Снять все"
extern TProgramString opt_addproxy;           // "Добавить прокси сервер"
extern TProgramString opt_saveas;             // "Сохранить как"
extern TProgramString opt_checkproxies;       // "Проверить список серверов"
extern TProgramString opt_editvariable;       // "Изменить значение параметра"
extern TProgramStringTable opt_proxycolumns;  // Хост, Порт, Имя пользователя, Пароль, Тип
extern TProgramStringTable opt_cashcolumns;   // Параметр, Срок хранения (дней)
extern TProgramStringTable opt_varcolumns;    // Параметр, Значение, Описание
extern TProgramString opt_varwarning;         // the variables page's warning
extern TProgramString opt_browsecaption;      // "Выберите каталог для использования"
extern TProgramString opt_cashdialog;         // "Изменение параметра"
extern TProgramString opt_cashgroup;          // "Параметры опции кэша"
extern TProgramString opt_cashuse;            // "Использовать параметр кэша"
extern TProgramString opt_cashdays;           // "Период хранения секции кэша (в днях)"
extern TProgramString opt_cashname;           // "Описание кэша"
extern TProgramString opt_vardialog;          // "Изменение переменной"
extern TProgramString opt_varvalue;           // "Значение"
extern TProgramString opt_vardescription;     // "Описание переменной"
extern TProgramStringTable opt_syngettype;
extern TProgramString opt_morphnote;          // "Морфологический анализ выполняется при помощи библиотеки phpMorphy"
extern TProgramString opt_morphdicts;         // the note on the dictionaries (HTML, %s: the help address)
extern TProgramString opt_helphint;           // "Перейти к просмотру Online справки программы"
extern TProgramString opt_apply;              // "Применить"
extern TProgramString opt_tplsaved;           // "Информация сохранена!"
extern TProgramString opt_tplname;            // "Укажите имя параметра"
extern TProgramString opt_tplcaption;         // "Укажите название"
extern TProgramString opt_tplword;            // "Слово под курсором"
extern TProgramString opt_tplemptyline;       // "+ Пустая строка"
extern TProgramString opt_tplcursorat;        // "Место позиции курсора указывается как:"
extern TProgramString opt_tplsavefailed;      // the template file could not be written (%s: the file)
extern TProgramString opt_crawlcap;           // the sitemap crawl skips pages above its body cap
extern TProgramString opt_updateserver;       // the update server's address on the general page
extern TProgramString opt_updateservernote;   // what an empty address means
extern TProgramString opt_checkernote;        // where the geo look-up proxies are managed    // the choices of "Выбор слова из списка синонимов"

} // namespace qx::str
