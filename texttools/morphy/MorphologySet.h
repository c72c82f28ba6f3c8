#pragma once
// The files of one language's dictionary set only make sense together (an automaton's annotations point
// into its own flexion models): a build or a download puts them in place as one set
// (qx::FileSetPlacement) under the name MorphologySetName(language id), and every reader of the set
// first finishes or undoes a placement that a killed run left, so it never opens half of each.
#include <QString>

namespace qx {

// "morphology.<language id>" ("ru_ru", "en_en").
QString MorphologySetName(const QString &langId);

// Finishes or undoes a placement of the set of `langId` in `folder` that a killed run left. True when
// the set is whole; false with the cause in `why` (in the program's language where it is the program's
// own) while it stays marked: placed by another run now, its journal damaged, or it could not be put
// back.
bool RecoverMorphologySet(const QString &folder, const QString &langId, QString *why = nullptr);

} // namespace qx
