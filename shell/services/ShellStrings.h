#pragma once
// The shell's program-wide strings (keys in [Const_List] of the language file).
#include "foundation/locale/ProgramString.h"

namespace qx::str {

// Main window, splash and tray.
extern TProgramString appform_caption;       // "Quorvex v%s": caption and tray hint (AppCaption())
extern TProgramString splash_loading;        // "Загрузка..."
extern TProgramString appform_statusdesign;  // "Процесс описывается...."
extern TProgramString appform_stoplink;      // "Остановить"
extern TProgramString appform_tabclose;      // tab strip hints
extern TProgramString section_sample_text;   // the section dialog's sample panels while the name is empty
extern TProgramString appform_tablist;
extern TProgramString appform_tabnext;
extern TProgramString appform_tabprev;
extern TProgramString appform_notinbuild;
// Menus: top level, services, parameters, about, view, tray, web links.
extern TProgramStringTable appform_topmenus;   // Сервисы, Окна, Вид, Параметры, О программе
extern TProgramStringTable appform_servmenus;  // the sub-menus of "&Сервисы"
extern TProgramStringTable appform_servitems;  // service openers by type code (0 unused)
extern TProgramString appform_proxycheck;      // "&Проверка прокси серверов"
extern TProgramString appform_linkcheck;       // "&Проверка установленной ссылки на сайт"
extern TProgramString appform_exit;            // "&Выход"
extern TProgramString appform_settings;        // "&Настройки"
extern TProgramString appform_stopwords;       // "&Редактировать стоп-слова"
extern TProgramString appform_language;        // "&Язык интерфейса"
extern TProgramString appform_russian;
extern TProgramString appform_english;
extern TProgramString appform_about;
extern TProgramString appform_checkupdates;
extern TProgramString appform_help;
extern TProgramString appform_feedback;
extern TProgramString appform_homepage;
extern TProgramString appform_resources;
extern TProgramStringTable appform_links;      // N185, Google1, YahooSiteExplorer1, N187, N1ps1
extern TProgramStringTable appform_tools;      // the 14 tool pages
extern TProgramString appform_engineupdates;   // "&Апдейты поисковиков"
extern TProgramString appform_totray;          // "&Свернуть в трей"
extern TProgramString appform_folderinuse;     // "%s": the data folder held by a copy that does not answer
// The data folder that takes no writes: "%s" the folder, "%s" the cause (DataFolderReadOnlyText).
extern TProgramString appform_folderreadonly;
extern TProgramString appform_folderreadonly_title;
extern TProgramStringTable appform_foldercause; // a full disk, a read-only file system, no rights
extern TProgramString about_versions;          // "%s" Qt, libcurl, libcurl's TLS library
extern TProgramString appform_notray;          // no tray: the window minimises instead
extern TProgramString appform_errorsview;      // "&Просмотр глобальных ошибок программы"
extern TProgramString appform_trayshow;        // "&Показать главное окно программы"
extern TProgramString appform_trayexit;        // "&Выход из приложения"
// Background errors.
extern TProgramString globalerr_title;         // "Уведомление!"
extern TProgramString globalerr_notice;
extern TProgramString globalerr_viewcaption;   // "Журнал ошибок"
extern TProgramString globalerr_preface;       // the viewer's preface, "%s" the e-mail, then the page
extern TProgramString globalerr_preface_noaddress; // the same when the maker's addresses are not set
// Openers.
extern TProgramString sitemapoldversionask;
extern TProgramString sitemapoldversionlist;
extern TProgramString synonimizernotstart;
extern TProgramString languagenotsaved; // the language choice could not be recorded
// The question before a switch of the interface language: the lists kept per language that will not
// show after the restart, and that switching back shows them again.
extern TProgramString languageswitch_to_en;
extern TProgramString languageswitch_to_ru;

} // namespace qx::str

namespace qx {
// The main window's caption and the tray's hint: appform_caption with the program's version.
QString AppCaption();
// Why the data folder `folder` takes no writes (`err` as FolderWriteError gives it) and that nothing
// will be saved until it does, in the program's language.
QString DataFolderReadOnlyText(const QString &folder, int err);
} // namespace qx
