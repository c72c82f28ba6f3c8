#include "EnginesListLoader.h"

#include "CompetitorStrings.h"
#include "EngineElement.h"
#include "EngineFiles.h"
#include "EngineTreeModel.h"
#include "StarterEngines.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/MainThreadQueue.h"
#include "shell/services/ShellServices.h"
#include "web/proxy/ProxySwitcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <vector>

// What the GUI-thread steps reach: posted ones may run after the loader is gone.
struct TEnginesListLoader::Shared {
    qx::EngineTreeModel *model = nullptr;
    qx::EnginesLoaderView *view = nullptr;
    bool alive = true;                 // GUI thread only
    std::atomic<bool> stopped{false}; // Stop: no more rows
};

// The steps the loader has for the GUI thread and has not handed over yet, in their order: statuses and
// engines go over in batches, one wake-up of the GUI thread for many steps.
struct TEnginesListLoader::PendingStep {
    QString status; // a status step when there is no engine
    int position = 0;
    std::unique_ptr<TEngineElementItem> engine;
    int32_t order = -1;
    bool checked = true;
    QImage icon;
};

struct TEnginesListLoader::Pending {
    std::vector<PendingStep> steps;
    QElapsedTimer sinceFlush;
};

TEnginesListLoader::TEnginesListLoader(qx::EngineTreeModel *model, TProxySwitcherList *proxies,
                                       qx::EnginesLoaderView *view, const QString &folder)
    : m_shared(std::make_shared<Shared>()), m_pending(std::make_unique<Pending>()), m_proxies(proxies),
      m_folder(folder.isEmpty() ? qx::EnginesFolder() : folder)
{
    m_shared->model = model;
    m_shared->view = view;
    m_pending->sinceFlush.start();
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
    StartThread();
}

TEnginesListLoader::~TEnginesListLoader()
{
    Stop();
    AwaitThread([this] { m_shared->alive = false; });
}

void TEnginesListLoader::Stop()
{
    m_running.store(false);
    m_shared->stopped.store(true);
    if (m_proxies)
        m_proxies->Stop();
    ShutDown();
}

void TEnginesListLoader::Job()
{
    const QString incoming = m_folder + QStringLiteral("i_fposengines.bin");
    const QString engines = m_folder + QStringLiteral("fposengines.bin");
    try {
        // Counted from the sections' heads: the files are read whole once, below, a block at a time.
        int total = 0;
        if (QFileInfo::exists(incoming))
            total += TbinObjFile::CountSections(incoming);
        if (QFileInfo::exists(engines))
            total += TbinObjFile::CountSections(engines);
        else
            (void)qx::OpenEnginesFile(engines); // made empty
        m_total = total;
        InGuiThread([shared = m_shared, total] {
            if (!shared->stopped.load() && shared->view)
                shared->view->PrepereToLoad(total);
        });
        ShowProgress(0, qx::str::fc_load_incoming);
        LoadFromFile(incoming, true);
        ShowProgress(m_position, qx::str::fc_load_engines);
        LoadFromFile(engines, false);
        DoLoadProxyList();
    } catch (...) {
        // a file that cannot be opened ends the loading; what was read stays
    }
    m_running.store(false);
    Flush(); // the rows and statuses go before the end
    EndJob([shared = m_shared, total = m_total] {
        if (shared->view)
            shared->view->FinishedLoad(total);
    });
}

void TEnginesListLoader::ShowProgress(int position, const QString &text)
{
    PendingStep step;
    step.status = text;
    step.position = position;
    Queue(std::move(step));
}

void TEnginesListLoader::Queue(PendingStep step)
{
    m_pending->steps.push_back(std::move(step));
    // A batch is full, or the GUI thread has waited long enough for what it shows.
    if (m_pending->steps.size() >= kBatch || m_pending->sinceFlush.hasExpired(kBatchMs))
        Flush();
}

void TEnginesListLoader::Flush()
{
    m_pending->sinceFlush.start();
    if (m_pending->steps.empty())
        return;
    auto batch = std::make_shared<std::vector<PendingStep>>(std::move(m_pending->steps));
    m_pending->steps.clear();
    TMainThreadQueue::Instance().Post([shared = m_shared, batch] {
        for (PendingStep &step : *batch) {
            if (!shared->alive || shared->stopped.load())
                return;
            if (!step.engine) {
                if (shared->view)
                    shared->view->DoShowStatus(step.status, step.position);
                continue;
            }
            if (!shared->model)
                return;
            const int row = shared->model->AddEngine(std::move(step.engine), step.order, step.checked, step.icon);
            if (shared->view)
                shared->view->AddNewEngine(row);
        }
    });
}

void TEnginesListLoader::LoadFromFile(const QString &path, bool incoming)
{
    if (!m_running.load() || !QFileInfo::exists(path))
        return;
    const QString enginesPath = m_folder + QStringLiteral("fposengines.bin");
    try {
        // The user's names, for the incoming file: its engines the user has already are left alone.
        QSet<QString> userNames;
        if (incoming) {
            QStringList names;
            qx::OpenEnginesFile(enginesPath)->GetSections(&names);
            for (const QString &n : names)
                userNames.insert(n.trimmed().toLower());
        }
        QList<std::pair<QString, QString>> copied; // name, script (empty for a record that is not valid)
        const TMemIniFile index(m_folder + QStringLiteral("fposindex.ini"));
        // The icons there are, from one listing of the folder: most engines have none.
        QSet<QString> icons;
        for (const QString &name : QDir(m_folder).entryList({QStringLiteral("*.ico")}, QDir::Files))
            icons.insert(m_folder + name);
        // One pass over the file; the first section of a name counts, as a look-up by name finds it.
        TbinObjFile::ReadSections(path, [&](const QString &raw, const QByteArray &bytes) {
            if (!m_running.load())
                return false;
            const QString name = raw.trimmed();
            ++m_position;
            ShowProgress(m_position, qx::Format(qx::str::fc_init_engine, {qx::FormatArg::fromStr(name)}));
            if (name.isEmpty())
                return true;
            const QString lower = name.toLower();
            if (incoming ? userNames.contains(lower) : m_loaded.contains(lower))
                return true;
            TStreamEx data;
            data.SetBytes(bytes);
            data.SetPosition(0);
            std::unique_ptr<TEngineElementItem> engine = TEngineElementItem::CreateNewEngineMashine(name, data);
            m_loaded.insert(lower);
            if (incoming) {
                // The engine becomes the user's, unreviewed unless its script is one the program ships.
                TbinObjFile user(enginesPath, fmOpenReadWrite);
                if (!user.WriteSection(name, data))
                    return false;
                userNames.insert(lower);
                copied.append({name, engine ? engine->fSourceData.fScript : QString()});
            }
            if (!engine)
                return true;
            engine->fFileName = enginesPath;
            const int32_t order = qx::EngineOrder(index, name);
            const bool checked = qx::EngineChecked(index, name);
            QImage icon;
            QByteArray iconBytes;
            const QString iconFile = qx::EngineIconPath(engine->fHost, m_folder);
            if (icons.contains(iconFile)) {
                const QFileInfo info(iconFile);
                if (info.isFile() && info.size() <= qx::kMaxIconBytes && qx::ReadWholeFile(iconFile, iconBytes))
                    icon = qx::DecodeIcon(iconBytes);
            }
            PendingStep step;
            step.engine = std::move(engine);
            step.order = order;
            step.checked = checked;
            step.icon = std::move(icon);
            Queue(std::move(step));
            return true;
        });
        Flush();
        if (!copied.isEmpty()) {
            TMemIniFile fresh(m_folder + QStringLiteral("fposindex.ini"));
            for (const auto &[n, script] : copied) {
                if (!script.isEmpty() && qx::IsStarterEngineScript(script))
                    qx::SetEngineTrusted(fresh, n, script);
                else
                    qx::ClearEngineTrusted(fresh, n);
            }
            if (fresh.Modified())
                (void)fresh.UpdateFile();
        }
    } catch (...) {
        // the rest of this file is not loaded; what was read stays
    }
    Flush();
}

void TEnginesListLoader::DoLoadProxyList()
{
    if (!m_proxies || !m_running.load())
        return;
    m_proxies->LoadProxyList([this](void *, int percent) {
        if (m_running.load())
            ShowProgress(percent, qx::str::fc_load_proxies + QStringLiteral(" %1%").arg(percent));
        return m_running.load();
    });
}

namespace qx {

void EnginesLoadStatus::PrepereToLoad(int total)
{
    if (m_sink)
        m_sink->Begin(str::fc_load_prepare, total, m_stop);
}

void EnginesLoadStatus::DoShowStatus(const QString &text, int position)
{
    if (m_sink)
        m_sink->Progress(text, position);
}

void EnginesLoadStatus::FinishedLoad(int)
{
    if (m_sink)
        m_sink->End(str::fc_load_done);
}

} // namespace qx
