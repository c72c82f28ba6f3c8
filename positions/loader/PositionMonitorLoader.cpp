/*
 * Runs the load as a fixed chain of stages, where DoActionDataList calls the stages and tests
 * Running between them, so a stop takes effect early. Window steps go to the GUI thread through
 * main, and status lines are posted. Region import for default columns runs inside the column
 * stage and feeds its results back through GetNewRegion. m_lock covers the importer pointer and
 * the two problem lists, which are used from outside the worker. m_done is set only at the very
 * end and decides whether the window hears of success.
 */
#include "PositionMonitorLoader.h"

#include "PositionLoaderStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/sitelist/SiteListFiles.h"
#include "positions/model/PositionColumns.h"
#include "positions/model/PositionSites.h"
#include "positions/regions/YandexRegionImporter.h"
#include "shell/sections/SiteSections.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

const QString kDefaultsSection = QStringLiteral("HSq");
// TColor keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr TColor kBlack = 0x000000;
constexpr TColor kGrey = 0x808080;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

} // namespace

// With 3 tabs a stored 1 stays 1, while 3 and -1 both give 3, the end.
int qx::SectionTabInsertIndex(int stored, int count)
{
    return stored >= 0 && stored < count ? stored : count;
}

// With 3 tabs a saved 2 stays 2, a saved 5 gives 0, and a saved -4 is raised to -1, no selection.
// A single tab is selected even when -1 was saved.
int qx::SectionActiveTab(int count, int saved)
{
    if (count <= 0)
        return -1;
    if (count == 1)
        return 0;
    return saved >= count ? 0 : std::max(saved, -1);
}

// Walks the table, leaves out the rows of the other language, and finishes and saves one column
// before it starts the next. A stop during a region import therefore leaves the columns made so
// far on disk.
void qx::CreateDefaultPositionColumns(TPositionColumnListElements &columns, bool english,
                                      const std::function<void(int step)> &step,
                                      const std::function<bool(TPositionColumnListElement *, bool yandex)> &regions)
{
    using namespace qx::str;
    enum Lang { Both, RussianOnly, EnglishOnly };
    // YandexList asks the callback for the Yandex import; with EngineList the callback chooses by
    // the column's engine type.
    enum Regions { NoRegions, YandexList, EngineList };
    struct Default {
        const TProgramString *title;
        const char *fixedTitle;
        Lang lang;
        uint8_t type, action, stringAction, engine;
        int positionRu, positionEn;
        bool visible;
        int width;
        Regions regions;
    };
    // Each language uses six of the seven rows: Russian goes without Yahoo, English without
    // Yandex. That is why step runs to 6, and why each language's positions run from 0 to 5
    // without a gap. A row added here changes both.
    const Default table[] = {
        {&pm_col_query, nullptr, Both, pctQuery, 0, 0, 0, 0, 0, true, 220, NoRegions},
        {&pm_col_yandex_cy, nullptr, Both, pctNumber, 2, 0, 0, 1, 1, false, 73, NoRegions},
        {&pm_col_google_pr, nullptr, Both, pctNumber, 8, 0, 0, 2, 2, false, 80, NoRegions},
        {&pm_col_yandex, nullptr, RussianOnly, pctEngine, 0, 0, 2, 3, 3, true, 230, YandexList},
        {nullptr, "Google", Both, pctEngine, 0, 0, 3, 4, 3, true, 230, EngineList},
        {nullptr, "Yahoo", EnglishOnly, pctEngine, 0, 0, 5, 4, 4, true, 230, EngineList},
        {&pm_col_domain_paid, nullptr, Both, pctText, 0, 3, 0, 5, 5, true, 130, NoRegions},
    };
    int n = 0;
    for (const Default &d : table) {
        if ((d.lang == RussianOnly && english) || (d.lang == EnglishOnly && !english))
            continue;
        if (step)
            step(++n);
        const QString title = d.title ? d.title->Text() : QString::fromLatin1(d.fixedTitle);
        // Renumbering is put off, as DoLoadColumnsList does it once on leaving. A title already in
        // the list gives null, and the row is passed over though its step was counted.
        TPositionColumnListElement *c = columns.AddColumn(title, false);
        if (!c)
            continue;
        c->ColumnType = d.type;
        c->Action = d.action;
        c->StringAction = d.stringAction;
        c->EngineType = d.engine;
        c->Position = english ? d.positionEn : d.positionRu;
        c->Visible = d.visible;
        c->Width = d.width;
        switch (d.type) {
        case pctQuery:
            c->Fonts[0].color = kBlack;
            c->BgColor = 0xF3F3F3;
            c->SubTexts[0] = pm_col_query_sub.Text();
            break;
        case pctNumber:
            c->Fonts[1].color = kGrey;
            c->SubTexts[0] = pm_col_value_sub.Text();
            break;
        case pctEngine:
            c->Fonts[0].color = d.engine == 3 ? 0x771206 : 0x0454BF;
            c->Fonts[1].style |= 1;
            c->Fonts[8].color = kGrey;
            c->ActiveInGraphPaint = true;
            // Set before any region is there, so that SaveElement writes the region file even when
            // the import adds nothing.
            c->RegionsModified = true;
            break;
        default:
            c->Fonts[2].color = kRed;
            c->Fonts[3].color = kBlue;
            c->SubTexts[0] = pm_col_date_sub.Text();
            c->BorderLine = 1;
            break;
        }
        c->Modified = true;
        bool going = true;
        // The any-region entry has to go in before the import to stand first. Among the EngineList
        // rows only the English Google column gets it; the others begin with the imported regions.
        if (d.regions == YandexList || (d.regions == EngineList && english && d.engine == 3))
            c->AddNewRegion(pm_any_region.Text(), QString(), false);
        if (d.regions != NoRegions && regions)
            going = regions(c, d.regions == YandexList);
        // A column that could not be written stays modified; the list's next save tries again.
        (void)c->SaveElement();
        if (d.type == pctEngine)
            (void)c->SaveGraphDefaultData();
        // Tested after the saves, so the column whose import was stopped is still written with the
        // regions it has.
        if (!going)
            break;
    }
}

TPositionMonitorLoader::TPositionMonitorLoader(qx::PositionLoaderView *view, TProxySwitcherList *proxies,
                                               TPositionURLListElements *sites, TPositionColumnListElements *columns,
                                               TEngineUpdatesList *updates, TPositionMonitorSections *sections,
                                               bool english)
    : m_view(view), m_proxies(proxies), m_sites(sites), m_columns(columns), m_updates(updates),
      m_sections(sections), m_english(english)
{
}

TPositionMonitorLoader::~TPositionMonitorLoader()
{
    // Owners go through qx::WorkerPtr; this covers a loader that was never released.
    Stop(true);
    // Stop only asks the thread to end. Waiting here, in the destructor's body, keeps the members
    // alive until the worker has left them.
    WaitFor();
}

void TPositionMonitorLoader::Stop(bool normal)
{
    {
        // CreateDefaultRegionList clears m_importer under this lock before it deletes the
        // importer, so the pointer used here is either null or still valid.
        std::lock_guard guard(m_lock);
        if (m_importer)
            m_importer->Stop();
    }
    if (m_updates)
        m_updates->Stop();
    if (m_proxies)
        m_proxies->Stop();
    TThreadObject::Stop(normal);
}

QStringList TPositionMonitorLoader::SkippedIds() const
{
    std::lock_guard guard(m_lock);
    return m_skipped;
}

QStringList TPositionMonitorLoader::DamagedSites() const
{
    std::lock_guard guard(m_lock);
    return m_damaged;
}

// Without a view no step is run, so the steps passed in may use m_view without a test of their
// own.
void TPositionMonitorLoader::main(const std::function<void()> &step)
{
    if (m_view)
        DoSynchronize(step);
}

void TPositionMonitorLoader::ShowStatus(const QString &text, int64_t percent)
{
    FStatusText = text;
    FProgress.store(int32_t(percent));
    // The posted lambda holds copies of the view pointer, the text and the percentage, not `this`,
    // because it may run after this call has returned.
    if (m_view)
        DoPost([view = m_view, text, percent] { view->DoURLStatus(text, int(percent)); });
}

void TPositionMonitorLoader::PrepereToAction()
{
    if (m_view)
        m_view->PrepereToAction();
}

void TPositionMonitorLoader::FinishedAction()
{
    // An error text from the run comes first. Without one, m_done tells a full load from a stopped
    // one, because the early returns of DoActionDataList never reach the line that sets it.
    QString error = ResultText();
    // A load cut short is never reported as loaded.
    if (error.isEmpty() && !m_done.load())
        error = qx::str::excecstopedbyuseract.Text();
    if (m_view)
        m_view->FinishedAction(error);
}

void TPositionMonitorLoader::DoActionDataList()
{
    using namespace qx::str;
    main([this] { m_view->TreeUpdateBegin(); });
    // Pairs with TreeUpdateBegin on every way out from here, early return or exception. Running is
    // read in the worker before the step is handed over. Exceptions are held back because one
    // leaving a destructor would end the program.
    struct End {
        TPositionMonitorLoader *self;
        ~End()
        {
            try {
                const bool running = self->Running();
                self->main([s = self, running] { s->m_view->TreeUpdateEnd(running); });
            } catch (...) {
            }
        }
    } end{this};
    ShowStatus(pm_load_sections, GetPosX(1, 6));
    if (m_sections)
        m_sections->LoadList();
    main([this] { m_view->CreateSectionsList(); });
    if (!Running())
        return;
    ShowStatus(pm_load_columns, GetPosX(2, 6));
    // DoLoadColumnsList appends, and it decides about the default columns by the list's count, so
    // the list has to be empty first.
    m_columns->Clear();
    DoLoadColumnsList();
    if (!Running())
        return;
    ShowStatus(pm_load_columns, GetPosX(3, 6));
    main([this] { m_view->CreateHeaderWorkSpace(); });
    if (!Running())
        return;
    ShowStatus(pm_load_sites, GetPosX(4, 6));
    m_sites->Clear();
    DoLoadURLList();
    if (!Running())
        return;
    main([this] { m_view->CreateURLsList(); });
    DoLoadProxyList();
    if (!Running())
        return;
    if (m_updates) {
        ShowStatus(pm_load_updates, GetPosX(5, 6));
        (void)m_updates->GetDates();
        if (!Running())
            return;
    }
    ShowStatus(pm_load_done, GetPosX(6, 6));
    m_done.store(true);
}

void TPositionMonitorLoader::DoLoadColumnsList()
{
    TMemIniFile &ini = m_columns->Ini();
    // An unreadable list is never replaced by a default one.
    if (!ini.LoadError().isEmpty())
        throw std::runtime_error(ini.LoadError().toStdString());
    // Renumbers on every way out, by return or exception, and so also after the default columns
    // were appended.
    struct Renumber {
        TPositionColumnListElements *columns;
        ~Renumber() { columns->UpdateIndex(); }
    } renumber{m_columns};
    const QStringList names = ini.ReadSections();
    for (int b = 0; b < names.size() && Running(); ++b) {
        ShowStatus(qx::str::pm_load_columns, GetPosX(b, names.size()));
        const QString &id = names[b];
        if (id.isEmpty() || id.compare(kDefaultsSection, Qt::CaseInsensitive) == 0)
            continue;
        // The id names the column's files: a section that is no id of ours never reaches a path.
        if (!qx::IsListItemId(id)) {
            std::lock_guard guard(m_lock);
            m_skipped << id;
            continue;
        }
        auto *column = new TPositionColumnListElement(m_columns, id);
        column->LoadElement();
        m_columns->AddItem(column);
    }
    // Defaults need three things: the load was not stopped, no column was read, and the mark
    // section is absent. A user who deleted every column thus does not get the defaults back at
    // the next start.
    if (!Running() || m_columns->GetCount() > 0 || ini.SectionExists(kDefaultsSection))
        return;
    // The mark reaches the disk before the first default column is made. If it cannot be written
    // the load ends with an error, and no columns are made that a later start would not know of.
    ini.WriteString(kDefaultsSection, QStringLiteral("h"), QStringLiteral("1"));
    QDir().mkpath(m_columns->Folder());
    QString error;
    if (!ini.UpdateFile(&error))
        throw std::runtime_error(error.toStdString());
    qx::CreateDefaultPositionColumns(
        *m_columns, m_english, [this](int step) { ShowStatus(qx::str::pm_load_defaults, GetPosX(step, 6)); },
        [this](TPositionColumnListElement *c, bool yandex) { return CreateDefaultRegionList(c, yandex); });
}

// Fills one column with regions that the importer delivers one at a time to GetNewRegion, which
// puts them into m_regionTarget. Import errors are dropped, so the column keeps what arrived
// before them; only a stop makes the result false.
bool TPositionMonitorLoader::CreateDefaultRegionList(TPositionColumnListElement *column, bool yandex)
{
    m_regionTarget = column;
    auto *importer = new TYandexRegionImporter();
    importer->OnGetRegion = [this](const QString &name, const QString &code) { return GetNewRegion(name, code); };
    {
        std::lock_guard guard(m_lock);
        m_importer = importer;
    }
    try {
        ShowStatus(qx::str::pm_load_regions, GetPosX(yandex ? 4 : 5, 6));
        // Catches a stop already in effect, which may have come before m_importer was set and so
        // never reached this importer.
        if (!Running()) {
        } else if (yandex) {
            importer->ActionGetRegions();
        } else if (column->EngineType == 3) {
            m_english ? importer->GetGoogleRegionsEn() : importer->GetGoogleRegions();
        } else if (column->EngineType == 5) {
            m_english ? importer->GetYahooRegionsEn() : importer->GetYahooRegions();
        } else {
            // An engine type other than 3 or 5 gets this list whatever the interface language; no
            // row of the default table leads here.
            importer->GetGoogleRegions();
        }
    } catch (...) {
    }
    {
        std::lock_guard guard(m_lock);
        m_importer = nullptr;
    }
    delete importer;
    m_regionTarget = nullptr;
    return Running();
}

bool TPositionMonitorLoader::GetNewRegion(const QString &name, const QString &code)
{
    // AddNewRegion ignores a blank name, yet the import goes on: the result tells only whether the
    // load is still running.
    if (m_regionTarget)
        m_regionTarget->AddNewRegion(name, code, false);
    return Running();
}

// LoadProxyList gets the result as the answer to each progress call. After a stop it is false and
// the status line is left as it was.
bool TPositionMonitorLoader::OnLoadProxy(int percent)
{
    if (Running())
        ShowStatus(qx::str::pm_load_proxies, percent);
    return Running();
}

void TPositionMonitorLoader::DoLoadURLList()
{
    TMemIniFile &ini = m_sites->Ini();
    if (!ini.LoadError().isEmpty())
        throw std::runtime_error(ini.LoadError().toStdString());
    struct Renumber {
        TPositionURLListElements *sites;
        ~Renumber() { sites->UpdateIndex(); }
    } renumber{m_sites};
    const QStringList names = ini.ReadSections();
    for (int i = 0; i < names.size() && Running(); ++i) {
        ShowStatus(qx::str::pm_load_sites, GetPosX(i + 1, names.size()));
        const QString &id = names[i];
        if (id.isEmpty())
            continue;
        // Added by id alone, with an empty address and no renumbering; the Renumber guard does
        // that once at the end. An id that gives no site is recorded and the loop goes on.
        TPositionURLListElement *site = m_sites->AddURL(QString(), id, false);
        if (!site) {
            std::lock_guard guard(m_lock);
            m_skipped << id;
            continue;
        }
        site->LoadData();
        site->LoadSections();
        // The site stays in the list in either case; only a message is recorded for the window to
        // show.
        if (const QFileInfo file(site->GetSiteFileName()); !file.exists() || file.size() == 0) {
            std::lock_guard guard(m_lock);
            m_damaged << qx::Format(qx::str::pm_site_file_missing, {qx::FormatArg::fromStr(site->Text),
                                                                    qx::FormatArg::fromStr(site->GetSiteFileName())});
        }
    }
}

void TPositionMonitorLoader::DoLoadProxyList()
{
    if (m_proxies)
        m_proxies->LoadProxyList([this](void *, int percent) { return OnLoadProxy(percent); });
}
