#pragma once
// The set-up of a mass-check run, as the window's run command does it: the rows in grid order (all or
// the selected ones, as the caller passes them), the columns (all or the picked ones), the worker count,
// the proxy list, and the runner with its four callbacks. The caller shows the runner (its window, or a
// console loop) and the run is over when the runner says so.
#include "MassCheckParamsScaner.h"
#include "foundation/core/ObjList.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TMassCheckParamsRow;
class TMassCheckParamsColumn;
class TThreadsListAction;

namespace qx {

struct MassCheckRunHooks {
    std::function<void()> invalidate;                 // repaint the grid
    std::function<int(const QVariant &icon)> addIcon;  // the icon's index in the window's image list; -1 none
    std::function<void(const QString &text)> message;  // a message with an OK button
    // Called for each worker created (tests reach the workers through it).
    std::function<void(TMassCheckParamsScaner *worker)> workerCreated;
};

class MassCheckRun {
public:
    ~MassCheckRun();

    // None (after the empty-run message) when there is no row or no column. `proxyList` is the window's
    // mass-check proxy list; it is used only when the settings say UsePList.
    static std::unique_ptr<MassCheckRun> Prepare(const QList<TMassCheckParamsRow *> &rows,
                                                 const QList<TMassCheckParamsColumn *> &columns,
                                                 const MassCheckSettings &settings, TObject *proxyList,
                                                 const MassCheckRunHooks &hooks);

    TThreadsListAction &Runner() { return *m_runner; }
    int ThreadsCount() const { return m_threads; }
    TObject *ProxyList() const { return m_proxies; }

private:
    MassCheckRun() = default;
    TObjList m_queue;
    TObjList m_columns;
    int m_threads = 5;
    TObject *m_proxies = nullptr;
    std::unique_ptr<TThreadsListAction> m_runner;
};

} // namespace qx
