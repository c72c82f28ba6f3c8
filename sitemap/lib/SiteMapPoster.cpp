/*
 * Announces a site's sitemap to search engines and keeps the list of those engines in an ini file,
 * one section per engine. The poster thread first checks that the sitemap can be fetched, then
 * sends one request after another, keeping each engine's state in its own copy of the list and
 * passing changes on to its host object. The adder thread loads a site's main page to get the id
 * and icon for a new list entry. The functions between them turn entered text into the sites,
 * hosts and request links used for this.
 */
#include "SiteMapPoster.h"

#include "SitemapStrings.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/ini/IniFile.h"
#include "web/http/HttpClass.h"
#include "web/links/ParseUrl.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <stdexcept>

namespace qx::str {
QX_PROGRAM_STRING(smp_waiting, u"В ожидании");
QX_PROGRAM_STRING(smp_sending, u"Отправка SiteMap...");
QX_PROGRAM_STRING(smp_not_determined, u"Не определен результат отправки SiteMap");
QX_PROGRAM_STRING(smp_sent, u"SiteMap успешно отправлен!");
QX_PROGRAM_STRING(smp_not_found, u"SiteMap [%s] не найден на сайте! \\ или недоступен!\r\n%s");
QX_PROGRAM_STRING(smp_done, u"Отправка SiteMap завершена!");
QX_PROGRAM_STRING(smp_stopped, u"Отправка прервана по принуждению!");
QX_PROGRAM_STRING(smp_enter_site, u"Укажите URL сайта, где лежит SiteMap файл (с http://)");
QX_PROGRAM_STRING(smp_ask_delete, u"Вы действительно хотите удалить %d поисковик(ов)?");
QX_PROGRAM_STRING(smp_enter_url, u"Укажите URL!");
QX_PROGRAM_STRING(smp_edit_caption, u"Свойства поисковика");
QX_PROGRAM_STRING(smp_enter_name, u"Укажите имя поисковика в списке");
QX_PROGRAM_STRING(smp_enter_host, u"Укажите хост поисковика (главная страница)");
QX_PROGRAM_STRING(smp_host_unknown, u"Хост указанного сайта не определен!");
QX_PROGRAM_STRING(smp_engine_exists, u"Поисковик %s уже находится в списке поисковиков!");
QX_PROGRAM_STRING(smp_adding_wait, u"Выполняется добавление поисковика! Подождите..");
QX_PROGRAM_STRING(smp_getting_page, u"Получение данных страницы...");
QX_PROGRAM_STRING(smp_site_error, u"Ошибка обращения к сайту %s");
QX_PROGRAM_STRING(smp_engine_added, u"Поисковик успешно добавлен");
} // namespace qx::str

// ------------------------------------------------------------------------------------------ engine list

qx::SiteMapEngineList::SiteMapEngineList(const QString &dataRoot)
    : m_folder(dataRoot + QStringLiteral("projects/engines/"))
{
}

bool qx::SiteMapEngineList::EnsureFolder(QString *error) const
{
    // mkpath also succeeds when the folder already exists, so this can run before each write.
    if (QDir().mkpath(m_folder))
        return true;
    if (error)
        *error = QStringLiteral("Cannot create the folder ") + m_folder;
    return false;
}

QVector<TEngineItem> qx::SiteMapEngineList::Load() const
{
    QVector<TEngineItem> out;
    TMemIniFile ini(IndexFile());
    for (const QString &section : ini.ReadSections()) {
        TEngineItem e;
        e.Id = section;
        e.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
        e.Link = ini.ReadString(section, QStringLiteral("Link"), QString());
        e.Host = ini.ReadString(section, QStringLiteral("Host"), QString());
        // An entry without a name, link or host is left out of the result. A section written
        // without its host therefore stays invisible until a host is stored too.
        if (e.Name.isEmpty() || e.Link.isEmpty() || e.Host.isEmpty())
            continue;
        e.SucessResultStr = ini.ReadString(section, QStringLiteral("SucessResultStr"), QString());
        e.Method = ini.ReadString(section, QStringLiteral("Method"), QStringLiteral("GET"));
        out.append(e);
    }
    return out;
}

bool qx::SiteMapEngineList::Write(const TEngineItem &engine, bool withHost, QString *error) const
{
    if (!EnsureFolder(error))
        return false;
    TMemIniFile ini(IndexFile());
    // When the existing list could not be loaded, nothing is saved, so that an incomplete list
    // does not replace the one on disk.
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        return false;
    }
    ini.WriteString(engine.Id, QStringLiteral("Name"), engine.Name);
    ini.WriteString(engine.Id, QStringLiteral("Link"), engine.Link);
    ini.WriteString(engine.Id, QStringLiteral("SucessResultStr"), engine.SucessResultStr);
    // Without this flag the host already stored in the section stays as it is.
    if (withHost)
        ini.WriteString(engine.Id, QStringLiteral("Host"), engine.Host);
    ini.WriteString(engine.Id, QStringLiteral("Method"), engine.Method);
    return ini.UpdateFile(error);
}

bool qx::SiteMapEngineList::Erase(const TEngineItem &engine, QString *error) const
{
    const QString icon = IconPath(engine.Id);
    // An id that ValidId() refuses has no icon path; then only the section is erased.
    if (!icon.isEmpty())
        QFile::remove(icon);
    TMemIniFile ini(IndexFile());
    if (!ini.LoadError().isEmpty()) {
        if (error)
            *error = ini.LoadError();
        return false;
    }
    ini.EraseSection(engine.Id);
    return ini.UpdateFile(error);
}

// The id becomes part of a file name, so its form is fixed: 32 characters, each a digit or a
// letter from A to F in either case. Separators and dots cannot get in. IconPath() answers
// anything else with an empty path, which its callers test for.
bool qx::SiteMapEngineList::ValidId(const QString &id)
{
    if (id.size() != 32)
        return false;
    for (QChar c : id)
        if (!c.isDigit() && !(c >= u'A' && c <= u'F') && !(c >= u'a' && c <= u'f'))
            return false;
    return true;
}

QString qx::SiteMapEngineList::IconPath(const QString &id) const
{
    return ValidId(id) ? m_folder + id + QStringLiteral(".ico") : QString();
}

bool qx::SiteMapEngineList::StoreIcon(const QString &id, const QByteArray &icon, QString *error) const
{
    const QString path = IconPath(id);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Bad engine id ") + id;
        return false;
    }
    // Empty data means the engine has no icon: a stored one is removed, and having none to remove
    // counts as success too.
    if (icon.isEmpty()) {
        QFile::remove(path);
        return true;
    }
    return EnsureFolder(error) && SaveFileAtomic(path, icon, error);
}

QString qx::SiteMapEngineList::BundledIcon(const QString &host) const
{
    for (const char *name : {"yahoo", "google", "ask", "bing"})
        if (host.contains(QLatin1String(name) + QLatin1Char('.')))
            return m_folder + QStringLiteral("temp/") + QLatin1String(name) + QStringLiteral(".ico");
    return QString();
}

// ------------------------------------------------------------------------------------------ addresses

QString qx::SiteMapFileOfKind(int kind)
{
    // Kind 0 and unknown kinds fall back to the plain sitemap.xml.
    switch (kind) {
    case 1:
        return QStringLiteral("sitemap.xml.gz");
    case 2:
        return QStringLiteral("sitemap-index.xml");
    case 3:
        return QStringLiteral("sitemap-index.xml.gz");
    default:
        return QStringLiteral("sitemap.xml");
    }
}

namespace {
// Scheme, host and port of a box, or nothing when it names no host (ParseURL says "localhost" then).
bool boxSite(const QString &box, TUrlParts &parts)
{
    // Lower-casing the whole text would spoil a path, but the callers take only scheme, host and
    // port from the result.
    const QString text = box.trimmed().toLower();
    if (text.isEmpty())
        return false;
    parts = ParseURL(text);
    // A box that really says "localhost" is refused as well, since it cannot be told from one that
    // names no host.
    return !parts.Host.isEmpty() && parts.Host != QLatin1String("localhost") && !parts.Host.contains(u' ');
}
} // namespace

QString qx::SiteMapRobotsLine(const QString &siteBox, int kind)
{
    TUrlParts parts;
    const QString file = SiteMapFileOfKind(kind);
    // Without a usable site the line is still complete, built on a sample host, so there is
    // something to show for each kind.
    if (!boxSite(siteBox, parts))
        return QStringLiteral("Sitemap: http://example.com/") + file;
    return QStringLiteral("Sitemap: ") + parts.Protocol + QStringLiteral("://") + parts.Host +
           parts.NonDefaultPortSuffix() + QLatin1Char('/') + file;
}

QString qx::SiteMapAnnouncedSite(const QString &siteBox)
{
    TUrlParts parts;
    if (!boxSite(siteBox, parts))
        return QString();
    if (parts.Protocol != QLatin1String("http") && parts.Protocol != QLatin1String("https"))
        return QString();
    // No slash at the end: the poster puts its own between the site and the file name. A path in
    // the box is dropped.
    return parts.Protocol + QStringLiteral("://") + parts.Host + parts.NonDefaultPortSuffix();
}

QString qx::SiteMapRequestLink(const QString &link, const QString &sitemapAddress)
{
    QString out = link;
    // Each "[url_data]" is replaced, and a link without one comes back unchanged. Encoding turns
    // ":" into "%3A" and "/" into "%2F", so the address fits inside a query value. The encoded
    // text is pure ASCII, hence the Latin-1 conversion loses nothing.
    return out.replace(QStringLiteral("[url_data]"), QString::fromLatin1(QUrl::toPercentEncoding(sitemapAddress)));
}

bool qx::SiteMapSuccessMatches(const QString &page, const QString &successText)
{
    // An engine with no success text counts each answered request as a success. Otherwise the text
    // may stand anywhere in the page, in any letter case.
    return successText.isEmpty() || page.toLower().contains(successText.toLower());
}

QString qx::SiteMapEngineHost(const QString &hostBox)
{
    const QString text = hostBox.trimmed().toLower();
    if (text.isEmpty())
        return QString();
    const TUrlParts parts = ParseURL(text);
    if (parts.Host.isEmpty() || parts.Host.contains(u' '))
        return QString();
    // The scheme is dropped: the result is the host, followed by the port only when it is not the
    // default one.
    return parts.Host + parts.NonDefaultPortSuffix();
}

// ------------------------------------------------------------------------------------------ worker

TSiteMapPoster::TSiteMapPoster(TSiteMapPosterHost *host, int kind, const QStringList &mimeTypes,
                               const QString &site, const QVector<TEngineItem> &engines)
    : TThreadObject(nullptr), m_host(host), m_site(site), m_engines(engines), m_http(std::make_unique<THttpClass>())
{
    m_http->SetfGetFavIcon(false);
    m_http->SetMaxBodySize(qx::kPageAnswerLimit); // an engine's answer to the announcement
    m_http->AddMimeTypes(mimeTypes);
    m_http->SetStopToken(m_stop.get_token());
    // Without a site the address stays empty, and DoActionDataList() then throws before any
    // request is made.
    if (!m_site.isEmpty())
        m_sitemap = m_site + QLatin1Char('/') + GetSiteMapType(kind);
}

TSiteMapPoster::~TSiteMapPoster() = default;

void TSiteMapPoster::SetTimeout(int milliseconds) { m_http->SetTimeout(milliseconds); }

void TSiteMapPoster::Stop(bool normal)
{
    // The run flag first: the request it cancels must not end while the run still looks on to the next
    // engine.
    TThreadObject::Stop(normal);
    {
        std::lock_guard guard(m_stopLock);
        m_stop.request_stop();
    }
    m_http->Stop();
}

void TSiteMapPoster::StopClicked()
{
    // Set before the stop, because the run may end at once and FinishedAction() must already find
    // the flag.
    m_stopClicked.store(true);
    Stop(true);
}

void TSiteMapPoster::post(int index, int state, const QString &status)
{
    m_engines[index].State = state;
    m_engines[index].Status = status;
    // The queued call captures the host pointer and copies of the values, not this object, so it
    // does not depend on the poster still existing. The host itself must outlive the queued calls.
    TSiteMapPosterHost *host = m_host;
    DoPost([host, index, state, status] { host->EngineChanged(index, state, status); });
}

bool TSiteMapPoster::CheckForExistsSiteMap()
{
    // The probe takes the sitemap's headers wherever redirects lead; a server that refuses HEAD is
    // asked with GET. Whatever the type of the file, it is there when the last answer is 200.
    const QStringList mime = m_http->MimeTypes;
    // The accepted types are emptied for the probe only; the engine requests that follow need them
    // back, so they are restored below.
    m_http->MimeTypes.clear();
    bool ok = m_http->HttpQuery(m_sitemap, QStringLiteral("HEAD"), false);
    // Read before a possible GET replaces it. An answer of 405 or 501 means HEAD is not supported
    // and leads to the second request; a 404 is final.
    const int code = m_http->GetHttpCode();
    if (!ok && (code == 405 || code == 501) && Running())
        ok = m_http->HttpQuery(m_sitemap, QStringLiteral("GET"), false);
    m_http->MimeTypes = mime;
    return ok && m_http->GetHttpCode() == 200;
}

void TSiteMapPoster::SendToEngine(int index)
{
    // The reference stays valid across post(), which changes fields of this element but never
    // resizes the list.
    const TEngineItem &e = m_engines[index];
    post(index, TEngineItem::Sending, qx::str::smp_sending);
    const QString link = qx::SiteMapRequestLink(e.Link, m_sitemap);
    // Anything but POST, in whatever letter case, is sent as GET, including an empty or misspelt
    // method.
    const QString method = e.Method.compare(QLatin1String("POST"), Qt::CaseInsensitive) == 0 ? QStringLiteral("POST")
                                                                                           : QStringLiteral("GET");
    if (!m_http->HttpQuery(link, method, true)) {
        // A request cut off by a stop is not the engine's failure, so nothing is posted and its
        // state remains Sending.
        if (Running())
            post(index, TEngineItem::Failed, m_http->Error);
        return;
    }
    // The engine answered but its success text is missing: that is reported as undetermined rather
    // than failed.
    if (!qx::SiteMapSuccessMatches(m_http->Data, e.SucessResultStr))
        post(index, TEngineItem::NotDetermined, qx::str::smp_not_determined);
    else
        post(index, TEngineItem::Sent, qx::str::smp_sent);
}

void TSiteMapPoster::DoActionDataList()
{
    TSiteMapPosterHost *host = m_host;
    DoPost([host] { host->UpdateEnginesStatus(); });
    // These states are set in the poster's own list only; no EngineChanged call goes out for them.
    for (TEngineItem &e : m_engines) {
        e.State = TEngineItem::Waiting;
        e.Status = qx::str::smp_waiting;
    }
    if (m_sitemap.isEmpty())
        throw std::runtime_error(("Can't get host of " + m_site).toStdString());
    if (!CheckForExistsSiteMap()) {
        // After a stop the probe's result says nothing about the sitemap, so no "not found" text
        // is set.
        if (Running())
            SetResultText(qx::SmFormat(qx::str::smp_not_found, {m_sitemap, m_http->Error}));
        return;
    }
    // The run flag is tested before each engine, so a stop leaves the remaining ones in the
    // Waiting state.
    for (int i = 0; i < m_engines.size() && Running(); ++i)
        SendToEngine(i);
    if (Running())
        SetResultText(qx::str::smp_done);
}

void TSiteMapPoster::FinishedAction()
{
    // Replaces whatever text the run has set. A stop that did not come through StopClicked()
    // leaves that text alone.
    if (m_stopClicked.load())
        SetResultText(qx::str::smp_stopped);
    m_host->CompliteProcessing(ResultText());
}

// ------------------------------------------------------------------------------------------ adder

TSiteMapEngineAdder::TSiteMapEngineAdder(const qx::SiteMapEngineList &list, const QString &host,
                                         std::function<void()> finished)
    : TThreadObject(nullptr), Host(host), m_list(list), m_finished(std::move(finished)),
      m_http(std::make_unique<THttpClass>())
{
    m_http->SetMaxBodySize(qx::kPageAnswerLimit); // an engine's answer to the announcement
}

TSiteMapEngineAdder::~TSiteMapEngineAdder() = default;

void TSiteMapEngineAdder::Stop(bool normal)
{
    TThreadObject::Stop(normal); // the run flag before the request it cancels
    m_http->Stop();
}

void TSiteMapEngineAdder::DoActionDataList()
{
    const QString url = QStringLiteral("http://") + Host;
    // Switched on before the query so that the icon data can be asked for once the page has
    // loaded.
    m_http->SetfGetFavIcon(true);
    Ok = m_http->HttpQuery(url, QStringLiteral("GET"), false);
    // On failure only Error is filled in; Id and Icon keep their earlier values, so Ok has to be
    // checked first.
    if (!Ok) {
        Error = m_http->Error;
        return;
    }
    Id = m_http->Md5URL;
    const QString bundled = m_list.BundledIcon(Host);
    // A bundled icon takes precedence over the site's own. If its file cannot be opened, Icon
    // stays as it was and the site's icon is not used instead.
    if (!bundled.isEmpty()) {
        QFile f(bundled);
        if (f.open(QIODevice::ReadOnly))
            Icon = f.readAll();
    } else {
        Icon = m_http->GetFavoritIconData();
    }
}

void TSiteMapEngineAdder::FinishedAction()
{
    // The callback gets no arguments: the outcome is left in Ok, Error, Id and Icon. It may be
    // empty, hence the test.
    if (m_finished)
        m_finished();
}
