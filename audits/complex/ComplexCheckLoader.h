#pragma once
// Loading the complex analysis' parameter set: the items of the file in file order, or, on the very
// first load, the default set followed by the import of the service's older files (temp/*.fbin).
//
// The window's loader is one worker job: the proxy list, then the set, then the parameter tree built in
// the GUI thread. Its GUI-thread steps go to a ComplexLoaderView (the window; tests record them). The
// owner holds it in a qx::WorkerPtr, whose release stops it and waits, serving those steps.
#include "audits/masscheck/MassCheckParamsLoader.h"
#include "audits/masscheck/AuditLoader.h"

#include <QString>

class TComplexCheckItems;
class TCashClass;
class TComplexCheckLoader;
class TProxySwitcherList;

namespace qx {

// The window's half of the loading, all in the GUI thread.
class ComplexLoaderView : public AuditLoaderView {
public:
    // Loading flag on, status strip shown with its stop bound to `loader`, load state 1, tree cleared.
    virtual void PrepereToLoad(TComplexCheckLoader * /*loader*/) {}
    virtual void BuildParamsTree() {}
};

} // namespace qx

class TComplexCheckLoader : public TAuditLoader {
    Q_OBJECT
public:
    // Every pointer must outlive the worker; `proxies` and `cache` may be null.
    TComplexCheckLoader(qx::ComplexLoaderView *view, TProxySwitcherList *proxies, TComplexCheckItems *items,
                        TCashClass *cache, bool russian);
    ~TComplexCheckLoader() override;

    // `russian`: the interface language (the English renames of imported items happen outside it).
    // `cache`: where imported cache options are registered (none: not registered). The list is
    // renumbered at the end also after a stop. False with `error` when a file could not be written.
    [[nodiscard]] static bool DoLoadItems(TComplexCheckItems &items, bool russian, const qx::MassCheckLoadSteps &steps,
                                          TCashClass *cache, QString *error = nullptr);
    // The old service's parameter files: "source_q.fbin" in the set's folder (kept), then every "*.fbin"
    // of "temp/" in name order (each removed once read; a file that failed part-way is renamed ".bad").
    static void LoadOldVersionData(TComplexCheckItems &items, bool russian, const qx::MassCheckLoadSteps &steps,
                                   TCashClass *cache);
    // One old file: Failed when a record failed before the count was reached (the records before it are
    // imported), Stopped when the loader was stopped in between.
    enum class OldFile { Done, Failed, Stopped };
    static OldFile LoadOldFile(TComplexCheckItems &items, const QString &path, bool russian,
                            const qx::MassCheckLoadSteps &steps, TCashClass *cache);
    // The English names of an imported record's section and name.
    static void FromOldVersionEnglishTo(QString &section, QString &name);

protected:
    void PrepereToAction() override;
    void DoActionDataList() override;

private:
    qx::ComplexLoaderView *m_view;
    TProxySwitcherList *m_proxies;
    TComplexCheckItems *m_items;
    TCashClass *m_cache;
    bool m_russian;
};
