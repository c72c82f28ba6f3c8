#pragma once
// Loading the complex analysis' parameter set (the window's loader thread runs it): the items of the
// file in file order, or, on the very first load, the default set followed by the import of the
// service's older files (temp/*.fbin).
#include "audits/masscheck/MassCheckParamsLoader.h"

#include <QString>

class TComplexCheckItems;
class TCashClass;

class TComplexCheckLoader {
public:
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
};
