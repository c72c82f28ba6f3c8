#pragma once
// Fills the competitor search's tree on a thread of its own: first the engines of the incoming engines
// file the user does not have yet (each copied into the user's engines file), then the user's engines,
// then the window's proxy list. The tree changes in the GUI thread only; the window learns of each step
// through a EnginesLoaderView (the console driver and the tests record them).
//
// The destructor stops the loader and waits for its thread, serving its GUI-thread steps.
#include "foundation/threads/ReleasedThread.h"

#include <QString>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

class TProxySwitcherList;

namespace qx {

class EngineTreeModel;

// The window's half of the loading, all in the GUI thread.
class EnginesLoaderView {
public:
    virtual ~EnginesLoaderView() = default;
    // Before loading: `total` is the number of sections of both files.
    virtual void PrepereToLoad(int /*total*/) {}
    virtual void DoShowStatus(const QString & /*text*/, int /*position*/) {}
    // The engine row `row` of the model was added.
    virtual void AddNewEngine(int /*row*/) {}
    virtual void FinishedLoad(int /*total*/) {}
};

class TLoadStatusSink;

// The main window's status strip as the loader's status: "Подготовка к загрузке поисковиков.." with a bar
// up to the number of sections and the stop link bound to `stop`, each step's text and place, and
// "Загрузка завершена.." at the end. A window's view forwards its steps here besides its own work.
class EnginesLoadStatus : public EnginesLoaderView {
public:
    EnginesLoadStatus(TLoadStatusSink *sink, std::function<void()> stop) : m_sink(sink), m_stop(std::move(stop)) {}
    void PrepereToLoad(int total) override;
    void DoShowStatus(const QString &text, int position) override;
    void FinishedLoad(int total) override;

private:
    TLoadStatusSink *m_sink;
    std::function<void()> m_stop;
};

} // namespace qx

class TEnginesListLoader : public qx::ReleasedThread {
    Q_OBJECT
public:
    // `folder`: the engines folder (projects/engines/ of the data root when empty).
    TEnginesListLoader(qx::EngineTreeModel *model, TProxySwitcherList *proxies, qx::EnginesLoaderView *view,
                       const QString &folder = QString());
    ~TEnginesListLoader() override;

    void ProcessLoad() { Release(); }
    void Stop();
    // The status strip's stop link.
    void ActionStop() { Stop(); }

protected:
    void Job() override;

private:
    struct Pending;
    struct PendingStep;
    // Steps go to the GUI thread together: a full batch, or what came since the last hand-over once
    // that is kBatchMs ago.
    static constexpr size_t kBatch = 200;
    static constexpr qint64 kBatchMs = 50;
    void LoadFromFile(const QString &path, bool incoming);
    void Queue(PendingStep step);
    void Flush();
    void ShowProgress(int position, const QString &text);
    void DoLoadProxyList();

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Pending> m_pending; // the loader's thread's
    TProxySwitcherList *m_proxies;
    QString m_folder;
    int m_total = 0;
    int m_position = 0;
    QSet<QString> m_loaded; // lower-cased names
};
