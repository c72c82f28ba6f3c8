/*
 * Fills the mass check's column list and drives the rest of the window's load. DoLoadColumnsList
 * reads the stored columns, or writes a default set when the file holds neither a column nor the
 * marker section. DoActionDataList calls it first, then has the view build its header from the
 * finished list, then loads the proxies and the update dates. Running() is asked again between
 * these stages, so a stop takes effect at the next boundary.
 */
#include "MassCheckParamsLoader.h"

#include "AuditFiles.h"
#include "MassCheckColumns.h"
#include "MassCheckStrings.h"
#include "foundation/ini/IniFile.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/updates/EngineUpdatesList.h"


namespace {

struct DefaultColumn {
    QString name;
    uint8_t type;
    uint8_t action;
    int32_t position;
    int32_t width;
    bool bold;
};

} // namespace

bool TMassCheckParamsLoader::DoLoadColumnsList(TMassCheckParamsColumns &columns, bool russian,
                                               const qx::MassCheckLoadSteps &steps, QString *error)
{
    auto stopped = [&] { return steps.stopped && steps.stopped(); };
    auto status = [&](const QString &text, int percent) {
        if (steps.status)
            steps.status(text, percent);
    };
    // Runs UpdateIndex on every way out, including the early return after a stop, however many
    // columns were read.
    struct Renumber {
        TMassCheckParamsColumns &list;
        ~Renumber() { list.UpdateIndex(); }
    } renumber{columns};

    columns.Clear();
    TIniFile &ini = columns.ColumnFile();
    const bool marker = qx::ReadListSections(ini, steps, qx::str::mc_load_columns, [&](const QString &id) {
        auto *column = new TMassCheckParamsColumn(&columns, id);
        column->LoadData();
        columns.AddItem(column);
    });
    // A stop is tested first because it can leave the list empty although the file has columns;
    // defaults written then would land beside the stored ones. The marker records that defaults
    // were placed once, so a list emptied later stays empty.
    if (stopped() || columns.GetCount() > 0 || marker || ini.SectionExists(QLatin1String(qx::kMassCheckMarker)))
        return true;

    ini.WriteString(QLatin1String(qx::kMassCheckMarker), QStringLiteral("h"), QStringLiteral("1"));
    std::vector<DefaultColumn> defaults = {
        {qx::str::mc_col_url, TMassCheckParamsColumn::TypePageUrl, 0, 0, 350, true},
        {qx::str::mc_col_yandex_cy, TMassCheckParamsColumn::TypeNumber, 2, 1, 100, false},
        {QStringLiteral("Google PageRank"), TMassCheckParamsColumn::TypeNumber, 8, 2, 100, false},
    };
    if (!russian)
        defaults.push_back({QStringLiteral("Alexa Rank"), TMassCheckParamsColumn::TypeNumber, 27, 3, 100, false});
    bool ok = true;
    for (size_t k = 0; k < defaults.size(); ++k) {
        // Progress is counted in thirds: k = 0 reports 1 of 3 and k = 2 reports 3 of 3. A fourth
        // default reports nothing, as it would pass the total.
        if (k < 3)
            status(qx::str::mc_load_defaults, qx::PercentOf(qsizetype(k) + 1, 3));
        const DefaultColumn &d = defaults[k];
        TMassCheckParamsColumn *column = columns.AddColumn(d.name, false);
        if (!column)
            continue;
        column->FType = d.type;
        column->FAction = d.action;
        column->FStringAction = 0;
        column->FPosition = d.position;
        column->FWidth = d.width;
        column->FVisible = true;
        if (d.bold)
            column->FValFont.style |= 1;
        column->FModified = true;
        QString why;
        // Only the first failure's text is kept, and the loop goes on so that the remaining
        // defaults are still tried.
        if (!column->SaveData(&why) && ok) {
            ok = false;
            if (error)
                *error = why;
        }
    }
    QString why;
    // Writes out what is still pending; an error already reported is not replaced.
    if (ini.Modified() && !ini.UpdateFile(&why) && ok) {
        ok = false;
        if (error)
            *error = why;
    }
    return ok;
}

TMassCheckParamsLoader::TMassCheckParamsLoader(qx::MassCheckLoaderView *view, TProxySwitcherList *proxies,
                                               TMassCheckParamsColumns *columns, TEngineUpdatesList *updates,
                                               bool russian)
    : TAuditLoader(view), m_view(view), m_proxies(proxies), m_columns(columns), m_updates(updates),
      m_russian(russian)
{
}

TMassCheckParamsLoader::~TMassCheckParamsLoader() = default;

void TMassCheckParamsLoader::PrepereToAction()
{
    if (m_view)
        m_view->PrepereToLoad(this);
}

void TMassCheckParamsLoader::DoActionDataList()
{
    if (!m_columns)
        return;
    RunSuspended([this] {
        status(qx::str::mc_load_columns, 25);
        qx::MassCheckLoadSteps steps;
        steps.stopped = [this] { return !Running(); };
        steps.status = [this](const QString &text, int percent) { status(text, percent); };
        QString error;
        // A failed load ends the job with its error as the result text: no header is built, and
        // neither proxies nor dates are loaded.
        if (!DoLoadColumnsList(*m_columns, m_russian, steps, &error)) {
            SetResultText(error);
            return;
        }
        if (!Running())
            return;
        status(qx::str::mc_load_columns, 50);
        DoSynchronize([this] {
            if (m_view)
                m_view->CreateHeaderWorkSpace();
        });
        if (m_proxies && Running()) {
            status(qx::str::mc_load_proxy, 0);
            m_proxies->LoadProxyList([this](void *, int percent) {
                status(qx::str::mc_load_proxy, percent);
                return Running();
            });
        }
        if (m_updates && Running()) {
            status(qx::str::mc_load_updates, 75);
            (void)m_updates->GetDates();
        }
        if (Running()) {
            SetResultText(QString());
            status(qx::str::mc_load_done, 100);
        }
    });
}
