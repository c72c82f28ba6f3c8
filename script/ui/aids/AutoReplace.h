#pragma once
// Expanding code templates in a script editor: a trigger word followed by a blank becomes its template.
#include <QString>

class QsciScintilla;

namespace qx {

class TInfoReplaceForm;
class TReplacedRedactorClass;

// Called on every key release in an editor while auto-replace is on. On the trigger word of an enabled
// template: the space bar replaces the word with the template (two undo steps: the word goes, the
// template comes) and returns true (the key is consumed); another key offers the template in `info`.
// Anywhere else `info` is hidden.
bool ProcessAutoRaplaceWord(QsciScintilla *editor, TReplacedRedactorClass &templates, int key, TInfoReplaceForm *info);

} // namespace qx
