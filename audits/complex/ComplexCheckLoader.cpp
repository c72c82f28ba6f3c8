/*
 * Fills the analysis' item set in a worker and shows the result through the GUI thread.
 * DoLoadItems reads the ini sections; if there are neither items nor the marker, it writes the
 * marker, creates the defaults from a table and imports the old binary files. Imported records
 * pass through CheckedReader, get English names where needed and are added by name, so whatever
 * entered the set first wins. The step callbacks carry progress out and the stop request in, and a
 * stopped load keeps the items it has read so far.
 */
#include "ComplexCheckLoader.h"

#include "ComplexCheckItems.h"
#include "ComplexStrings.h"
#include "audits/masscheck/AuditFiles.h"
#include "audits/masscheck/MassCheckStrings.h"
#include "foundation/core/TextCodec.h"
#include "foundation/formats/Streams.h"
#include "foundation/formats/TypedValues.h"
#include "foundation/ini/IniFile.h"
#include "web/cache/CashClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/params/ParamsCatalogue.h"

#include <QDir>
#include <QFile>

namespace {

// Holds the section by pointer, so that its text is taken when the item is created and not when
// the table is initialised. `text` decides whether `id` is a string action or a numeric one.
struct DefaultItem {
    const TProgramString *section;
    bool text;
    uint8_t id;
};

// The default set in creation order.
const DefaultItem kDefaults[] = {
    {&qx::str::fc_sec_site_info, true, 4},     {&qx::str::fc_sec_site_info, true, 3},
    {&qx::str::fc_sec_site_info, true, 2},     {&qx::str::fc_sec_site_info, false, 26},
    {&qx::str::fc_sec_site_info, true, 5},     {&qx::str::fc_sec_site_figures, false, 2},
    {&qx::str::fc_sec_site_figures, false, 3}, {&qx::str::fc_sec_site_figures, false, 8},
    {&qx::str::fc_sec_site_figures, false, 27}, {&qx::str::fc_sec_catalogues, false, 4},
    {&qx::str::fc_sec_catalogues, false, 11},  {&qx::str::fc_sec_catalogues, false, 17},
    {&qx::str::fc_sec_catalogues, false, 18},  {&qx::str::fc_sec_catalogues, false, 19},
    {&qx::str::fc_sec_catalogues, false, 20},  {&qx::str::fc_sec_catalogues, false, 21},
    {&qx::str::fc_sec_indexing, false, 6},     {&qx::str::fc_sec_indexing, false, 9},
    {&qx::str::fc_sec_indexing, false, 12},    {&qx::str::fc_sec_indexing, false, 14},
    {&qx::str::fc_sec_indexing, false, 22},    {&qx::str::fc_sec_indexing, false, 24},
    {&qx::str::fc_sec_backlinks, false, 5},    {&qx::str::fc_sec_backlinks, false, 7},
    {&qx::str::fc_sec_backlinks, false, 10},   {&qx::str::fc_sec_backlinks, false, 13},
    {&qx::str::fc_sec_backlinks, false, 15},   {&qx::str::fc_sec_backlinks, false, 16},
    {&qx::str::fc_sec_backlinks, false, 23},   {&qx::str::fc_sec_backlinks, false, 25},
};
// The 30 rows of kDefaults plus the closing report, so the rows run from 1 of 31 to 30 of 31 and
// the last call gives 31 of 31. It has to change with the table.
constexpr int kDefaultSteps = 31;

// Reads an old record field by field; a field the data cannot hold fails the reader for good.
class CheckedReader {
public:
    explicit CheckedReader(TStream &s) : m_s(s) {}
    bool ok() const { return m_ok; }
    bool marker()
    {
        // Once a read has failed the stream is no longer touched, so callers may read several
        // fields and test ok() at the end.
        m_ok = m_ok && qx::typed::ReadMarker(m_s);
        return m_ok;
    }
    // Gives 0 when fewer than four bytes are left; ok() tells that apart from a stored 0.
    int32_t integer()
    {
        if (!need(4))
            return 0;
        return qx::typed::ReadInt(m_s);
    }
    bool boolean() { return integer() != 0 && m_ok; }
    // A string is a 32-bit length and then that many bytes. The length is checked against what is
    // left before the buffer is allocated, so a damaged length fails the reader and does not ask
    // for gigabytes. Length 0 is a valid empty string.
    QString string()
    {
        const int32_t n = integer();
        if (!m_ok || n < 0 || !need(n)) {
            m_ok = false;
            return {};
        }
        QByteArray bytes(n, Qt::Uninitialized);
        if (n > 0 && m_s.Read(bytes.data(), n) != n) {
            m_ok = false;
            return {};
        }
        // The text ends at the first zero byte: a length of 5 with the bytes a, b, 0, c, d gives
        // "ab". The stream has still moved past all five.
        const qsizetype zero = bytes.indexOf('\0');
        if (zero >= 0)
            bytes.truncate(zero);
        return qx::DecodeText(bytes);
    }

private:
    bool need(int64_t n)
    {
        if (m_ok && m_s.Remaining() < n)
            m_ok = false;
        return m_ok;
    }
    TStream &m_s;
    bool m_ok = true;
};

struct OldRecord {
    bool text = false;
    bool useCache = false;
    QString cacheId;
    int32_t cacheDays = 0;
    QString name, section;
    int32_t position = -1;
    bool ticked = false;
    QString script;
};

// The order of the reads is the record's layout. The results cast to void are fields that are not
// used, but they have to be read or the fields after them would shift. One test at the end is
// enough, because a failed reader stays failed.
bool readRecord(CheckedReader &r, OldRecord &rec)
{
    if (!r.marker())
        return false;
    rec.text = r.boolean();
    (void)r.string();
    rec.useCache = r.boolean();
    rec.cacheId = r.string();
    rec.cacheDays = r.integer();
    rec.name = r.string();
    rec.section = r.string();
    rec.position = r.integer();
    rec.ticked = r.boolean();
    (void)r.string();
    (void)r.boolean();
    rec.script = r.string();
    (void)r.string();
    (void)r.boolean();
    return r.ok();
}

} // namespace

bool TComplexCheckLoader::DoLoadItems(TComplexCheckItems &items, bool russian, const qx::MassCheckLoadSteps &steps,
                                      TCashClass *cache, QString *error)
{
    // Both callbacks may be empty; without `stopped` the load runs to its end.
    auto stopped = [&] { return steps.stopped && steps.stopped(); };
    auto status = [&](const QString &text, int percent) {
        if (steps.status)
            steps.status(text, percent);
    };
    // The destructor renumbers on each way out of the function, so the items can be added below
    // without renumbering one by one.
    struct Renumber {
        TComplexCheckItems &list;
        ~Renumber() { list.UpdateIndex(); }
    } renumber{items};

    // Items with unsaved changes write themselves to the ini as they are destroyed, so this comes
    // before the sections are read.
    items.Clear();
    TIniFile &ini = items.ItemsFile();
    const bool marker = qx::ReadListSections(ini, steps, qx::str::fc_load_items, [&](const QString &id) {
        auto *item = new TComplexCheckItem(&items, id);
        // LoadData already works here, before the item is in the list, because the constructor was
        // given the owner and the section's identifier.
        item->LoadData();
        items.AddItem(item);
    });
    // The marker says that the defaults were created once. A set that was emptied later therefore
    // stays empty and does not get them back.
    if (stopped() || items.GetCount() > 0 || marker)
        return true;

    // Set before the items, so that the first item's flush takes it to disk along with the
    // section.
    ini.WriteString(QLatin1String(qx::kMassCheckMarker), QStringLiteral("h"), QStringLiteral("1"));
    bool ok = true;
    // Keeps the first reason and drops later ones, while the work goes on with the next item.
    auto keep = [&](const QString &why) {
        if (ok && error)
            *error = why;
        ok = false;
    };
    int step = 0;
    for (const DefaultItem &d : kDefaults) {
        status(qx::str::mc_load_defaults, qx::PercentOf(++step, kDefaultSteps));
        // The cast picks the overload: the same number names one thing as a string action and
        // another as a numeric one.
        const QString name = d.text ? GetColumnDataActionString(TColumnDataStringAction(d.id))
                                    : GetColumnDataActionString(TColumnDataAction(d.id));
        TComplexCheckItem *item = items.AddComplexItem(name, false);
        // Null means that an earlier row already produced this name, so the row is skipped.
        if (!item)
            continue;
        item->FNumeric = !d.text;
        (d.text ? item->FStringAction : item->FAction) = d.id;
        item->FSection = d.section->Text();
        item->FChecked = true;
        item->FPosition = -1;
        // SaveData returns without writing unless this is set.
        item->FModified = true;
        QString why;
        if (!item->SaveData(&why))
            keep(why);
    }
    status(qx::str::mc_load_defaults, qx::PercentOf(kDefaultSteps, kDefaultSteps));
    // Runs after the defaults, so an old record with the name of a default item is not imported.
    LoadOldVersionData(items, russian, steps, cache);
    QString why;
    // Catches what no item has flushed, such as the marker when no default could be added.
    if (ini.Modified() && !ini.UpdateFile(&why))
        keep(why);
    return ok;
}

// Both arguments are changed in place, and text that matches nothing is left alone. In the first
// section the Russian preposition is replaced wherever it stands in the name; the other two
// sections go from their built-in text to the text of the current language.
void TComplexCheckLoader::FromOldVersionEnglishTo(QString &section, QString &name)
{
    if (section == QString::fromUtf8("PageRank по датацентрам")) {
        section = QStringLiteral("PageRank on DataCenters");
        name.replace(QString::fromUtf8("по"), QStringLiteral("on"));
    } else if (section == qx::str::fc_sec_site_info.BuiltIn()) {
        section = qx::str::fc_sec_site_info.Text();
    } else if (section == qx::str::fc_sec_site_figures.BuiltIn()) {
        section = qx::str::fc_sec_site_figures.Text();
    }
    static const char *const kNames[][2] = {
        {"Заголовок сайта", "Title"},
        {"Иконка сайта", "Site Favorit Icon"},
        {"Внутренние\\Внешние ссылки", "Inside\\OutSide Links"},
        {"Яндекс ТиЦ с WWW", "Yandex CY with WWW"},
        {"Яндекс ТиЦ без WWW", "Yandex CY without WWW"},
        {"Скриншот сайта", "Screenshot Website"},
    };
    // Names have to match in full: "Заголовок сайта" becomes "Title", while the same words with
    // anything added stay as they are.
    for (const auto &pair : kNames) {
        if (name == QString::fromUtf8(pair[0])) {
            name = QString::fromUtf8(pair[1]);
            break;
        }
    }
}

TComplexCheckLoader::OldFile TComplexCheckLoader::LoadOldFile(TComplexCheckItems &items, const QString &path, bool russian,
                                      const qx::MassCheckLoadSteps &steps, TCashClass *cache)
{
    TMemoryStream data;
    if (!data.LoadFromFile(path))
        return OldFile::Failed;
    data.SetPosition(0);
    CheckedReader r(data);
    if (!r.marker())
        return OldFile::Failed;
    const int32_t count = r.integer();
    if (!r.ok() || count < 0)
        return OldFile::Failed;
    // Reads count + 1 records, since the stored number is the index of the last one: 0 means one
    // record and 4 means five. The 64-bit counter keeps the loop from overflowing at the largest
    // count.
    for (int64_t k = 0; k <= int64_t(count); ++k) {
        if (steps.stopped && steps.stopped())
            return OldFile::Stopped;
        OldRecord rec;
        if (!readRecord(r, rec))
            return OldFile::Failed;
        // Renamed before the item is added, so that the duplicate test compares the English name
        // with the set.
        if (!russian)
            FromOldVersionEnglishTo(rec.section, rec.name);
        // A name already in the set leaves the existing item untouched and drops the record.
        TComplexCheckItem *item = items.AddComplexItem(rec.name, true);
        if (!item)
            continue;
        // Each imported item becomes a script: id 1 goes to the action of its kind and the other
        // stays 0, which is what IsScript() looks for. A text record gets FStringAction 1 and
        // FAction 0.
        item->FNumeric = !rec.text;
        item->FAction = 0;
        item->FStringAction = 0;
        (rec.text ? item->FStringAction : item->FAction) = 1;
        item->FScript = rec.script;
        item->FPosition = rec.position;
        item->FSection = rec.section;
        item->FChecked = rec.ticked;
        item->FCash = rec.cacheId;
        item->FCashDays = rec.cacheDays;
        item->FFont.color = 0x00515C36;
        // Both flags are needed: the first lets SaveData run, the second makes it write the script
        // file.
        item->FModified = true;
        item->FScriptModified = true;
        // A record that did not use the cache loses its cache id, because a non-empty FCash is
        // what makes the scan consult the cache.
        if (rec.useCache && cache && !rec.cacheId.isEmpty())
            (void)cache->AddNewOptionUser(rec.name, rec.cacheId, rec.cacheDays);
        else if (!rec.useCache)
            item->FCash.clear();
        // A failed save does not fail the file. The item stays in the set, still modified, and
        // tries again when it is destroyed.
        QString why;
        if (!item->SaveData(&why))
            qWarning("imported item %s not saved: %s", qPrintable(rec.name), qPrintable(why));
    }
    return OldFile::Done;
}

void TComplexCheckLoader::LoadOldVersionData(TComplexCheckItems &items, bool russian,
                                             const qx::MassCheckLoadSteps &steps, TCashClass *cache)
{
    if (steps.status)
        steps.status(qx::str::fc_import_old, 100);
    const QString tempFolder = items.Folder() + QStringLiteral("temp/");
    // Without the temp folder nothing is imported, not even source_q.fbin, which lies outside it.
    if (!QDir(tempFolder).exists())
        return;
    try {
        const QString source = items.Folder() + QStringLiteral("source_q.fbin");
        // The result is not needed: a stop is noticed at the top of the loop below. Being read
        // first, this file wins over the temp files where names collide.
        if (QFile::exists(source))
            (void)LoadOldFile(items, source, russian, steps, cache);
        // The list is taken once, so removing and renaming files in the loop does not disturb it.
        // The sorting makes it predictable which file supplies a name that occurs twice.
        const QStringList files = QDir(tempFolder).entryList({QStringLiteral("*.fbin")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            if (steps.stopped && steps.stopped())
                return;
            const QString path = tempFolder + name;
            const OldFile result = LoadOldFile(items, path, russian, steps, cache);
            // A file that was interrupted keeps its name, neither removed nor marked bad.
            if (result == OldFile::Stopped)
                return;
            if (result == OldFile::Done) {
                (void)QFile::remove(path);
            } else {
                // QFile::rename does not overwrite, so an older ".bad" file has to go first. The
                // new name no longer matches "*.fbin".
                QFile::remove(path + QStringLiteral(".bad"));
                (void)QFile::rename(path, path + QStringLiteral(".bad"));
            }
        }
    } catch (...) {
        // an import that fails ends quietly: the set keeps what it has
    }
}

TComplexCheckLoader::TComplexCheckLoader(qx::ComplexLoaderView *view, TProxySwitcherList *proxies,
                                         TComplexCheckItems *items, TCashClass *cache, bool russian)
    : TAuditLoader(view), m_view(view), m_proxies(proxies), m_items(items), m_cache(cache), m_russian(russian)
{
}

TComplexCheckLoader::~TComplexCheckLoader() = default;

void TComplexCheckLoader::PrepereToAction()
{
    if (m_view)
        m_view->PrepereToLoad(this);
}

void TComplexCheckLoader::DoActionDataList()
{
    if (!m_items)
        return;
    RunSuspended([this] {
        if (m_proxies && Running()) {
            status(qx::str::fc_win_load_proxy, 0);
            m_proxies->LoadProxyList([this](void *, int percent) {
                status(qx::str::fc_win_load_proxy, percent);
                return Running();
            });
        }
        // A stop during the proxy step ends the job before DoLoadItems clears the set.
        if (!Running())
            return;
        qx::MassCheckLoadSteps steps;
        steps.stopped = [this] { return !Running(); };
        steps.status = [this](const QString &text, int percent) { status(text, percent); };
        QString error;
        const bool ok = DoLoadItems(*m_items, m_russian, steps, m_cache, &error);
        // Also done when a write failed: the items are in memory and can be shown. After a stop
        // the view is left alone.
        if (Running())
            DoSynchronize([this] {
                if (m_view)
                    m_view->BuildParamsTree();
            });
        // A write error is reported even after a stop. The text is emptied after a full success
        // and left as it is when the job was stopped.
        if (!ok)
            SetResultText(error);
        else if (Running())
            SetResultText(QString());
        status(qx::str::fc_win_load_done, 100);
    });
}
