#pragma once
// The alternatives menu of the synonymizer's result editor, without widgets: the item tree built from
// the replaced-words list, the word at the caret and the morphology, and the commands its items run.
// The window turns the tree into a QMenu and carries each item's command in the action's data.
#include "SynReplacedWords.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TValList;

namespace qx {
class SynMorphology;
}

namespace qx::synonymizer {

// What an item does: kind RESTORE, SETNEWSYN, REPLACE, REPLACEANY or ACTION (sub VIEWFORMNEWSYN,
// DELETEWORD, TOBLACKLIST); value is the word at the caret in upper case; tag the position of the
// replacement entry (-1: none).
struct AltCommand {
    QString kind;
    QString sub;
    QString value;
    int32_t tag = -1;

    bool IsEmpty() const { return kind.isEmpty(); }
    QString Text() const { return kind + u':' + sub + u'=' + value; }
    QVariant ToVariant() const;
    static AltCommand FromVariant(const QVariant &data);
};

struct AltMenuItem {
    bool separator = false;
    QString name;
    QString caption;
    int32_t picture = -1;
    bool enabled = true;
    AltCommand command;                // empty for a separator or a submenu head
    std::vector<AltMenuItem> children; // a submenu head's items
    bool submenu = false;
};

struct AltMenuInput {
    QString word;              // the word at the caret of the result editor
    int32_t caretLine = 0;     // the caret's line index
    int32_t lineCount = 0;     // the editor's line count
    const ReplacedWordList *replaced = nullptr;
    TValList *blackList = nullptr; // null: no black list
    SynMorphology *morphology = nullptr;
    bool formsGroup = true;    // getallformssyn in force (and useresulthelpmenu on)
};

struct AltMenu {
    std::vector<AltMenuItem> items;
    int32_t tag = -1;
};

// The menu over the word at the caret; no items when the word is empty.
AltMenu BuildAltMenu(const AltMenuInput &in);

// Adds the forms group of `word` (upper case) to `items`: nothing without a morphology; morphology
// errors are swallowed (no forms, the typed-word item still comes).
void AddAllFormsOfWord(std::vector<AltMenuItem> &items, const QString &word, int32_t tag, const QString &prefix,
                       SynMorphology *morphology);

// The word `newWord` (upper case) agreed with `pattern` through the morphology: one of the agreeing forms
// chosen by `pick` (a position in 0..count-1), trimmed; the word itself without a morphology, without
// forms or when the morphology fails. A noun of another gender than a pattern that is plural in every
// reading, which the transform cannot agree, takes the pattern's plural forms (государство: стран ->
// государств).
QString AgreeWord(const QString &newWord, const QString &pattern, SynMorphology *morphology,
                  const std::function<int32_t(int32_t)> &pick);

// What applying a new word does to the list and the highlights: the entry at `tag` (when it exists) gets
// `newWord` as key; `unhighlight` is true when the old key is carried by no entry any more.
struct AltApply {
    bool entryChanged = false;
    bool unhighlight = false;
};
AltApply ApplyNewWord(ReplacedWordList *replaced, int32_t tag, const QString &newWord);
// The synonyms of the replaced-words entry at `tag`, read from its stored data; empty (null) when no
// entry is there.
QStringList EntrySynonyms(const ReplacedWordList *replaced, int32_t tag);
std::unique_ptr<TValList> EntrySynonymList(const ReplacedWordList *replaced, int32_t tag);

// The replacement dialog's rules: the keys refused while typing, and whether OK may be pressed.
bool IsRefusedReplacementChar(QChar c);
bool IsAcceptableReplacementWord(const QString &text);

// The word's capital kept on the replacement (`newWord` is lower case).
QString KeepCapital(const QString &oldWord, const QString &newWord);

} // namespace qx::synonymizer
