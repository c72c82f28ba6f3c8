/*
 * Sorts the selected sites and picks texts and file names from plain values, so the window's
 * commands can be decided without widgets. A plan is built first from the selection, and the
 * upload decision is then derived from that plan alone. No state is kept between calls, and the
 * site objects are only read.
 */
#include "SiteMapRunModel.h"

#include "SiteMapItemNew.h"

namespace qx::str {
QX_PROGRAM_STRING(smw_ask_restart, u"Вы действительно хотите сбросить все просканированные страницы выделенных сайтов и запустить сканирование заново?");
QX_PROGRAM_STRING(smw_no_ftp_sites,
                  u"Выбранные сайты (не выполняющиеся, всего: [%d]) не поддерживают загрузку по FTP! \r\nДля включения поддержки FTP - укажите необходимые параметры ftp в свойствах сайта.");
QX_PROGRAM_STRING(smw_upload_files_title, u"Выбор файлов для загрузки на сервер");
QX_PROGRAM_STRING(smw_view_file, u"Просмотр файла [%s]");
QX_PROGRAM_STRING(smw_site_errors, u"Ошибки операций сайта [%s]");
QX_PROGRAM_STRING(smw_ask_previous_errors,
                  u"С последней сессии сканирования обнаружены критические ошибки!\r\nХотите посмотреть ошибки прошлой сессии сканирования?");
QX_PROGRAM_STRING(smw_previous_errors, u"Ошибки прошлой сессии");
QX_PROGRAM_STRING(smw_wait_stop, u"Ожидание завершения, операции [%d из %d]");
QX_PROGRAM_STRING(smg_save_title, u"Экспорт карты сайта");
QX_PROGRAM_STRING(smg_ask_overwrite, u"Файл %s существует! Файл будет перезаписан. Продолжить?");
} // namespace qx::str

namespace qx {

TSiteMapRunPlan SiteMapRunPlan(const QList<TSiteMapItemNew *> &selected)
{
    TSiteMapRunPlan plan;
    for (TSiteMapItemNew *site : selected) {
        // Null entries and sites with a job under way drop out here, so neither the upload list
        // nor the FTP-off count includes them. For each plan, the ftpOn size plus ftpOff equals
        // the idle size.
        if (!site || site->FInProcess())
            continue;
        plan.idle << site;
        if (site->FTPInfo.UseFTP)
            plan.ftpOn << site;
        else
            ++plan.ftpOff;
    }
    return plan;
}

TSiteMapUploadDecision SiteMapUploadDecision(const TSiteMapRunPlan &plan)
{
    TSiteMapUploadDecision d;
    // An empty selection ends here too. With three sites selected, one running, one idle with FTP
    // and one idle without, the result uploads to one site and reports a count of 1.
    if (plan.idle.isEmpty()) {
        d.busyMessage = true;
        return d;
    }
    d.upload = plan.ftpOn;
    d.noFtpCount = plan.ftpOff;
    return d;
}

QString SiteMapErrorsText(const QStringList &errors)
{
    QStringList lines;
    for (const QString &e : errors) {
        // The first empty entry ends the list: "a", "b", "", "c" gives only the lines a and b.
        if (e.isEmpty())
            break;
        lines << e;
    }
    return lines.join(QStringLiteral("\r\n"));
}

TSiteMapSaveTarget SiteMapSaveTarget(bool split, bool gzip, int format)
{
    // Split is tested before gzip, so a split run with gzip on still gets .zip. The format matters
    // only when both are off.
    if (split)
        return {QStringLiteral("Archive ZIP (*.zip)"), QStringLiteral(".zip"), QStringLiteral("sitemap_list")};
    if (gzip)
        return {QStringLiteral("Archive GZ (*.gz)"), QStringLiteral(".gz"), QStringLiteral("sitemap")};
    static const char *const filters[] = {"XML files (*.xml)", "HTML files (*.html)", "CSV files (*.csv)",
                                          "TXT files (*.txt)"};
    static const char *const exts[] = {".xml", ".html", ".csv", ".txt"};
    // Both tables are indexed by the same number, so a format outside 0 to 3 falls back to XML.
    const int f = format >= 0 && format <= 3 ? format : 0;
    return {QLatin1String(filters[f]), QLatin1String(exts[f]), QStringLiteral("sitemap")};
}

QString WithSaveExtension(const QString &name, const QString &extension)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    // A dot counts only behind the last slash. In "/a.b/map" the dot is at 2 and the slash at 4,
    // so there is no extension and ".xml" is appended. "map.v2" becomes "map.v2.xml", while
    // "Map.XML" stays as it is.
    const QString ext = dot > slash ? name.mid(dot).toLower() : QString();
    return ext == extension.toLower() ? name : name + extension;
}

} // namespace qx
