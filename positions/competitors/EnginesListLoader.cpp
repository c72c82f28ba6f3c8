#include "EnginesListLoader.h"

#include "CompetitorStrings.h"
#include "EngineElement.h"
#include "EngineFiles.h"
#include "EngineTreeModel.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/ini/IniFile.h"
#include "foundation/threads/AutoResetEvent.h"
#include "foundation/threads/MainThreadQueue.h"
#include "web/proxy/ProxySwitcher.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>

TEnginesListLoader::TEnginesListLoader(qx::EngineTreeModel *model, TProxySwitcherList *proxies,
                                       qx::EnginesLoaderView *view, const QString &folder)
    : m_model(model), m_proxies(proxies), m_view(view), m_folder(folder.isEmpty() ? qx::EnginesFolder() : folder),
      m_start(std::make_unique<TAutoResetEvent>())
{
    if (!m_folder.endsWith(u'/'))
        m_folder += u'/';
    TMainThreadQueue::Instance().EnsureNotifier();
    start();
}

TEnginesListLoader::~TEnginesListLoader()
{
    Stop();
    TMainThreadQueue &queue = TMainThreadQueue::Instance();
    if (queue.IsMainThread())
        queue.ServeUntil([this] { return isFinished(); });
    wait();
}

void TEnginesListLoader::ProcessLoad()
{
    m_start->Set();
}

void TEnginesListLoader::Stop()
{
    m_running.store(false);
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
        main([this, total] {
            if (m_running.load() && m_view)
                m_view->PrepereToLoad(total);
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
        main([this] {
            if (m_view)
                m_view->FinishedLoad(m_total);
        });
    } catch (...) {
    }
    m_finished.store(true);
    TMainThreadQueue::Instance().Wake();
}

void TEnginesListLoader::ShowProgress(int position, const QString &text)
{
    main([this, position, text] {
        if (m_running.load() && m_view)
            m_view->DoShowStatus(text, position);
    });
}

void TEnginesListLoader::LoadFromFile(const QString &path, bool incoming)
{
    if (!m_running.load() || !QFileInfo::exists(path))
        return;
    const QString enginesPath = m_folder + QStringLiteral("fposengines.bin");
    try {
        TbinObjFile file(path, incoming ? fmOpenRead : fmOpenReadWrite);
        // The user's names, for the incoming file: its engines the user has already are left alone.
        QSet<QString> userNames;
        if (incoming) {
            QStringList names;
            qx::OpenEnginesFile(enginesPath)->GetSections(&names);
            for (const QString &n : names)
                userNames.insert(n.trimmed().toLower());
        }
        QStringList copied;
        QStringList names;
        file.GetSections(&names);
        TMemIniFile index(m_folder + QStringLiteral("fposindex.ini"));
        for (const QString &raw : names) {
            if (!m_running.load())
                break;
            const QString name = raw.trimmed();
            ++m_position;
            ShowProgress(m_position, qx::Format(qx::str::fc_init_engine, {qx::FormatArg::fromStr(name)}));
            if (name.isEmpty())
                continue;
            const QString lower = name.toLower();
            if (incoming ? userNames.contains(lower) : m_loaded.contains(lower))
                continue;
            TStreamEx data;
            if (!file.ReadSection(name, data))
                break;
            data.SetPosition(0);
            std::unique_ptr<TEngineElementItem> engine = TEngineElementItem::CreateNewEngineMashine(name, data);
            m_loaded << lower;
            if (incoming) {
                // The engine becomes the user's, unreviewed.
                TbinObjFile user(enginesPath, fmOpenReadWrite);
                if (!user.WriteSection(name, data))
                    break;
                userNames.insert(lower);
                copied << name;
            }
            if (!engine)
                continue;
            engine->fFileName = enginesPath;
            const int32_t order = qx::EngineOrder(index, name);
            const bool checked = qx::EngineChecked(index, name);
            QImage icon;
            QByteArray bytes;
            const QString iconFile = qx::EngineIconPath(engine->fHost, m_folder);
            if (QFileInfo(iconFile).isFile() && QFileInfo(iconFile).size() <= qx::kMaxIconBytes &&
                qx::ReadWholeFile(iconFile, bytes))
                icon = qx::DecodeIcon(bytes);
            auto *taken = engine.release();
            main([this, taken, order, checked, icon] {
                std::unique_ptr<TEngineElementItem> e(taken);
                if (!m_running.load() || !m_model)
                    return;
                const int row = m_model->AddEngine(std::move(e), order, checked, icon);
                if (m_view)
                    m_view->AddNewEngine(row);
            });
        }
        if (!copied.isEmpty()) {
            TMemIniFile fresh(m_folder + QStringLiteral("fposindex.ini"));
            for (const QString &n : copied)
                qx::ClearEngineTrusted(fresh, n);
            if (fresh.Modified())
                (void)fresh.UpdateFile();
        }
    } catch (...) {
        // the rest of this file is not loaded
    }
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
