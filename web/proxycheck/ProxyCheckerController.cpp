/*
 * Holds the proxy checker's list for its window: it takes proxies in, edits and resets them,
 * decides which commands are available, and stores the list and the view options on disk. Single
 * entries, pasted lines and the kept list all pass through AddServers, which filters them and
 * appends them to the model. Callers name proxies by model row, and Items turns rows into item
 * pointers; methods that change items directly finish with a model refresh. LoadList and SaveList
 * share one line format, as LoadOptions and SaveOptions share their keys, so a change to one side
 * needs the same change in the other. RecentProxyFolders is independent and keeps a short list of
 * folders, newest first.
 */
#include "ProxyCheckerController.h"

#include "ProxyCheckSettings.h"
#include "ProxyCheckStrings.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/text/TabFields.h"
#include "foundation/threads/KeepAnswering.h"
#include "settings/SettingsStore.h"
#include "web/proxy/ProxyImportLine.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/proxy/ProxySwitcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <numeric>

namespace qx {

namespace {

const QString kSection = QStringLiteral("ProxyCheckerService");

// Optional leading blanks and a sign, then digits only, within 32 bits.
bool isWholeNumber(const QString &port)
{
    QStringView rest(port);
    while (!rest.isEmpty() && rest.front().isSpace())
        rest = rest.mid(1);
    const QStringView digits = !rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-') ? rest.mid(1) : rest;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // Only the size is left to test: "2147483648" is all digits but does not fit in 32 bits, so ok
    // stays false.
    bool ok = false;
    (void)rest.toInt(&ok);
    return ok;
}

QString dataIni() { return DataPath(QStringLiteral("dataparam.ini")); }

// The first line of the kept list, then one line a proxy.
constexpr char kWorkListHeader[] = "quorvex proxy checker list 1";

// A program string filled with whole numbers; a translation with a broken format falls back to the
// built-in text.
QString formatted(const TProgramString &text, std::initializer_list<int> values)
{
    std::vector<FormatArg> args;
    for (int v : values)
        args.push_back(FormatArg::fromInt(v));
    try {
        return Format(text.Text(), args);
    } catch (const FormatError &) {
        return Format(text.BuiltIn(), args);
    }
}

} // namespace

// Empty file names select the defaults in the data folder. The kept proxies are not read here;
// that takes a call to LoadList.
ProxyCheckerController::ProxyCheckerController(const QString &geoListFile, const QString &workListFile)
    : m_list(std::make_unique<TProxyCheckerList>()), m_model(std::make_unique<ProxyCheckerModel>(*m_list)),
      m_geo(std::make_unique<TProxySwitcherList>(
          geoListFile.isEmpty() ? DataPath(QStringLiteral("projects/list/chprx_list_m_px.ini")) : geoListFile, true)),
      m_workList(workListFile.isEmpty() ? DataPath(QStringLiteral("projects/list/chprx_worklist.txt")) : workListFile)
{
}

ProxyCheckerController::~ProxyCheckerController()
{
    // The model was built on a reference to the list, so it goes first.
    m_model.reset();
    try {
        // An exception leaving a destructor would end the program, so one thrown while the list is
        // torn down is dropped.
        m_list.reset();
    } catch (...) {
    }
}

// Returns the new row, or -1 when the entry was refused or the list gave back no item for it.
int ProxyCheckerController::AddServer(const QString &host, const QString &port, const QString &user,
                                      const QString &pass, int type)
{
    const QVector<int> rows = AddServers({{host, port, type, user, pass, QString()}});
    return rows.isEmpty() ? -1 : rows.first();
}

// Entries with a blank host or a port that is not a whole number are left out without notice, so
// the result can be shorter than the input and does not match it by position.
QVector<int> ProxyCheckerController::AddServers(const QVector<ProxyCheckEntry> &proxies, KeepAnswering *answering)
{
    QVector<ProxyCheckEntry> valid;
    valid.reserve(proxies.size());
    for (const ProxyCheckEntry &p : proxies)
        if (!p.host.trimmed().isEmpty() && isWholeNumber(p.port))
            valid.append(p);
    const QVector<TProxyCheckerItem *> items = m_list->AddServers(valid, answering);
    // Taken before Append: with 5 rows present and 3 items added, the new rows are 5, 6 and 7.
    const int first = m_model->rowCount();
    m_model->Append(items);
    QVector<int> rows(items.size());
    std::iota(rows.begin(), rows.end(), first);
    return rows;
}

QVector<int> ProxyCheckerController::AddLines(const QString &text, const QString &fieldOrder,
                                              const QString &delimiter, int type)
{
    QString lines = text;
    // "\r\n" is replaced first; replacing single "\r" first would turn every Windows line end into
    // two breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return AddLines(lines.split(u'\n'), fieldOrder, delimiter, type);
}

// Lines that cannot be parsed are skipped, and the one type applies to all the others, since it is
// not read from the text.
QVector<int> ProxyCheckerController::AddLines(const QStringList &lines, const QString &fieldOrder,
                                              const QString &delimiter, int type)
{
    QVector<ProxyCheckEntry> proxies;
    proxies.reserve(lines.size());
    KeepAnswering answering; // a pasted list of tens of thousands: the lines are read between turns
    for (const QString &line : lines) {
        answering.Step();
        ProxyLineFields f;
        if (!ParseProxyLine(line, fieldOrder, delimiter, f))
            continue;
        proxies.append({std::move(f.host), std::move(f.port), type, std::move(f.user), std::move(f.password), QString()});
    }
    // The same KeepAnswering goes on into the list, so the window keeps answering while the items
    // are created too.
    return AddServers(proxies, &answering);
}

// Returns the row that already holds this host, which stops the edit, or -1 otherwise. -1 covers a
// finished edit as well as a missing row or a blank host. Only the host is compared, so the same
// host with another port also counts as taken.
int ProxyCheckerController::Edit(int row, const QString &host, const QString &port, const QString &user,
                                 const QString &pass)
{
    TProxyCheckerItem *item = m_model->Item(row);
    const QString h = host.trimmed();
    if (!item || h.isEmpty())
        return -1;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (r != row && m_model->Item(r)->FHost == h)
            return r;
    item->FHost = h;
    item->FPort = port.trimmed();
    item->FUser = user.trimmed();
    item->FPass = pass.trimmed();
    // The old result belonged to the old address and login, so the row goes back to unchecked.
    item->RestoreChecking();
    m_model->Refresh();
    return -1;
}

void ProxyCheckerController::RemoveRows(const QVector<int> &rows) { m_model->RemoveRows(rows); }

void ProxyCheckerController::ClearAll() { m_model->Clear(); }

void ProxyCheckerController::Reset(const QVector<int> &rows)
{
    for (TProxyCheckerItem *item : Items(rows))
        item->RestoreChecking();
    m_model->Refresh();
}

void ProxyCheckerController::ReplaceHost(const QVector<int> &rows, int mode)
{
    for (TProxyCheckerItem *item : Items(rows))
        item->ReplaceHostTo(mode);
    m_model->Refresh();
}

void ProxyCheckerController::ChangeType(const QVector<int> &rows, int type)
{
    // Rows that already have this type keep their result; for the others it was obtained with
    // another protocol and is reset.
    for (TProxyCheckerItem *item : Items(rows))
        if (item->FProxyType != type) {
            item->FProxyType = uint8_t(type);
            item->RestoreChecking();
        }
    m_model->Refresh();
}

// The qx:: is needed because this method's own name hides the free function. Without a settings
// store the list keeps the options it has.
void ProxyCheckerController::SetCheckOptions()
{
    if (const TSettingsStore *store = TSettingsStore::Instance())
        qx::SetCheckOptions(*m_list, *store, m_geo.get());
}

bool ProxyCheckerController::GeoProxiesMissing() const
{
    return ProxiesMissing(m_list->FGeoProxyList != nullptr, m_geo.get());
}

// Blocks until the check is over. A row that was already tested is refused with false, so it has
// to be reset before it can be checked again.
bool ProxyCheckerController::QuickCheck(int row)
{
    TProxyCheckerItem *item = m_model->Item(row);
    if (!item || item->FTested)
        return false;
    // Read again for each quick check, so changed settings take effect without reopening the list.
    SetCheckOptions();
    const bool works = item->CheckProxyServer();
    m_model->Refresh();
    return works;
}

// Untested rows count as neither working nor failed: 5 rows with 3 tested and 2 of those working
// give working 2 and failed 1. The three type counts do add up to the number of rows.
ProxyCheckCounts ProxyCheckerController::Counts() const
{
    ProxyCheckCounts c;
    c.rows = m_model->rowCount();
    for (int r = 0; r < c.rows; ++r) {
        const TProxyCheckerItem *item = m_model->Item(r);
        if (item->FTested)
            ++(item->FWorks ? c.working : c.failed);
        // Types other than 1 and 2 count as HTTP, the same division ProxyChecker uses when it
        // connects.
        ++(item->FProxyType == 1 ? c.socks4 : item->FProxyType == 2 ? c.socks5 : c.http);
    }
    return c;
}

QStringList ProxyCheckerController::StatusTexts() const
{
    const ProxyCheckCounts c = Counts();
    return {formatted(str::chproxy_servers_count, {c.rows}), formatted(str::chproxy_working_count, {c.working}),
            formatted(str::chproxy_failed_count, {c.failed}),
            formatted(str::chproxy_types_count, {c.http, c.socks4, c.socks5})};
}

// Untested rows are in neither result, so the failed rows are not simply the rest of the working
// ones.
QVector<int> ProxyCheckerController::RowsWithResult(bool working) const
{
    QVector<int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const TProxyCheckerItem *item = m_model->Item(r);
        if (item->FTested && item->FWorks == working)
            rows.append(r);
    }
    return rows;
}

// Rows for which the model has no item are dropped, so stale row numbers do no harm, but positions
// in the result may not match those in rows.
QVector<TProxyCheckerItem *> ProxyCheckerController::Items(const QVector<int> &rows) const
{
    QVector<TProxyCheckerItem *> items;
    for (int r : rows)
        if (TProxyCheckerItem *item = m_model->Item(r))
            items.append(item);
    return items;
}

// Counts walks the whole list; a caller asking about many commands at once can count one time and
// use the other overload.
bool ProxyCheckerController::Enabled(CheckerCommand command, const QVector<int> &selected, int focused) const
{
    return Enabled(command, int(selected.size()), focused, Counts());
}

bool ProxyCheckerController::Enabled(CheckerCommand command, int selectedCount, int focused,
                                     const ProxyCheckCounts &c) const
{
    // Commands for one proxy need a single selected row, yet act on the focused one, which
    // therefore has to exist.
    const bool one = selectedCount == 1 && m_model->Item(focused);
    const bool any = selectedCount > 0;
    switch (command) {
    case CheckerCommand::DeleteSelected:
    case CheckerCommand::DeselectAll:
    case CheckerCommand::SaveSelected:
    case CheckerCommand::CheckSelected:
    case CheckerCommand::ResetSelected:
    case CheckerCommand::ReplaceHost:
    case CheckerCommand::ChangeType: return any;
    // Off once everything is selected, and for an empty list, where 0 < 0 is false.
    case CheckerCommand::SelectAll: return selectedCount < c.rows;
    case CheckerCommand::ClearList:
    case CheckerCommand::SaveAll:
    case CheckerCommand::CheckAll:
    case CheckerCommand::ResetAll: return c.rows > 0;
    case CheckerCommand::SelectWorking:
    case CheckerCommand::SaveWorking: return c.working > 0;
    case CheckerCommand::SelectFailed:
    case CheckerCommand::SaveFailed: return c.failed > 0;
    case CheckerCommand::More:
    case CheckerCommand::Edit:
    case CheckerCommand::QuickCheck:
    case CheckerCommand::CopyAll: return one;
    // The copy commands are offered only when there is text to copy; the numbers are the tags
    // CopyText takes.
    case CheckerCommand::CopyHost: return one && !CopyText(focused, 0).isEmpty();
    case CheckerCommand::CopyPort: return one && !CopyText(focused, 1).isEmpty();
    case CheckerCommand::CopyUser: return one && !CopyText(focused, 2).isEmpty();
    case CheckerCommand::CopyPass: return one && !CopyText(focused, 3).isEmpty();
    case CheckerCommand::CopyError: return one && !CopyText(focused, 4).isEmpty();
    case CheckerCommand::CopyPlace: return one && !CopyText(focused, 5).isEmpty();
    }
    return false;
}

// Tags 0 to 5 pick one field, 6 gives all filled fields with labels, and any other tag or a
// missing row gives an empty text.
QString ProxyCheckerController::CopyText(int row, int tag) const
{
    const TProxyCheckerItem *item = m_model->Item(row);
    if (!item)
        return {};
    const QString values[] = {item->FHost, item->FPort, item->FUser, item->FPass, item->FErrorText, item->FGeoPlace};
    if (tag >= 0 && tag < 6)
        return values[tag];
    if (tag != 6)
        return {};
    // Has to stay in the order of values above, since both are read with the same index.
    static const char *const labels[] = {"Host: ", "Port: ", "User: ", "Pass: ", "Error: ", "Geo Place: "};
    QString text;
    for (int i = 0; i < 6; ++i)
        if (!values[i].isEmpty())
            text += QLatin1String(labels[i]) + values[i] + QStringLiteral("\r\n");
    // Removes the line end after the last field: host "a.example" and port "8080" alone give
    // "Host: a.example\r\nPort: 8080".
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

const QVector<int> &ProxyCheckerController::Delays()
{
    // The last, no pause at all, came after the others: the options file keeps their places.
    static const QVector<int> delays = {200, 400, 500, 800, 1000, 0};
    return delays;
}

void ProxyCheckerController::LoadOptions()
{
    TMemIniFile ini(dataIni());
    m_model->SetBoldHost(ini.ReadBool(kSection, QStringLiteral("BoldHost"), false));
    const bool def = ini.ReadBool(kSection, QStringLiteral("DefView"), true);
    const bool ip = ini.ReadBool(kSection, QStringLiteral("IPView"), false);
    const bool dom = ini.ReadBool(kSection, QStringLiteral("DomView"), false);
    // When several flags are set, DefView wins over IPView and that over DomView. DefView counts
    // as set when missing, so a new file shows hosts as entered.
    m_model->SetHostView(def ? HostView::AsEntered : ip ? HostView::IP : dom ? HostView::HostName : HostView::AsEntered);
    m_delay = 200;
    // The first set flag wins, and a missing TM_0 counts as set. A file holding only TM_3 would
    // therefore still give 200, which is why SaveOptions writes the false flags too.
    for (int i = 0; i < Delays().size(); ++i)
        if (ini.ReadBool(kSection, QStringLiteral("TM_%1").arg(i), i == 0)) {
            m_delay = Delays()[i];
            break;
        }
}

void ProxyCheckerController::SaveOptions() const
{
    TMemIniFile ini(dataIni());
    ini.WriteBool(kSection, QStringLiteral("BoldHost"), m_model->BoldHost());
    ini.WriteBool(kSection, QStringLiteral("DefView"), m_model->GetHostView() == HostView::AsEntered);
    ini.WriteBool(kSection, QStringLiteral("IPView"), m_model->GetHostView() == HostView::IP);
    ini.WriteBool(kSection, QStringLiteral("DomView"), m_model->GetHostView() == HostView::HostName);
    // The number in the key is the position in Delays: a delay of 500 sets TM_2 and clears the
    // other five. A delay outside the list clears them all, and loading then falls back to 200.
    for (int i = 0; i < Delays().size(); ++i)
        ini.WriteBool(kSection, QStringLiteral("TM_%1").arg(i), Delays()[i] == m_delay);
    (void)ini.UpdateFileOrNote();
}

// Adds the kept proxies to those already listed and then restores their results. A file that
// cannot be opened, or whose first line is not the expected header, leaves the list as it is.
void ProxyCheckerController::LoadList()
{
    QFile file(m_workList);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    // The lines are views into text, which has to stay unchanged while they are used.
    const QList<QStringView> lines = QStringView(text).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first() != QLatin1String(kWorkListHeader))
        return;
    QVector<ProxyCheckEntry> entries;
    struct Result {
        bool tested, works;
        double time;
        QString ip, name, localIP, localPort, place, error;
    };
    // Filled in step with entries, so the same index names a proxy and its result.
    QVector<Result> results;
    entries.reserve(lines.size());
    results.reserve(lines.size());
    KeepAnswering answering;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        answering.Step();
        const QList<QStringView> f = lines[i].split(u'\t');
        // SaveList writes 14 fields a line, numbered 0 to 13 here; shorter lines are skipped
        // whole.
        if (f.size() < 14)
            continue;
        bool ok = false;
        QString password = SecretBox::Unprotect(UnescapeTabField(f[4]), &ok);
        entries.append({UnescapeTabField(f[1]), UnescapeTabField(f[2]), f[0].toInt(), UnescapeTabField(f[3]), std::move(password), QString()});
        results.append({f[5] == u"1", f[6] == u"1", f[7].toDouble(), UnescapeTabField(f[8]), UnescapeTabField(f[9]), UnescapeTabField(f[10]),
                        UnescapeTabField(f[11]), UnescapeTabField(f[12]), UnescapeTabField(f[13])});
    }
    // The rows come back as they were kept; one already listed keeps its own result.
    const int first = m_model->rowCount();
    QVector<int> rows = AddServers(entries, &answering);
    // AddServers may leave entries out, so rows cannot be matched to results by position. The five
    // identifying fields form the key, with tabs between them so that neighbouring fields do not
    // run together. Of identical entries the last one's result is used.
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < entries.size(); ++i)
        byKey.insert(entries[i].host + u'\t' + entries[i].port + u'\t' + entries[i].user + u'\t' + entries[i].password
                         + u'\t' + QString::number(entries[i].type),
                     i);
    for (int row : rows) {
        TProxyCheckerItem *item = m_model->Item(row);
        // Has to be built from the same fields in the same order as the keys above, or no result
        // is found.
        const auto it = byKey.constFind(item->FHost + u'\t' + item->FPort + u'\t' + item->FUser + u'\t' + item->FPass
                                        + u'\t' + QString::number(item->FProxyType));
        if (it == byKey.cend() || row < first)
            continue;
        const Result &r = results[*it];
        item->FTested = r.tested;
        // A line marked as working but not tested comes back as not working.
        item->FWorks = r.tested && r.works;
        item->FResponseTime = r.time;
        item->FIP = r.ip;
        item->FHostName = r.name;
        item->FLocalIP = r.localIP;
        item->FLocalPort = r.localPort;
        item->FGeoPlace = r.place;
        item->FErrorText = r.error;
    }
    m_model->Refresh();
}

// The whole text is built before the file is touched, so a failure on the way leaves the earlier
// file in place.
bool ProxyCheckerController::SaveList(QString *error) const
{
    QString text = QLatin1String(kWorkListHeader) + u'\n';
    const int rows = m_model->rowCount();
    text.reserve(rows * 64);
    for (int r = 0; r < rows; ++r) {
        const TProxyCheckerItem *item = m_model->Item(r);
        QString sealed;
        // An empty password stays an empty field and is not sealed.
        if (!item->FPass.isEmpty()) {
            bool ok = false;
            QString why;
            sealed = SecretBox::Protect(item->FPass, &ok, &why);
            // One password that cannot be sealed stops the whole save; it is not written in plain
            // form and the row is not dropped. The reason goes to error when the caller passed
            // one.
            if (!ok) {
                if (error)
                    *error = why;
                return false;
            }
        }
        // The order is the one LoadList reads by number: 0 to 4 identify the proxy, 5 and 6 are
        // its flags, 7 to 13 the result. The flag picture is not kept.
        text += TabFieldsLine({QString::number(item->FProxyType), item->FHost, item->FPort, item->FUser, sealed,
                               item->FTested ? u"1" : u"0", item->FWorks ? u"1" : u"0",
                               QString::number(item->FResponseTime), item->FIP, item->FHostName, item->FLocalIP,
                               item->FLocalPort, item->FGeoPlace, item->FErrorText});
    }
    return SaveFileAtomic(m_workList, text.toUtf8(), error);
}

RecentProxyFolders::RecentProxyFolders(const QString &file)
    : m_file(file.isEmpty() ? DataPath(QStringLiteral("projects/list/proxyprocessdirs.inc")) : file)
{
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Blank lines are skipped, among them the empty piece after the file's last line end.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            m_folders.append(line.trimmed());
}

// Changes only the list in memory; Save writes it. A blank name or a folder that does not exist is
// refused with false.
bool RecentProxyFolders::Remember(const QString &folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QString f = folder;
    // With the closing slash added, "/lists" and "/lists/" become the same entry and are not kept
    // twice.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    // Removed before the length is tested, so choosing a known folder again moves it to the front
    // without pushing another out of a full list.
    m_folders.removeAll(f);
    // Leaves at most kMax - 1 entries, so the list holds no more than kMax after the new one is
    // put in front; the oldest go first.
    while (m_folders.size() >= kMax)
        m_folders.removeLast();
    m_folders.prepend(f);
    return true;
}

bool RecentProxyFolders::Save() const
{
    // One folder a line with a closing line end, while an empty list gives an empty file.
    return SaveFileAtomic(m_file, m_folders.join(QLatin1Char('\n')).toUtf8() + (m_folders.isEmpty() ? "" : "\n"));
}

} // namespace qx
