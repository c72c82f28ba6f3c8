/*
 * Keeps a list of proxies in memory and in an ini file, one section per proxy named by its
 * identifier, and hands them out in rotation. Changes to items and to the list go through
 * writeValue, writeValues or eraseSection to saveFile, which writes at once or, inside a Batch,
 * when the outermost batch ends. The rotation marks each proxy it hands out in m_used and starts a
 * new round when no usable one is left unmarked. m_lock guards this state and is recursive, since
 * locked methods call one another. Workers should take a lease, which is a copy, not an item
 * pointer.
 */
#include "ProxySwitcher.h"

#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/core/Random.h"
#include "foundation/secrets/SecretBox.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/threads/KeepAnswering.h"
#include "web/proxy/ProxyKey.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {
const QString kGeneral = QStringLiteral("GeneralSectionInfo");
const QString kHost = QStringLiteral("Host");
const QString kPort = QStringLiteral("Port");
const QString kUser = QStringLiteral("User");
const QString kPass = QStringLiteral("Pass");
const QString kActive = QStringLiteral("Active");
const QString kType = QStringLiteral("Type");
// The sections a batch's end erases between two turns of the event loop.
constexpr qsizetype kSectionsErasedAtOnce = 4096;
} // namespace

// --------------------------------------------------------------------------------------------- item

TProxySwitcherItem::TProxySwitcherItem(TProxySwitcherList *owner, const QString &id) : TElementItemList(owner)
{
    // An identifier is made up only for an item with an owner and no id given; without an owner an
    // empty id stays empty.
    ID = id.isEmpty() && owner ? owner->newIdentifier() : id;
}

TProxySwitcherList *TProxySwitcherItem::list() const
{
    return static_cast<TProxySwitcherList *>(Owner);
}

void TProxySwitcherItem::LoadData()
{
    TProxySwitcherList *l = list();
    if (!l)
        return;
    // The present field value serves as the default, so a missing key leaves the field as it is.
    Host = l->readValue(ID, kHost, Host);
    Port = l->readValue(ID, kPort, Port);
    User = l->readValue(ID, kUser, User);
    // Files written before passwords were protected hold them in the clear: read as they stand.
    bool opened = true;
    Pass = qx::SecretBox::Unprotect(l->readValue(ID, kPass, Pass), &opened, &m_passProblem);
    // A cause is kept only for a password that could not be opened; Lease passes it on so that the
    // fetch can refuse the proxy.
    if (opened)
        m_passProblem.clear();
    Active = l->readValue(ID, kActive, Active ? QStringLiteral("1") : QStringLiteral("0")).toInt() != 0;
    bool ok = false;
    const int type = l->readValue(ID, kType, QStringLiteral("0")).trimmed().toInt(&ok);
    // A type that is not a number falls back to 0, which is HTTP.
    Type = ok ? uint8_t(type) : 0;
}

bool TProxySwitcherItem::SetString(int index, const QString &value, QString *why)
{
    QString *field = nullptr;
    const QString *key = nullptr;
    // Any other index is ignored and still reported as success.
    switch (index) {
    case 0: field = &Host; key = &kHost; break;
    case 1: field = &Port; key = &kPort; break;
    case 2: field = &User; key = &kUser; break;
    case 3: field = &Pass; key = &kPass; break;
    default: return true;
    }
    TProxySwitcherList *l = list();
    // An item without a list has no lock to take, so the guard then stays empty.
    std::unique_lock<std::recursive_mutex> guard;
    if (l)
        guard = std::unique_lock<std::recursive_mutex>(l->m_lock);
    // An unchanged value returns early and spares a write of the file.
    if (*field == value)
        return true;
    if (index == 3) {
        // Written empty, the password would be lost at the next start.
        bool ok = true;
        // Sealing comes before any change: when it fails, the old password stays both in memory
        // and in the file.
        const QString sealed = qx::SecretBox::Protect(value, &ok, why);
        if (!ok)
            return false;
        takePassword(value, sealed);
        return true;
    }
    *field = value;
    if (l)
        l->writeValue(ID, *key, value);
    return true;
}

// Stores a password the caller has already sealed: plain text in memory, sealed text in the file.
// A new password also settles an earlier failure to read the old one. Both callers hold the list's
// lock.
void TProxySwitcherItem::takePassword(const QString &plain, const QString &sealed)
{
    Pass = plain;
    m_passProblem.clear();
    if (TProxySwitcherList *l = list())
        l->writeValue(ID, kPass, sealed);
}

void TProxySwitcherItem::SetBool(int index, bool value)
{
    // Index 0 is the active flag; other indexes do nothing.
    if (index != 0)
        return;
    TProxySwitcherList *l = list();
    std::unique_lock<std::recursive_mutex> guard;
    if (l)
        guard = std::unique_lock<std::recursive_mutex>(l->m_lock);
    if (Active == value)
        return;
    Active = value;
    if (l)
        l->writeValue(ID, kActive, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TProxySwitcherItem::SetFType(uint8_t type)
{
    TProxySwitcherList *l = list();
    std::unique_lock<std::recursive_mutex> guard;
    if (l)
        guard = std::unique_lock<std::recursive_mutex>(l->m_lock);
    if (Type == type)
        return;
    Type = type;
    if (l)
        l->writeValue(ID, kType, QString::number(type));
}

qx::ProxyLease TProxySwitcherItem::Lease() const
{
    // The lock is held for the whole copy, so a lease never mixes old and new values, such as one
    // host with another's password.
    TProxySwitcherList *l = list();
    std::unique_lock<std::recursive_mutex> guard;
    if (l)
        guard = std::unique_lock<std::recursive_mutex>(l->m_lock);
    // Deep copies: a lease shares no text with the item, whose fields the window may reassign at once.
    const auto own = [](const QString &s) { return QString(s.unicode(), s.size()); };
    qx::ProxyLease lease;
    lease.type = Type;
    lease.host = own(Host);
    lease.port = own(Port);
    lease.user = own(User);
    lease.password = own(Pass);
    lease.passwordProblem = own(m_passProblem);
    lease.id = own(ID);
    // The lease holds this weakly: its reports reach the tallies while they exist and are dropped
    // afterwards. An item without a list gives a lease that reports nowhere.
    if (l)
        lease.reports = l->m_reports;
    return lease;
}

// Removes the section from the file only; the callers take the item out of the list and its marks
// themselves.
void TProxySwitcherItem::Delete()
{
    if (TProxySwitcherList *l = list())
        l->eraseSection(ID);
}

// --------------------------------------------------------------------------------------------- list

QString TProxySwitcherList::DefaultFileName()
{
    return qx::TempFolder() + QStringLiteral("pxListTemp.ini");
}

TProxySwitcherList::TProxySwitcherList(const QString &fileName, bool load)
    : m_fileName(fileName.isEmpty() ? DefaultFileName() : fileName)
{
    // The ini object must exist before loading, since LoadProxyList and the items read through it.
    m_ini = std::make_unique<TMemIniFile>(m_fileName);
    if (load)
        LoadProxyList();
}

TProxySwitcherList::~TProxySwitcherList()
{
    Clear();
}

QString TProxySwitcherList::readValue(const QString &section, const QString &key, const QString &def) const
{
    return m_ini->ReadString(section, key, def);
}

// Outside a batch every call saves the whole file. Setters come here with the lock already held,
// which the recursive mutex allows.
void TProxySwitcherList::writeValue(const QString &section, const QString &key, const QString &value)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_ini->WriteString(section, key, value);
    saveFile();
}

// Writes several keys of one section with a single save.
void TProxySwitcherList::writeValues(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_ini->WriteStrings(section, values);
    saveFile();
}

void TProxySwitcherList::eraseSection(const QString &section)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Inside a batch the section is only queued, so that the end can erase many together. Until
    // then it still exists in the ini object, and newIdentifier will not give out its name again.
    if (m_batches > 0) {
        m_erased << section;
        m_unsaved = true;
        return;
    }
    m_ini->EraseSection(section);
    saveFile();
}

// Only the end of a batch passes `answering`, to keep the windows alive during the write of a
// possibly large file; single changes are written directly.
void TProxySwitcherList::saveFile(bool answering)
{
    if (m_batches > 0) {
        m_unsaved = true;
        return;
    }
    // The list keeps the change in memory; a file that cannot be written is said in the log.
    QString error;
    const auto write = [answering](const QString &fileName, const QByteArray &bytes, QString *why) {
        bool saved = false;
        const auto save = [&] { saved = qx::SaveFileAtomic(fileName, bytes, why); };
        if (answering)
            qx::AnswerWhile(save);
        else
            save();
        return saved;
    };
    if (!m_ini->UpdateFile(&error, write))
        qWarning("Proxy list not saved: %s", qUtf8Printable(error));
}

// Batches may nest: m_batches counts the open ones, and saving waits until it is back to 0.
TProxySwitcherList::Batch::Batch(TProxySwitcherList &list) : m_list(list)
{
    std::lock_guard<std::recursive_mutex> guard(m_list.m_lock);
    ++m_list.m_batches;
}

TProxySwitcherList::Batch::~Batch()
{
    std::lock_guard<std::recursive_mutex> guard(m_list.m_lock);
    // An inner batch, or one in which nothing was changed, ends without touching the file.
    if (--m_list.m_batches > 0 || !m_list.m_unsaved)
        return;
    m_list.m_unsaved = false;
    // Tens of thousands of sections go in parts, the windows answering between them.
    qx::KeepAnswering answering;
    // Takes 10000 queued sections in three parts: 4096, 4096 and 1808.
    for (qsizetype at = 0; at < m_list.m_erased.size(); at += kSectionsErasedAtOnce) {
        m_list.m_ini->EraseSections(m_list.m_erased.mid(at, kSectionsErasedAtOnce));
        answering.Step();
    }
    m_list.m_erased.clear();
    // The counter is 0 by now, so saveFile really writes instead of marking the list unsaved
    // again.
    m_list.saveFile(true);
}

QString TProxySwitcherList::timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
}

QString TProxySwitcherList::newIdentifier(const QSet<QString> *taken, const QString &when) const
{
    // A date-based identifier, made unique within the file and within this list.
    static std::atomic<quint64> counter{0};
    // The counter grows with each try, so a clash leads to another hash even when `when` is the
    // same text every time.
    for (;;) {
        const QString stamp = (when.isEmpty() ? timeStamp() : when) + QLatin1Char('#') + QString::number(counter++);
        const QString id = QString::fromLatin1(
            QCryptographicHash::hash(stamp.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_ini->SectionExists(id))
            continue;
        // A caller that passes `taken` must have put the list's identifiers in it, because the
        // list is then not searched. This spares AddNewProxies a walk over the whole list for each
        // new proxy.
        bool used = taken && taken->contains(id);
        for (int32_t i = 0; !taken && i < GetCount() && !used; ++i)
            used = Proxy(i)->ID == id;
        if (!used)
            return id;
    }
}

void TProxySwitcherList::LoadProxyList(const ProgressFn &progress, void *value)
{
    // A list is loaded once; later calls return at once.
    if (m_loaded)
        return;
    m_loading = true;
    QStringList sections;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        Clear();
        m_used.clear();
        m_current = nullptr;
        bool ok = false;
        const int mode = m_ini->ReadString(kGeneral, QStringLiteral("GetType"), QStringLiteral("0")).toInt(&ok);
        m_mode = ok ? uint8_t(mode) : 0;
        sections = m_ini->ReadSections();
    }
    // At least 1, so the percentage never divides by zero; at section 50 of 200 it reports 25.
    const int n = sections.isEmpty() ? 1 : int(sections.size());
    for (int p = 0; p < sections.size(); ++p) {
        if (!m_loading)
            break;
        const QString &name = sections[p];
        // The general section holds the rotation mode, not a proxy.
        if (name.trimmed().isEmpty() || name == kGeneral)
            continue;
        if (progress && !progress(value, int(qRound(p * 100.0 / n))))
            break;
        auto *item = new TProxySwitcherItem(this, name);
        // The item is filled before it joins the list, so nobody walking the list meets a
        // half-read proxy. The lock is taken anew for each item, not held over the whole load.
        item->LoadData();
        if (!m_loading) {
            delete item;
            break;
        }
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        AddItem(item);
    }
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    UpdateIndex();
    m_loading = false;
    // Also set when the loop was stopped early: the proxies read so far stay and another call will
    // not read the rest.
    m_loaded = true;
}

bool TProxySwitcherList::HasActiveProxy() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return hasActive();
}

// Expects the lock to be held. An empty filter accepts every active proxy, and marks of the
// current round do not count here.
bool TProxySwitcherList::hasActive(const Filter &usable) const
{
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Proxy(i)->Active && (!usable || usable(Proxy(i))))
            return true;
    return false;
}

// Each call starts again from the same end and skips the proxies marked as used, which is what
// moves the rotation on. With three active proxies, forward calls give 0, 1, 2 and backward calls
// 2, 1, 0.
TProxySwitcherItem *TProxySwitcherList::pickWalk(bool forward, const Filter &usable)
{
    const int32_t count = GetCount();
    for (int32_t k = 0; k < count; ++k) {
        TProxySwitcherItem *item = Proxy(forward ? k : count - 1 - k);
        if (item->Active && !CheckForTempList(item) && usable(item))
            return item;
    }
    return nullptr;
}

// Draws among the active proxies not yet used in this round, so none repeats before the round is
// over.
TProxySwitcherItem *TProxySwitcherList::pickRandom(const Filter &usable)
{
    QVector<TProxySwitcherItem *> candidates;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (Proxy(i)->Active && !CheckForTempList(Proxy(i)) && usable(Proxy(i)))
            candidates.append(Proxy(i));
    if (candidates.isEmpty())
        return nullptr;
    // The result is used as an index, so RandomRange must stay below its second argument.
    return candidates[qx::RandomRange(0, int32_t(candidates.size()))];
}

TProxySwitcherItem *TProxySwitcherList::nextLocked()
{
    m_current = nullptr;
    // Modes are 0 forward, 1 backward and 2 random; a higher one, like a switched-off list, gives
    // no proxy and leaves m_current null.
    if (!m_use || m_mode > 2)
        return nullptr;
    // A proxy that failed several times in a row waits while another active one still works; when
    // every active proxy fails, the rotation hands them all out as before.
    const Filter healthy = [this](const TProxySwitcherItem *item) {
        return m_reports->failuresInARow(item->ID) < qx::ProxyReports::kFailuresBeforeSkip;
    };
    const Filter any = [](const TProxySwitcherItem *) { return true; };
    // Chosen once for both picks below. If A has failed 3 times in a row and B has not, only B is
    // handed out; if both have, the filter lets both through again.
    const Filter &usable = hasActive(healthy) ? healthy : any;
    auto pick = [&]() { return m_mode == 2 ? pickRandom(usable) : pickWalk(m_mode == 0, usable); };
    TProxySwitcherItem *item = pick();
    // Nothing picked means that every usable active proxy is marked as used, or that none is
    // active. The marks are cleared and, if an active proxy exists, the pick is repeated for a new
    // round.
    if (!item) {
        RestoryDobleIgnoreList();
        if (!hasActive())
            return nullptr;
        item = pick();
    }
    if (item) {
        m_current = item;
        AddInTempList(item);
    }
    return item;
}

// The pointer belongs to the list and is valid only until the item is deleted; LeaseNextProxy
// gives a copy that outlives it.
TProxySwitcherItem *TProxySwitcherList::GetNextProxy()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return nextLocked();
}

qx::ProxyLease TProxySwitcherList::LeaseNextProxy()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    TProxySwitcherItem *item = nextLocked();
    // The item is copied under the same lock that picked it. Without a proxy the lease has no
    // host, which means a direct connection.
    return item ? item->Lease() : qx::ProxyLease{};
}

TProxySwitcherItem *TProxySwitcherList::AddNewProxy(const QString &host, const QString &port, uint8_t type,
                                                    const QString &user, const QString &password, bool active,
                                                    QString *why)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (int32_t i = 0; i < GetCount(); ++i) {
        const TProxySwitcherItem *p = Proxy(i);
        // All five values must match, so the same server with another user or type is a separate
        // proxy. A duplicate returns null and leaves `why` untouched.
        if (p->Host == host && p->Port == port && p->User == user && p->Pass == password && p->Type == type)
            return nullptr;
    }
    // The password first: a proxy whose password cannot be kept is not added at all.
    bool ok = true;
    const QString sealed = qx::SecretBox::Protect(password, &ok, why);
    if (!ok)
        return nullptr;
    auto *item = new TProxySwitcherItem(this);
    // Outside a batch each setter that changes a value saves the file, so long lists belong in
    // AddNewProxies.
    item->SetString(0, host);
    item->SetString(1, port);
    item->SetString(2, user);
    if (!password.isEmpty())
        item->takePassword(password, sealed);
    item->SetBool(0, active);
    item->SetFType(type);
    AddItem(item);
    UpdateIndex();
    return item;
}

void TProxySwitcherList::DeleteProxy(int32_t index)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    TProxySwitcherItem *item = Proxy(index);
    if (!item)
        return;
    // The section, the mark, the tally and m_current are cleared first, as these steps need the
    // item and its ID; DeleteItem must come last.
    item->Delete();
    DeleteFromTempData(item);
    m_reports->forget(item->ID);
    if (m_current == item)
        m_current = nullptr;
    DeleteItem(index, true);
}

namespace {

// The key points at the item's own strings, so it holds only while the item lives and those fields
// stay unchanged.
qx::ProxyKey keyOf(const TProxySwitcherItem &p) { return {&p.Host, &p.Port, &p.User, &p.Pass, p.Type}; }

} // namespace

QVector<TProxySwitcherItem *> TProxySwitcherList::AddNewProxies(const QVector<qx::ProxyCheckEntry> &proxies,
                                                                bool active, int *refused, QString *why)
{
    // Declared first and so destroyed last: the file is written once, after all proxies are in.
    Batch batch(*this);
    QSet<qx::ProxyKey> listed;
    QSet<QString> ids;
    listed.reserve(GetCount() + int(proxies.size()));
    ids.reserve(GetCount() + int(proxies.size()));
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        for (int32_t i = 0; i < GetCount(); ++i) {
            listed.insert(keyOf(*Proxy(i)));
            ids.insert(Proxy(i)->ID);
        }
    }
    // One time stamp serves the whole call; the counter in newIdentifier keeps the identifiers
    // apart.
    const QString when = timeStamp();
    QVector<TProxySwitcherItem *> added;
    // Only this thread changes the list: the lock is taken a proxy at a time, and between proxies the
    // windows go on answering.
    qx::KeepAnswering answering;
    for (const qx::ProxyCheckEntry &p : proxies) {
        answering.Step();
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const auto type = uint8_t(p.type);
        // Looks the entry up by hash without copying its strings, instead of comparing it with
        // each listed proxy.
        if (listed.contains({&p.host, &p.port, &p.user, &p.password, type}))
            continue;
        bool ok = true;
        QString cause;
        const QString sealed = qx::SecretBox::Protect(p.password, &ok, &cause);
        if (!ok) {
            // `why` gets the cause of the first refusal only, and none without a counter. The
            // counter must come in as 0 for that; a refused proxy does not stop the others.
            if (refused && (*refused)++ == 0 && why)
                *why = cause;
            continue;
        }
        auto *item = new TProxySwitcherItem(this, newIdentifier(&ids, when));
        ids.insert(item->ID);
        // The values a new item's setters would write, in their order, in one go.
        item->Host = p.host;
        item->Port = p.port;
        item->User = p.user;
        item->Pass = p.password;
        item->Active = active;
        item->Type = type;
        // Values equal to a new item's defaults are not written, as LoadData supplies them for
        // missing keys. An active HTTP proxy with no login thus stores just Host, Port and Active.
        QList<std::pair<QString, QString>> values;
        for (const auto &[key, value] : {std::pair{&kHost, &p.host}, std::pair{&kPort, &p.port}, std::pair{&kUser, &p.user}})
            if (!value->isEmpty())
                values.append({*key, *value});
        if (!p.password.isEmpty())
            values.append({kPass, sealed});
        if (active)
            values.append({kActive, QStringLiteral("1")});
        if (type != 0)
            values.append({kType, QString::number(type)});
        if (!values.isEmpty())
            writeValues(item->ID, values);
        // The new item goes to the end, so its index is the present count and the list needs no
        // renumbering for each proxy.
        item->Index = GetCount();
        AddItem(item);
        // Inserted after the fields are set, because the hash is made from them. A second equal
        // entry in the same call is then skipped as well.
        listed.insert(keyOf(*item));
        added.append(item);
    }
    return added;
}

void TProxySwitcherList::DeleteProxies(const QList<int32_t> &indexes)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Declared after the guard, so the batch ends, and the file is saved, while the lock is still
    // held.
    Batch batch(*this);
    QList<int32_t> gone;
    for (int32_t index : indexes) {
        TProxySwitcherItem *item = Proxy(index);
        if (!item)
            continue;
        item->Delete();
        DeleteFromTempData(item);
        m_reports->forget(item->ID);
        if (m_current == item)
            m_current = nullptr;
        // Items leave the list together at the end, because the indexes mean positions before any
        // removal: taking out 2 at once would move 5 to 4.
        gone << index;
    }
    DeleteItems(gone);
}

void TProxySwitcherList::SetfGetType(uint8_t mode)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Kept in the general section, from which LoadProxyList reads it back.
    writeValue(kGeneral, QStringLiteral("GetType"), QString::number(mode));
}

bool TProxySwitcherList::CheckForTempList(const TProxySwitcherItem *item) const
{
    // Marks go by identifier, not by pointer; a null item counts as unused.
    return item && m_used.contains(item->ID);
}

bool TProxySwitcherList::AddInTempList(TProxySwitcherItem *item)
{
    // False means that nothing was marked, because the item is null or was used in this round
    // already.
    if (!item || CheckForTempList(item))
        return false;
    m_used.insert(item->ID);
    return true;
}

void TProxySwitcherList::DeleteFromTempData(const TProxySwitcherItem *item)
{
    if (item)
        m_used.remove(item->ID);
}

void TProxySwitcherList::RestoryDobleIgnoreList()
{
    // Begins a new round for all proxies; the marks live in memory, so no save is needed.
    m_used.clear();
}
