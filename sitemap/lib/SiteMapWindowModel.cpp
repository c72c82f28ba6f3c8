/*
 * Computes what the sitemap window shows and applies what the user picks in its parameter panel.
 * The panel rows carry a tag, the quick menu is built for that tag, and the index of the chosen
 * item is then written to the selected sites under the same tag. These three steps share one
 * numbering: 0 is the action on finish, 1 to 3 are frequency, priority and automatic lowering, 4
 * to 12 the switches and 13 the scanner priority. A change of a tag or of the item order has to be
 * made in all three.
 */
#include "SiteMapWindowModel.h"

#include "SiteMapItemNew.h"
#include "SitemapStrings.h"
#include "sitemap_lib.h"

#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"

namespace qx::str {
// The position is the action code, 0 to 9, and also the item's index in the quick menu, so entries
// cannot be reordered on their own.
QX_PROGRAM_STRING_TABLE(sm_complite_action_str, u"Ничего не делать", u"Звуковой сигнал", u"Запуск файла",
                        u"Открытие каталога", u"Генерация SiteMap", u"Выключение системы", u"Перезагрузка",
                        u"Переход в режим ожидания", u"Переход в спящий режим", u"Особые");
QX_PROGRAM_STRING(sm_complite_unknown, u"Unlnow");
QX_PROGRAM_STRING(smw_running_sites, u"Выполняются сайтов:");
QX_PROGRAM_STRING(smw_on_finish, u"По окончании:");
QX_PROGRAM_STRING(smw_status, u"Статус:");
QX_PROGRAM_STRING(smw_current_site, u"Текущий сайт:");
QX_PROGRAM_STRING(smw_change_freq, u"Частота обновления");
QX_PROGRAM_STRING(smw_priority, u"Приоритет:");
QX_PROGRAM_STRING(smw_auto_priority, u"Автопонижение приоритета:");
QX_PROGRAM_STRING(smw_only_work_links, u"Только рабочие ссылки:");
QX_PROGRAM_STRING(smw_reshotka, u"Анализ внутренней ссылки (#):");
QX_PROGRAM_STRING(smw_noindex, u"Пропуск тэга noindex:");
QX_PROGRAM_STRING(smw_meta_robots, u"Учитывать мета тэг robots:");
QX_PROGRAM_STRING(smw_file_robots, u"Учитывать robots.txt:");
QX_PROGRAM_STRING(smw_rel, u"Учитывать параметр Rel:");
QX_PROGRAM_STRING(smw_subdomains, u"Обработка поддоменов:");
QX_PROGRAM_STRING(smw_outside_links, u"Проверка внешних ссылок:");
QX_PROGRAM_STRING(smw_pictures, u"Проверка изображений:");
QX_PROGRAM_STRING(smw_threads_priority, u"Приоритет сканеров:");
QX_PROGRAM_STRING(smw_running, u"Выполняется..");
QX_PROGRAM_STRING(smw_stopped, u"Остановлено");
QX_PROGRAM_STRING(smw_selected, u" selected");
QX_PROGRAM_STRING(smw_no_url, u"адрес не выбран");
QX_PROGRAM_STRING(smw_ask_delete_section,
                  u"Вы действительно хотите удалить секцию [%s]? Сайты, находящиеся в данной секции удалены не будут.\r\nПродолжить?");
QX_PROGRAM_STRING(smw_sites_busy,
                  u"Некоторые из выделенных сайтов обрабатываются! Невозможно выполнить данную операцию в процессе обработки!");
QX_PROGRAM_STRING(smw_ask_delete_sites, u"Вы действительно хотите удалить [%d] сайт(ов)?");
QX_PROGRAM_STRING(smw_site_busy, u"Выполняется анализ сайта! Изменение параметров в процессе обработки невозможно!");
QX_PROGRAM_STRING(smw_save_failed, u"Не удалось сохранить параметры сайтов: %s");
QX_PROGRAM_STRING(smw_sections_save_failed, u"Не удалось сохранить список разделов: %s");
QX_PROGRAM_STRING(smw_skipped_projects, u"Не удалось прочитать файлы сайтов, они не загружены:");
QX_PROGRAM_STRING(smw_load_prepare, u"Подготовка к загрузке..");
QX_PROGRAM_STRING(smw_load_sections, u"Загрузка списка разделов..");
QX_PROGRAM_STRING(smw_load_sites, u"Загрузка сайтов..");
QX_PROGRAM_STRING(smw_load_proxy, u"Загрузка списка прокси серверов..");
QX_PROGRAM_STRING(smw_load_done, u"Загрузка завершена");
} // namespace qx::str

QString GetCompliteActionDescription(int code)
{
    // The check keeps the index inside the ten entries of the table; other codes give the unknown
    // text.
    if (code < 0 || code > 9)
        return qx::str::sm_complite_unknown;
    return qx::str::sm_complite_action_str[code];
}

namespace qx {

// Each state builds on earlier ones, so the order of the assignments matters. Everything depends
// on `add`, which needs load state 2; until then all commands are off.
TSiteMapCommandStates SiteMapCommandStates(const TSiteMapStateInput &in)
{
    TSiteMapCommandStates s;
    s.add = in.loadState == 2;
    s.change = s.add && in.focusedSite && !in.focusedRuns;
    s.proxy = s.add;
    s.remove = s.add && in.selectedRows > 0;
    s.copyUrl = s.add && in.focusedSite;
    s.selectAll = s.add && in.rowCount > 0;
    // With one row selected, scanning needs a focused site that is not running. With several, any
    // selection is enough, since SiteMapRunPlan leaves out the busy sites later. With no row,
    // `remove` is already false.
    s.scan = in.selectedRows == 1 ? s.change : s.remove;
    // Above 15 selected rows the command is on whether or not one of them runs: 16 idle rows
    // enable it, 15 idle rows do not.
    s.stop = s.remove && (in.selectedRows > 15 || in.anySelectedRuns);
    // The focused site's FTP switch counts only for a single row. For several,
    // SiteMapUploadDecision sorts out the sites without FTP.
    s.upload = in.selectedRows == 1 ? (s.change && in.focusedFtp) : s.remove;
    s.criticalErrors = s.change && in.focusedErrors;
    return s;
}

namespace {

QString yesNo(bool value) { return value ? str::eys_string.Text() : str::no_string.Text(); }

// Ties a caption to a bool member of the parameters, so that the panel and ApplySiteMapQuickChoice
// read and write a switch through the same entry.
struct TSwitch {
    TProgramString *caption;
    bool TSiteMapItemNewParams::*field;
};
// Tags 4 .. 12 of the panel, in order.
const TSwitch kSwitches[] = {
    {&str::smw_only_work_links, &TSiteMapItemNewParams::UseOnlyWorkLinks},
    {&str::smw_reshotka, &TSiteMapItemNewParams::UseReshotka},
    {&str::smw_noindex, &TSiteMapItemNewParams::CheckForTagNoIndex},
    {&str::smw_meta_robots, &TSiteMapItemNewParams::UseMetaRobots},
    {&str::smw_file_robots, &TSiteMapItemNewParams::UseFileRobots},
    {&str::smw_rel, &TSiteMapItemNewParams::UseRelParamOnLink},
    {&str::smw_subdomains, &TSiteMapItemNewParams::ScanSubDomains},
    {&str::smw_outside_links, &TSiteMapItemNewParams::CheckOutSiteLinks},
    {&str::smw_pictures, &TSiteMapItemNewParams::CheckPicsAccess},
};
// An entry's tag is this number plus its index: `UseMetaRobots` at index 3 has tag 7. A new switch
// in the table would run into tag 13, which is taken by the scanner priority.
constexpr int kFirstSwitchTag = 4;

} // namespace

QList<TSiteMapPanelRow> SiteMapControlPanel(const TSiteMapItemNew *site, int selected, int runningCount,
                                            int completeAction)
{
    // A site passed along without a selection is treated as no site, so the rows below show
    // placeholders for it.
    if (selected <= 0)
        site = nullptr;
    QList<TSiteMapPanelRow> rows;
    // The third value is the row's tag. Rows with -1 only inform and match no case of their own in
    // the quick menu or in ApplySiteMapQuickChoice.
    rows.push_back({str::smw_running_sites, QString::number(runningCount), -1, true, TSiteMapPanelRow::Stopped});
    rows.push_back({str::smw_on_finish, GetCompliteActionDescription(completeAction), 0});
    if (!site)
        rows.push_back({str::smw_status, QStringLiteral("?"), -1, false, TSiteMapPanelRow::Stopped});
    else if (site->FInProcess())
        rows.push_back({str::smw_status, str::smw_running, -1, true, TSiteMapPanelRow::Running});
    else
        rows.push_back({str::smw_status, str::smw_stopped, -1, true, TSiteMapPanelRow::Stopped});
    // With several sites selected this row shows their number, while the status and parameter rows
    // still come from the one site passed in.
    if (selected == 1 && site)
        rows.push_back({str::smw_current_site, site->URL, -1});
    else if (selected > 1)
        rows.push_back({str::smw_current_site, QString::number(selected) + str::smw_selected.Text(), -1});
    else
        rows.push_back({str::smw_current_site, str::smw_no_url, -1, false});

    // Without a site the parameter rows are still added, with the "no" text and a false fourth
    // value, so the panel keeps the same rows in the same order.
    const TSiteMapItemNewParams *p = site ? &site->Params : nullptr;
    const QString none = str::no_string;
    rows.push_back({str::smw_change_freq, p ? GetChangeFreqByIndex2(p->IntChangeFreq) : none, 1, p != nullptr});
    rows.push_back({str::smw_priority, p ? GetPriorityByIndex2(p->IntPriority) : none, 2, p != nullptr});
    rows.push_back({str::smw_auto_priority,
                    p && p->AutoDownPriorityOnSubPath ? p->AutoDownPriorityOnSubPathOn : none, 3, p != nullptr});
    // Counts up from 4 along the table, so the nine switches get 4 to 12.
    int tag = kFirstSwitchTag;
    for (const TSwitch &s : kSwitches)
        rows.push_back({s.caption->Text(), p ? yesNo(p->*s.field) : none, tag++, p != nullptr});
    rows.push_back({str::smw_threads_priority, p ? str::threads_piority_str[p->ThreadsPriority] : none, 13,
                    p != nullptr});
    return rows;
}

// The position of an item is the `n` that ApplySiteMapQuickChoice expects for the same tag, so an
// item inserted in the middle would shift the stored values.
TSiteMapQuickMenu SiteMapQuickMenu(int tag)
{
    TSiteMapQuickMenu menu;
    switch (tag) {
    case 0:
        for (int i = 0; i <= 9; ++i)
            menu.items << GetCompliteActionDescription(i);
        // The separators set apart the first item and the last one, index 9.
        menu.separatorsAfter = {0, 8};
        break;
    case 1:
        for (int i = 0; i <= 7; ++i)
            menu.items << GetChangeFreqByIndex2(i);
        menu.separatorsAfter = {0};
        break;
    case 2:
    case 3:
        // Tags 2 and 3 share this list of eleven items, but item 0 differs in effect: for tag 3 it
        // switches the automatic lowering off.
        for (int i = 0; i <= 10; ++i)
            menu.items << GetPriorityByIndex2(i);
        menu.separatorsAfter = {0};
        break;
    case 13:
        for (int i = 0; i < str::threads_piority_str.Count(); ++i)
            menu.items << str::threads_piority_str[i];
        break;
    default:
        // The order is no, then yes, because a switch is set by n == 1.
        menu.items << str::no_string.Text() << str::eys_string.Text();
        break;
    }
    return menu;
}

// Writes choice `n` into the parameters of each site and saves it at once. A failed save is
// recorded as "URL: reason" and the loop goes on with the next site, so one failure does not hold
// back the others. An empty result means that no save failed.
QStringList ApplySiteMapQuickChoice(int tag, int n, const QList<TSiteMapItemNew *> &sites)
{
    QStringList failed;
    // Tag 0, the action on finish, belongs to no site and changes nothing here.
    if (tag < 1 || tag > 13)
        return failed;
    for (TSiteMapItemNew *site : sites) {
        // The first null entry ends the run; sites behind it keep their values.
        if (!site)
            break;
        TSiteMapItemNewParams &p = site->Params;
        // The values as stored, taken back when the save fails so that nothing shows what is not kept.
        TMemIniFile before;
        // The snapshot must be taken before the switch below changes a value, since the rollback
        // reads it back under the same section name "p".
        p.SaveParams(before, QStringLiteral("p"));
        switch (tag) {
        case 1:
        case 2:
            // One setter serves both rows: its first argument is 0 for tag 1 and 1 for tag 2.
            p.SetFIntChangeFreq(tag - 1, n);
            break;
        case 3:
            // Item 0 only switches the lowering off and keeps the stored step. Item 5, for
            // example, switches it on and stores the text of GetPriorityByIndex(5).
            p.AutoDownPriorityOnSubPath = n > 0;
            if (n > 0)
                p.AutoDownPriorityOnSubPathOn = GetPriorityByIndex(n);
            break;
        case 13:
            p.ThreadsPriority = n;
            break;
        default:
            // Tags 4 to 12 arrive here, so the index is 0 to 8 and stays inside the table. Tag 7,
            // for example, sets entry 3. The range check at the top is what guarantees this.
            p.*kSwitches[tag - kFirstSwitchTag].field = n == 1;
            break;
        }
        QString why;
        if (!site->SaveParams(&why)) {
            // The reason is recorded before the old values are loaded and saved again. The outcome
            // of that second save is not reported.
            failed << site->URL + QStringLiteral(": ") + why;
            p.LoadParams(before, QStringLiteral("p"));
            (void)site->SaveParams();
        }
    }
    return failed;
}

} // namespace qx
