/*
 * Describes the service menus as plain data: groups with a service type, and rows that say how an
 * item is enabled and which window method and tag it runs. Small helpers fill in the rows of the
 * common rules, and wrappers add a sub-menu, a refresh step or invisibility to a finished row. The
 * order of groups and rows is part of the data, since the bar is built in that order and rows
 * refer back to earlier ones. The tables are built on first use and shared from then on through
 * Groups and FindGroup.
 */
#include "ServiceMenuTables.h"

#include "shell/services/ServiceTypes.h"

#include <cstring>

namespace qx::menus {

namespace {

using R = Rule;
// Rows are collected into one sub-menu by this text, so they share the constant instead of
// repeating the literal. It is read as UTF-8, unlike item and method names, which are read as
// Latin-1.
constexpr const char *kMore = "&Дополнительно";
// Holds N149 and N150. Both run N149Click, which finds the chosen side already stored in the
// option flag.
constexpr const char *kEngineAlign = "&Позиция данных поисковиков";

// Rows that name a window item as their source and bind a method.
Row src(const char *item, const char16_t *caption, const char *source, const char *method, int tag = 0)
{
    // `source` names a command state of the service window, not an item of these tables, even
    // where the names look alike. The tag separates rows that share one method.
    return Row{.item = item, .caption = caption, .tag = tag, .rule = R::Source, .source = source, .method = method};
}
// `other` names an item of these tables. It should stand earlier in the same group, because only
// then is its state from the current opening used.
Row as(const char *item, const char16_t *caption, const char *other, const char *method, int tag = 0)
{
    return Row{.item = item, .caption = caption, .tag = tag, .rule = R::AsItem, .source = other, .method = method};
}
// Such a row is limited only by its group: it is enabled once OpenGroup has accepted the active
// window.
Row always(const char *item, const char16_t *caption, const char *method, int tag = 0)
{
    return Row{.item = item, .caption = caption, .tag = tag, .rule = R::Always, .method = method};
}
// Useful in groups not marked `loaded`: the group opens while the window is loading, and only this
// row, with those that follow it, waits for the end.
Row loaded(const char *item, const char16_t *caption, const char *method, int tag = 0)
{
    return Row{.item = item, .caption = caption, .tag = tag, .rule = R::Loaded, .method = method};
}
// Has no method of its own, because the window fills the sub-menu and provides its entries. `mode`
// lets one builder serve two rows; `source` may be null for rules that do not read it.
Row built(const char *item, const char16_t *caption, Rule rule, const char *source, const char *builder,
          int mode = 0)
{
    return Row{.item = item, .caption = caption, .rule = rule, .source = source, .builder = builder, .mode = mode};
}
// The row is taken and returned by value, so wrappers can be put around any helper's result, as in
// under(as(...), kMore).
Row under(Row row, const char *parent)
{
    row.parent = parent;
    return row;
}
// The step runs just before this row is worked out, so the rows below see its effect as well, but
// the rows above do not.
Row after(Row row, const char *step)
{
    row.stepBefore = step;
    return row;
}
// The row is still built and its state still worked out at each opening, so visible rows can
// follow it.
Row hidden(Row row)
{
    row.hidden = true;
    return row;
}

std::vector<Group> makeGroups()
{
    // After the type, item name and caption come two settings: whether the whole group needs a
    // loaded window, and the refresh step to run before its rows, or null. In this first group N33
    // and N34 store their flags and then call the window.
    std::vector<Group> g;
    // Complex analysis.
    g.push_back({kServiceFullSeoAnaliz, "N32", u"&Правка", false, nullptr, {
        {.item = "N33", .caption = u"&Отображать список выбора параметров сканирования", .rule = R::Option, .method = "N33Click"},
        {.item = "N34", .caption = u"&Отображать лог анализа сайта", .rule = R::Option, .method = "N34Click"},
        {.item = "N36", .caption = u"&Удалить сайт (ы)", .rule = R::Source, .source = "GetDeleteMenuEnabled", .method = "DeleteSelectedSites"},
        {.item = "N172", .caption = u"&Управление списком прокси серверов", .rule = R::Unchanged, .method = "N22Click"},
    }});
    // Site-parameter monitor.
    g.push_back({kServiceParamsMonitor, "N58", u"&Правка", true, nullptr, {
        built("N59", u"&Отображать колонки параметров", R::SubMenuNotEmpty, nullptr, "CreateHeaderMenu"),
    }});
    // The states form a chain from N52: N54 and N55 copy it, and N57 copies N55. While the window
    // is loading N52 is off and so are the other three, although the group itself opens.
    g.push_back({kServiceParamsMonitor, "N51", u"&Разделы сайтов", false, nullptr, {
        loaded("N52", u"&Добавить раздел", "N1Click"),
        built("N54", u"&Изменить параметры раздела", R::AsItem, "N52", "CreateSectionsMenuList", 0),
        built("N55", u"&Удалить раздел", R::AsItem, "N52", "CreateSectionsMenuList", 1),
        as("N57", u"&Переместить раздел", "N55", "N6Click"),
    }});
    // The group as a whole requires a loaded window, so its rows can be Always. One builder fills
    // both sub-menus, with mode 0 for changing and 1 for deleting.
    g.push_back({kServiceParamsMonitor, "N60", u"&Показатели", true, nullptr, {
        always("N61", u"&Создать новый показатель", "AddModifyColumnData", -1),
        built("N63", u"&Изменить параметры показателя", R::Always, nullptr, "CreateDeleteModifyColumnMenu", 0),
        built("N64", u"&Удалить показатель", R::Always, nullptr, "CreateDeleteModifyColumnMenu", 1),
    }});
    // PopupMenu2Popup brings the window's states up to date before they are read. N77 reads the
    // window's N14, and N82 then follows the N77 of this table, so the two are on or off together.
    g.push_back({kServiceParamsMonitor, "N65", u"&Сайты", true, "PopupMenu2Popup", {
        always("N66", u"&Добавить сайт", "AddBClick"),
        src("N68", u"&Переместить сайты в раздел\\разделы", "N7", "N7Click"),
        src("N77", u"&Удалить сайт", "N14", "N14Click"),
        as("N82", u"&Изменить иконку сайта", "N77", "ChangeIconURL"),
        src("N83", u"&График изменения показателей сайта", "graphB", "graphBClick"),
        src("N84", u"&История обновлений сайта", "HistoryB", "HistoryBClick"),
        src("N170", u"&Управление списком прокси серверов", "N15", "N15Click"),
    }});
    // The tags belong to their methods and cannot be carried over: for the selected sites
    // UpdateB2Click takes -2, DoPackHistoryURL -5 and DoLoadHistoryURL -2, while -4 means special
    // parameters to the first and the current section to the second. N79 and N87 follow N71, so
    // all three go off when the window reports N9 as disabled.
    g.push_back({kServiceParamsMonitor, "N69", u"&Выполнить", true, "UpdateButtonState", {
        src("N70", u"&Обновить все сайты раздела", "N8", "UpdateB2Click", -1),
        src("N71", u"&Обновить выделенные сайты раздела", "N9", "UpdateB2Click", -2),
        src("N73", u"&Особые параметры обновления", "N11", "UpdateB2Click", -4),
        src("N75", u"&Обновить все сайты всех разделов", "N13", "UpdateB2Click", -3),
        as("N79", u"&Оптимизировать историю проверок выделенных сайтов", "N71", "DoPackHistoryURL", -5),
        as("N80", u"&Оптимизировать историю проверок сайтов текущего раздела", "N70", "DoPackHistoryURL", -4),
        as("N81", u"&Оптимизировать историю проверок всех сайтов", "N75", "DoPackHistoryURL", -6),
        under(as("N87", u"&Кэшировать историю выделенных сайтов", "N71", "DoLoadHistoryURL", -2), kMore),
        under(as("N88", u"&Кэшировать историю сайтов текущего раздела", "N70", "DoLoadHistoryURL", -1), kMore),
        under(as("N89", u"&Кэшировать историю всех сайтов", "N75", "DoLoadHistoryURL", -3), kMore),
    }});
    // Position monitor.
    g.push_back({kServicePositionMonitor, "N91", u"&Правка", true, nullptr, {
        built("N92", u"&Колонки поисковиков", R::SubMenuNotEmpty, nullptr, "CreateHeaderMenu"),
        after(src("URL1", u"&Копировать URL сайта в буфер обмена", "URL1", "URL1Click"), "UpdateButtonState"),
        {.item = "N122", .caption = u"&Копировать запрос в буфер обмера", .rule = R::SourceVisible, .source = "N12", .method = "N12Click"},
        {.item = "N149", .caption = u"&По левому краю", .rule = R::Option, .method = "N149Click", .parent = kEngineAlign},
        {.item = "N150", .caption = u"&По центру", .rule = R::Option, .method = "N149Click", .parent = kEngineAlign},
    }});
    // As in N51, the load test sits in the first row; here the other three rows all refer to N94
    // directly.
    g.push_back({kServicePositionMonitor, "N93", u"&Разделы сайтов", false, nullptr, {
        loaded("N94", u"&Добавить раздел", "N1Click"),
        built("N96", u"&Изменить параметры раздела", R::AsItem, "N94", "CreateSectionsMenuList", 0),
        built("N97", u"&Удалить раздел", R::AsItem, "N94", "CreateSectionsMenuList", 1),
        as("N99", u"&Переместить раздел", "N94", "N6Click"),
    }});
    // Only N106 tests the load state. N108 and N109 do not depend on it, and the group opens
    // without it.
    g.push_back({kServicePositionMonitor, "N105", u"&Показатели", false, nullptr, {
        loaded("N106", u"&Создать новый показатель", "ModifyColumnData", -1),
        built("N108", u"&Изменить параметры показателя", R::Always, nullptr, "CreateDeleteModifyColumnMenu", 0),
        built("N109", u"&Удалить показатель", R::Always, nullptr, "CreateDeleteModifyColumnMenu", 1),
    }});
    // The group has no step of its own. N111 needs only the load state, and PopupMenu2Popup runs
    // just before N113, so N113 and the rows after it read fresh states. A row that reads a window
    // state therefore belongs below N113.
    g.push_back({kServicePositionMonitor, "N110", u"&Сайты", false, nullptr, {
        loaded("N111", u"&Добавить сайт", "AddNewURL"),
        after(src("N113", u"&Переместить сайты в раздел\\разделы", "N7", "N7Click"), "PopupMenu2Popup"),
        src("N115", u"&Изменить иконку сайта", "N14", "ChangeIconURL"),
        as("N116", u"&Удалить сайт", "N115", "N14Click"),
        src("N118", u"&Добавить запрос\\запросы текущему сайту", "N8", "N8Click"),
        src("N119", u"&Удалить запрос(ы)", "N9", "N9Click"),
        src("N121", u"&Установить регион запроса(ов)", "N11", "N11Click"),
        src("N124", u"&Управление списком прокси серверов", "N13", "N13Click"),
        src("N143", u"&История проверок сайта", "HistoryB", "HistoryBClick"),
        src("N144", u"&История проверок сайта\\запроса", "HistoryBQ", "HistoryBQClick"),
        src("N146", u"&График изменения показателей запросов сайта", "GraphURL", "GraphURLClick"),
    }});
    // N44, N45 and N129 are never shown but carry the states for the three rows under the
    // sub-menu. If the window reports SelectedSites as enabled, N44 works out as enabled although
    // it is invisible, and N132 follows it. N134 goes through N129 and N136 back to the window's
    // U4. Removing a hidden row, or moving it below its followers, breaks this.
    g.push_back({kServicePositionMonitor, "N42", u"&Выполнить", false, "UpdateButtonState", {
        src("N141", u"&Обновить все запросы всех сайтов текущего раздела", "U1", "UpdateSelClick", -1),
        src("N140", u"&Обновить выделенные запросы\\сайты", "U2", "UpdateSelClick", -2),
        src("N138", u"&Особые параметры обновления", "U3", "UpdateSelClick", -4),
        src("N136", u"&Обновить все запросы всех сайтов", "U4", "UpdateSelClick", -3),
        hidden(src("N44", u"&Оптимизировать историю проверок выделенных сайтов", "SelectedSites", "DoPackHistoryURL", -5)),
        hidden(src("N45", u"&Оптимизировать историю проверок сайтов текущего раздела", "SitesInSection", "DoPackHistoryURL", -4)),
        hidden(as("N129", u"&Оптимизировать историю проверок всех сайтов", "N136", "DoPackHistoryURL", -6)),
        under(as("N132", u"&Кэшировать историю выделенных сайтов", "N44", "DoLoadHistoryURL", -2), kMore),
        under(as("N133", u"&Кэшировать историю сайтов текущего раздела", "N45", "DoLoadHistoryURL", -1), kMore),
        under(as("N134", u"&Кэшировать историю всех сайтов", "N129", "DoLoadHistoryURL", -3), kMore),
    }});
    // Mass check.
    g.push_back({kServiceMassCheck, "N153", u"&Правка", true, "UpdateButtonState", {
        built("N154", u"&Параметры сайтов", R::SubMenuNotEmpty, nullptr, "CreateHeaderMenu"),
        src("URL2", u"&Копировать URL в буфер обмена", "URL1", "URL1Click"),
        src("URL4", u"&Удалить выделенные URL", "URL3", "URL3Click"),
        src("URL5", u"&Очистить список URL", "URL9", "URL9Click"),
        src("URL3", u"&Выделить все URL", "N3", "N3Click"),
        src("N157", u"&Инверсия выделенного", "N4", "N4Click"),
    }});
    // The same name can mean two things here. URL8 follows the table's item URL7, which reads the
    // window's URL4, while N160 reads the window's own URL7. The three check rows share URL7Click
    // and differ by tag: 0 for the whole list, 1 for the selected addresses, 2 for the chosen
    // parameters.
    g.push_back({kServiceMassCheck, "URL6", u"&Список URL", true, "UpdateButtonState", {
        src("URL7", u"&Добавить URL", "URL4", "URL4Click"),
        as("URL8", u"&Добавить URL из файла", "URL7", "URL4Click", 1),
        src("URL9", u"&Сохранить выделенные URL в файл как", "URL6", "URL6Click"),
        src("N160", u"&Выполнить проверку всего списка", "URL7", "URL7Click"),
        src("URL10", u"&Выполнить проверку выделенных URL", "URL8", "URL7Click", 1),
        as("N161", u"&Выполнить проверку выбранных параметров", "N160", "URL7Click", 2),
        always("URL12", u"&Управление списком прокси серверов", "N7Click"),
    }});
    // URL13 writes its flag before DoUpdateAutoIndexColumn runs, so the window can act on the new
    // value.
    g.push_back({kServiceMassCheck, "N163", u"&Показатели", true, nullptr, {
        always("N164", u"&Создать новый показатель", "AddModifyColumnData", -1),
        built("N167", u"&Изменить показатель", R::Always, nullptr, "CreateDeleteModifyColumnMenu", 0),
        built("N166", u"&Удалить показатель", R::Always, nullptr, "CreateDeleteModifyColumnMenu", 1),
        {.item = "URL13", .caption = u"&Автоматический размер колонки с URL", .rule = R::Option, .method = "DoUpdateAutoIndexColumn"},
    }});
    // Competitor search.
    g.push_back({kServiceFindConcurent, "N173", u"&Поисковик", false, "PopupMenu1Popup", {
        src("N174", u"&Добавить новый поисковик", "N1", "N1Click"),
        src("N177", u"&Свойства поисковика", "N13", "N13Click"),
        src("N176", u"&Удалить поисковик", "N15", "N15Click"),
        src("N179", u"&Импортировать список поисковиков", "N31", "N31Click"),
        src("N180", u"&Экспортировать список поисковиков", "N32", "N32Click"),
        {.item = "N183", .caption = u"&Использовать список прокси серверов", .rule = R::Option},
        {.item = "N182", .caption = u"&Управление списком прокси серверов", .rule = R::ItemChecked, .source = "N183", .method = "N34Click"},
    }});
    // Synonymizer: the text commands copy the window's actions (captions included).
    g.push_back({kServiceSynonimizer, "N204", u"&Текст", false, "CombuteTextActionsNames", {
        {.item = "N205", .caption = u"&Удалить лишние пробелы", .rule = R::CopyAction, .source = "DeleteMoMatchSpaces", .method = "DeleteMoMatchSpaces"},
        {.item = "N207", .caption = u"&Выстроить каждое предложение на новой строке", .rule = R::CopyAction, .source = "CompinateNewPredlogenieOnNewLine", .method = "CompinateNewPredlogenieOnNewLine"},
        {.item = "N209", .caption = u"&Отсортировать строки по возрастанию", .rule = R::CopyAction, .source = "SortLinesByEsc", .method = "SortLinesByEsc"},
        {.item = "N210", .caption = u"&Отсортировать строки по убыванию", .rule = R::CopyAction, .source = "SortLinesByDEsc", .method = "SortLinesByDEsc"},
        {.item = "N211", .caption = u"&Удалить все переносы строк", .rule = R::CopyAction, .source = "DeleteAllLineBreaks", .method = "DeleteAllLineBreaks"},
        {.item = "N212", .caption = u"Выстроить предложения, удалить переносы, пробелы", .rule = R::CopyAction, .source = "CombinateProdlogenieFreeBreakSp", .method = "CombinateProdlogenieFreeBreakSp"},
        {.item = "N214", .caption = u"&Заменить все числа на строковые эквиваленты", .rule = R::CopyAction, .source = "ReplaceNumbersToTextNumbers", .method = "ReplaceNumbersToTextNumbers"},
        {.item = "N216", .caption = u"&Перемешать весь текст", .rule = R::CopyAction, .source = "MixerStringAction", .method = "MixerStringAction"},
        after(src("N218", u"&Поиск в тексте", "ActionFind", "ActionFind"), "UpdateButtonState"),
        src("N219", u"&Найти следующее вхождение", "ActionFindNext", "ActionFindNext"),
        src("N221", u"&Найти предыдущее вхождение", "ActionFindPrev", "ActionFindPrev"),
        src("N222", u"&Заменить в тексте", "ActionReplace", "ActionReplace"),
        src("N224", u"&Сбросить подсветку всех редакторов", "RestoreHigkihtWords", "RestoreHigkihtWords"),
    }});
    // N226 has no state to ask for: Unchanged leaves its enabling alone, and the row is bound to
    // the active window whether it is enabled or not.
    g.push_back({kServiceSynonimizer, "N199", u"&Словарь", false, "UpdateButtonState", {
        src("N200", u"&Управление базами словарей", "GetBaseControllerForm", "GetBaseControllerFormExecute"),
        src("N203", u"&Редактировать текущую активную базу", "ControlCurrentDataBase", "ControlCurrentDataBaseExecute"),
        src("N202", u"&Черный список слов (игнорируемые слова)", "BlackListControllerForm", "BlackListControllerFormExecute"),
        {.item = "N226", .caption = u"&Скачать базы синонимов", .rule = R::Unchanged, .method = "DoGoToDownLoadDicts"},
    }});
    // Sitemap.
    g.push_back({kServiceSiteMap, "N227", u"&Разделы сайтов", false, nullptr, {
        loaded("N228", u"&Добавить раздел", "N1Click"),
        built("N230", u"&Изменить параметры раздела", R::AsItem, "N228", "CreateSectionsMenuList", 0),
        built("N231", u"&Удалить раздел", R::AsItem, "N228", "CreateSectionsMenuList", 1),
        as("N233", u"&Переместить раздел", "N228", "N6Click"),
    }});
    // State and method are given separately because one cannot be derived from the other: N238
    // reads editdatabaseurls but runs EditDatabaseExecute.
    g.push_back({kServiceSiteMap, "URL15", u"&Список сайтов", false, "UpdateButtonState", {
        src("URL16", u"&Добавить сайт", "AddB", "AddBClick"),
        src("URL17", u"&Изменить сайт", "modyfyurl", "modyfyurlExecute"),
        src("N235", u"&Удалить выделенные сайты", "deleteurl", "deleteurlExecute"),
        src("N237", u"&Изменить иконку сайта", "iconurlchange", "iconurlchangeExecute"),
        src("N238", u"&Управление базой ссылок сайта", "editdatabaseurls", "EditDatabaseExecute"),
        src("N239", u"&Управление списком прокси серверов", "proxylistcontrol", "proxylistcontrolExecute"),
    }});
    // Action_start_scanExecute serves three rows: tag 0 starts a scan, 1 restarts it from the
    // beginning and 2 generates the sitemap. N242 follows N241, but SiteMap3 reads its own state,
    // Action_run_createSM, so generating can be available when scanning is not.
    g.push_back({kServiceSiteMap, "N240", u"&Выполнить", false, "UpdateButtonState", {
        src("N243", u"&Остановить все операции выделенных сайтов", "Action_stop_all_action_sel_urls", "Action_stop_all_action_sel_urlsExecute"),
        src("N241", u"&Запустить сканирование выделенных сайтов", "Action_start_scan", "Action_start_scanExecute"),
        as("N242", u"&Перезапустить сканирование выделенных сайтов с начала", "N241", "Action_start_scanExecute", 1),
        src("SiteMap3", u"&Запустить генерацию SiteMap выделенных сайтов", "Action_run_createSM", "Action_start_scanExecute", 2),
        src("SiteMap6", u"&Генерация SiteMap сайта в указанный файл", "Action_run_createSM_file", "Action_run_createSM_fileExecute", 3),
        src("N247", u"&Загрузить сгенерированные файлы выделенных сайтов на сервер", "Action_upload_files", "Action_upload_filesExecute"),
        as("N248", u"&Загрузить указанные файлы на сервер выделенных сайтов", "N247", "Action_upload_filesExecute", 1),
        src("robotstxt2", u"&Запросить файл robots.txt", "Action_get_robotsfile", "Action_get_robotsfileExecute"),
    }});
    return g;
}

} // namespace

// Built once, on the first call, and never changed afterwards. Callers keep pointers and
// references to groups and rows, among them the click handlers of option items, so the vector must
// not be rebuilt or resized.
const std::vector<Group> &Groups()
{
    static const std::vector<Group> groups = makeGroups();
    return groups;
}

// Compares the text, not the pointers, since callers may pass a temporary buffer. `item` must not
// be null. The result points into the shared table and needs no freeing.
const Group *FindGroup(const char *item)
{
    for (const Group &g : Groups())
        if (std::strcmp(g.item, item) == 0)
            return &g;
    // An unknown name gives null, on which OpenGroup returns without touching a menu.
    return nullptr;
}

} // namespace qx::menus
