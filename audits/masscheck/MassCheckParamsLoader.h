#pragma once
// Loading the mass check's column list: the columns of the file in file order, or, on the very first
// load, the default set.
//
// The window's loader is one worker job: the columns, the grid columns built in the GUI thread, the
// window's proxy list and, when asked, the search engines' update dates. Its GUI-thread steps go to a
// MassCheckLoaderView (the window; tests record them). The owner holds it in a qx::WorkerPtr, whose
// release stops it and waits, serving those steps.
#include "AuditLoader.h"

#include <QString>
#include <functional>

class TEngineUpdatesList;
class TMassCheckParamsColumns;
class TMassCheckParamsLoader;
class TProxySwitcherList;

namespace qx {

struct MassCheckLoadSteps {
    std::function<bool()> stopped;                               // asked between columns
    std::function<void(const QString &text, int percent)> status; // status line and progress
};

// The window's half of the loading, all in the GUI thread.
class MassCheckLoaderView : public AuditLoaderView {
public:
    // Status strip shown with its stop bound to `loader`, grid emptied, load state 1.
    virtual void PrepereToLoad(TMassCheckParamsLoader * /*loader*/) {}
    virtual void CreateHeaderWorkSpace() {}
};

} // namespace qx

class TMassCheckParamsLoader : public TAuditLoader {
    Q_OBJECT
public:
    // Every pointer must outlive the worker; `proxies` and `updates` may be null (no proxy list, no
    // update dates).
    TMassCheckParamsLoader(qx::MassCheckLoaderView *view, TProxySwitcherList *proxies,
                           TMassCheckParamsColumns *columns, TEngineUpdatesList *updates, bool russian);
    ~TMassCheckParamsLoader() override;

    // `russian`: the interface language (Alexa Rank joins the defaults only outside Russian). The list
    // is renumbered at the end also after a stop or a failure. False with `error` when a default column
    // or the marker could not be written.
    [[nodiscard]] static bool DoLoadColumnsList(TMassCheckParamsColumns &columns, bool russian,
                                                const qx::MassCheckLoadSteps &steps, QString *error = nullptr);

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;

private:
    qx::MassCheckLoaderView *m_view;
    TProxySwitcherList *m_proxies;
    TMassCheckParamsColumns *m_columns;
    TEngineUpdatesList *m_updates;
    bool m_russian;
};
