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
#include "foundation/threads/AutoResetEvent.h"
#include "foundation/threads/MainThreadQueue.h"
#include "shell/services/ShellServices.h"
#include "web/proxy/ProxySwitcher.h"

#include <QFileInfo>

#include <QDir>
#include <QImage>
#include <QSet>
#include <mutex>
#include <vector>

// What the GUI-thread steps reach: posted ones may run after the loader is gone.
struct TEnginesListLoader::Shared {
    qx::EngineTreeModel *model = nullptr;
    qx::EnginesLoaderView *view = nullptr;
    bool alive = true;                 // GUI thread only
    std::atomic<bool> stopped{false}; // Stop: no more rows
    // The latest status: one step at a time is pending, and shows whatever is latest when it runs.
    std::mutex statusLock;
    QString statusText;
    int statusPosition = 0;
    std::atomic<bool> statusPosted{false};
};

// Engines read but not yet in the tree: they go over to the GUI thread in batches.
struct TEnginesListLoader::Pending {
    struct Engine {
        std::unique_ptr<TEngineElementItem> engine;
        int32_t order;
        bool checked;
        QImage icon;
    };
    std::vector<Engine> engines;
};

TEnginesListLoader::TEnginesListLoader(qx::EngineTreeModel *model, TProxySwitcherList *proxies,
                                       qx::EnginesLoaderView *view, const QString &folder)
    : m_shared(std::make_shared<Shared>()), m_proxies(proxies),
      m_folder(folder.isEmpty() ? qx::EnginesFolder() : folder), m_start(std::make_unique<TAutoResetEvent>())
{
    m_shared->model = model;
    m_shared->view = view;
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
    TMainThreadQueue::Instance().EnsureNotifier();
    start();
}

TEnginesListLoader::~TEnginesListLoader()
{
    Stop();
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (queue.IsMainThread()) {
        queue.ServeUntil([this] { return isFinished(); });
        m_shared->alive = false;
    }
    wait();
    m_exit.Await();
}

void TEnginesListLoader::ProcessLoad()
{
    m_start->Set();
}

void TEnginesListLoader::Stop()
{
    m_running.store(false);
    m_shared->stopped.store(true);
    if (m_proxies)
        m_proxies->Stop();
    ShutDown();
}

void TEnginesListLoader::ShutDown()
{
    m_terminated.store(true);
    m_start->Set();
    TMainThreadQueue::Instance().Wake();
}

void TEnginesListLoader::main(const std::function<void()> &step)
{
    TMainThreadQueue::Instance().Run(step);
}

void TEnginesListLoader::run()
{
    TThreadExitMark::Scope exiting(m_exit);
    if (m_terminated.load())
        return;
    m_start->Wait();
    if (m_terminated.load())
        return;
    m_running.store(true);
    const QString incoming = m_folder + QStringLiteral("i_fposengines.bin");
    const QString engines = m_folder + QStringLiteral("fposengines.bin");
    try {
        int total = 0;
        if (QFileInfo::exists(incoming))
            total += TbinObjFile(incoming, fmOpenRead).GetSectionCount();
        total += qx::OpenEnginesFile(engines)->GetSectionCount();
        m_total = total;
        main([shared = m_shared, total] {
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
    try {
        main([shared = m_shared, total = m_total] {
            if (shared->view)
                shared->view->FinishedLoad(total);
        });
    } catch (...) {
    }
    m_finished.store(true);
    TMainThreadQueue::Instance().Wake();
}

void TEnginesListLoader::ShowProgress(int position, const QString &text)
{
    Shared &shared = *m_shared;
    {
        std::lock_guard g(shared.statusLock);
        shared.statusText = text;
        shared.statusPosition = position;
    }
    if (shared.statusPosted.exchange(true))
        return;
    TMainThreadQueue::Instance().Post([shared = m_shared] {
        QString text;
        int position;
        {
            std::lock_guard g(shared->statusLock);
            text = shared->statusText;
            position = shared->statusPosition;
            shared->statusPosted = false;
        }
        if (shared->alive && !shared->stopped.load() && shared->view)
            shared->view->DoShowStatus(text, position);
    });
}

void TEnginesListLoader::Flush(Pending &pending)
{
    if (pending.engines.empty())
        return;
    auto batch = std::make_shared<Pending>(std::move(pending));
    pending.engines.clear();
    TMainThreadQueue::Instance().Post([shared = m_shared, batch] {
        for (Pending::Engine &e : batch->engines) {
            if (!shared->alive || shared->stopped.load() || !shared->model)
                return;
            const int row = shared->model->AddEngine(std::move(e.engine), e.order, e.checked, e.icon);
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
    Pending pending; // what was read stays, whatever ends the file
    try {
        const TbinObjFile file(path, fmOpenRead);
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
        file.ForEachSection([&](const QString &raw, const QByteArray &bytes) {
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
            pending.engines.push_back({std::move(engine), order, checked, std::move(icon)});
            if (pending.engines.size() >= kEngineBatch)
                Flush(pending);
            return true;
        });
        Flush(pending);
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
        // the rest of this file is not loaded
    }
    Flush(pending);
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
