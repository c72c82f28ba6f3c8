/*
 * Checks what the user typed in the site dialog and turns an address into a new project. The OK
 * rule and the recent folder list work on values passed in, while adding a site goes through host
 * extraction, a duplicate check and one HTTP request before the project list is changed. A failure
 * on that path comes back as a text in the result.
 */
#include "SiteMapSiteDialogModel.h"

#include "SiteMapItemNew.h"
#include "SiteMapItemsNew.h"
#include "SitemapStrings.h"

#include "foundation/core/TextCodec.h"
#include "foundation/idn/DomainConverter.h"
#include "web/http/HttpClass.h"
#include "web/links/ParseUrl.h"

#include <QFile>

namespace qx::str {
QX_PROGRAM_STRING(sms_only_host, u"Укажите только хост сайта.");
QX_PROGRAM_STRING(sms_duplicate, u"Сайт [%s] уже находится в списке сайтов!");
QX_PROGRAM_STRING(sms_request_failed, u"Ошибка обращения к сайту %s\r\n%s");
QX_PROGRAM_STRING(sms_change_caption, u"Изменение URL [%s]");
QX_PROGRAM_STRING(sms_all_sites_only, u"Только в раздел всех сайтов");
QX_PROGRAM_STRING(sms_no_change_freq, u"Не использовать частоту обновления сайта");
QX_PROGRAM_STRING(sms_no_priority, u"Не использовать приоритет страниц");
} // namespace qx::str

namespace qx {

namespace {
// Surrounding blanks are allowed. Empty text, or a number beyond 64 bits, does not count as an
// integer.
bool isInteger(const QString &text)
{
    bool ok = false;
    (void)text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

bool IsPriorityStep(const QString &text)
{
    const QString t = text.trimmed();
    // The text is compared, not the number: "0.5" passes, while ".5", "0.50" and "1" do not. Ten
    // needs its own case because the pattern would make "0.10" of it.
    for (int i = 1; i <= 10; ++i)
        if (t == (i == 10 ? QStringLiteral("1.0") : QStringLiteral("0.%1").arg(i)))
            return true;
    return false;
}

// A field is checked only while its option is on, so leftover text in a switched-off part does not
// block OK. The address, the folder and the write interval are required in each case.
bool SiteDialogOkEnabled(const TSiteDialogState &s)
{
    if (s.url.trimmed().isEmpty())
        return false;
    if (s.stepEnabled && !IsPriorityStep(s.step))
        return false;
    if (s.ftp && (s.ftpHost.trimmed().isEmpty() || !isInteger(s.ftpPort)))
        return false;
    // A folder that does not exist yet is accepted when it is to be created.
    if (s.folder.trimmed().isEmpty() || !(s.createFolder || s.folderExists))
        return false;
    if (s.indexFile) {
        bool ok = false;
        const qlonglong n = s.splitCount.trimmed().toLongLong(&ok);
        if (!ok || n <= 0)
            return false;
    }
    if (!s.autoTemplate && s.templateText.trimmed().isEmpty())
        return false;
    return isInteger(s.writeEvery);
}

QStringList PushRecentFolder(QStringList list, const QString &folder, const QString &defaultFolder)
{
    // Removing before inserting moves a known folder instead of doubling it. With default D, the
    // list D, A, B and the used folder B give D, B, A. Index 1 is valid because D was just put at
    // 0.
    list.removeAll(defaultFolder);
    list.prepend(defaultFolder);
    const QString f = folder.trimmed();
    if (!f.isEmpty() && f != defaultFolder) {
        list.removeAll(f);
        list.insert(1, f);
    }
    // The entries cut off are those at the end, which were used longest ago.
    while (list.size() > 13)
        list.removeLast();
    return list;
}

QStringList ReadRecentFolders(const QString &path, int limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return {}; // not a text list
    QStringList out;
    for (const QString &line : DecodeText(bytes).split(QLatin1Char('\n'))) {
        const QString t = QString(line).remove(QLatin1Char('\r')).trimmed();
        // Blank lines and repeats are skipped before the count is checked, so they do not use up
        // the limit.
        if (t.isEmpty() || out.contains(t))
            continue;
        out << t;
        if (out.size() >= limit)
            break;
    }
    return out;
}

QString SiteHostOfText(const QString &text)
{
    const QString low = text.trimmed().toLower();
    if (low.isEmpty())
        return {};
    const TUrlParts parts = ParseURL(low);
    QString host = parts.Host;
    if (host.isEmpty() || host == u"localhost")
        return {};
    DomainConverter().InitializeTableEncoding();
    host = DomainConverter().Decode(host).toLower();
    // A port of its own stays part of the site's address.
    host += parts.NonDefaultPortSuffix();
    return TSiteMapItemsNew::IsProjectHost(host) ? host : QString();
}

TNewSiteResult AddNewSite(TSiteMapItemsNew &list, const QString &text, const QString &section, int fetchTimeoutMs)
{
    TNewSiteResult r;
    const QString host = SiteHostOfText(text);
    if (host.isEmpty()) {
        r.error = str::sms_only_host;
        return r;
    }
    // The duplicate check comes before the request, so a site already listed costs no network
    // access.
    if (list.GetURL(host, -1)) {
        r.error = SmFormat(str::sms_duplicate, {host});
        return r;
    }
    THttpClass http;
    http.SetfGetFavIcon(true);
    http.SetMaxBodySize(qx::kPageAnswerLimit); // the site's start page
    http.SetTimeout(fetchTimeoutMs);
    if (!http.HttpQuery(QStringLiteral("http://") + host, QStringLiteral("GET"), true)) {
        // The client's own error text is preferred; the HTTP code is turned into a text only when
        // there is none.
        QString why = http.Error;
        if (why.isEmpty())
            why = THttpClass::GetErrorCodeStr(http.GetHttpCode());
        r.error = SmFormat(str::sms_request_failed, {host, why});
        return r;
    }
    // The project is created only after the site has answered, so a failed request leaves the list
    // as it was.
    TSiteMapItemNew *site = list.AddURL(host, QString(), true);
    if (!site) {
        r.error = str::sms_only_host;
        return r;
    }
    site->Favicon = http.GetFavoritIconData();
    if (!section.isEmpty())
        site->SetNewSectionList({section});
    site->Modified = true;
    r.site = site;
    return r;
}

} // namespace qx
