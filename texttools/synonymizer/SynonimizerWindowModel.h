#pragma once
// What the synonymizer window shows and decides, without widgets: the enable rules of its commands,
// the base menu, the black list from the lines editor, the list of replacements, the highlight looks,
// the highlight word lists and the window's own settings file (dtopt.ini).
#include "SynReplacedWords.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>
#include <algorithm>
#include <cstdint>

class TSynonimizer;
class TValList;

namespace qx {

class TSettingsSnapshot;

// Button states ---------------------------------------------------------------------------------------

struct SynButtonInputs {
    int initState = 0;          // the engine's: 2 = ready
    bool busy = false;          // a run is active
    bool sourceEmpty = true;    // the source editor holds no text
    bool replacedEmpty = true;  // no replacement recorded
    bool wordAvailable = false; // a word processor takes RTF documents
    QString currentBaseFile;
    QString searchText;
};

// Enabled state of every control and command of the window, by objectName.
QHash<QString, bool> SynButtonStates(const SynButtonInputs &in);

// Base menu -------------------------------------------------------------------------------------------

struct SynBaseMenuEntry {
    QString name;    // "selbase_<position>", or "shbaselist" for the last item
    QString caption;
    QString hint;    // the base file
    bool checked = false;
    bool enabled = true;
    int tag = 0;
    int picture = -1; // -1: none
    bool separator = false;
};

// The items of the base menu: at most ten bases, a separator when any, and the base-list item.
QVector<SynBaseMenuEntry> SynBaseMenuEntries(const TSynonimizer &engine);

// Black list and replacements ---------------------------------------------------------------------------

// The lines editor's view of the black list: its keys lower-cased, in list order.
QStringList BlackListLines(const TValList &blackList);
// Replaces the engine's black list by the valid lines and writes it; throws when the write fails (the
// list then stays marked modified).
void SaveBlackListFromNewList(TSynonimizer &engine, const QStringList &lines);
// Adds one word at once (upper-cased) and writes the list. False when there is no black list or it
// holds the word already; throws when the write fails.
bool AddWordToBlackList(TSynonimizer &engine, const QString &word);
// One line a replacement: the word padded to the longest word length, " = ", the synonym as inserted.
QStringList ReplacedWordsLines(const synonymizer::ReplacedWordList &replaced);

// Highlighting ------------------------------------------------------------------------------------------

struct SynHighlightStyle {
    bool on = true;
    uint32_t foreground = 0; // 0xRRGGBB
    uint32_t background = 0xFFFFFF;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};
struct SynHighlightStyles {
    SynHighlightStyle source, result;
};
// The looks of both highlighters from the Synonimizer settings (hgl1..., hgl2...). Stored colours are
// Windows colour values: red in the lowest byte.
SynHighlightStyles SynHighlightStylesFrom(const TSettingsSnapshot &settings);
uint32_t WindowsColourToRgb(int64_t colour);

// A highlighter's words: compared without regard to case, each once, kept sorted. GUI thread only (the
// look-ups share one buffer for the upper-case form, so styling a text allocates nothing per word).
class SynHighlightWords {
public:
    // False when the list holds the word already (or it is empty).
    bool Add(QStringView word);
    bool Add(const QString &word) { return Add(QStringView(word)); }
    // False when the list does not hold the word.
    bool Remove(const QString &word);
    bool Contains(QStringView word) const { return m_words.contains(upperKey(word)); }
    void Clear();
    bool IsEmpty() const { return m_words.isEmpty(); }
    int Count() const { return int(m_words.size()); }
    // Sorted by their upper-case forms.
    QStringList Words() const;

private:
    const QString &upperKey(QStringView word) const;

    QHash<QString, QString> m_words; // upper case -> as added first
    mutable QString m_key;
};

// The highlighted words of a text: [start, start + length) in QString positions, in text order. Words
// are split by the engine's word characters.
struct SynWordSpan {
    qsizetype start = 0, length = 0;
};
QVector<SynWordSpan> SynHighlightSpans(QStringView text, const SynHighlightWords &words);

// UTF-8 byte offsets of a text's positions (an editor counts bytes, the program QString units).
class Utf8Positions {
public:
    explicit Utf8Positions(QStringView text);
    // The byte offset of position `index` (0 .. size).
    int ByteOf(qsizetype index) const { return m_bytes[std::clamp<qsizetype>(index, 0, m_bytes.size() - 1)]; }
    // The position whose byte offset is the largest not above `byte`.
    qsizetype IndexOf(int byte) const;

private:
    QVector<int> m_bytes; // size + 1 entries
};

// Window settings (dtopt.ini, section General) -----------------------------------------------------------

struct SynWindowOptions {
    bool originalWordWrap = false;
    int originalSourceHeight = -1; // -1: not stored (the window picks its own)
    bool resultWordWrap = false;
    bool searchBackwards = false;
    bool searchCaseSensitive = false;
    bool searchFromCaret = true;
    bool searchSelectionOnly = false;
    bool searchTextAtCaret = false;
    bool searchWholeWords = false;
    bool searchRegex = false;
    QString searchHistory;
    QString replaceHistory;

    // `defaultHeight` when the file has no usable height.
    static SynWindowOptions Load(const QString &path, int defaultHeight);
    // Through the atomic writer; false with `error` when it failed.
    bool Save(const QString &path, QString *error = nullptr) const;
};
// The settings file beside the bases.
QString SynWindowOptionsPath(const TSynonimizer &engine);

// The splitter rule: the new heights of the two editors (unchanged when nothing is to change).
struct SynEditorHeights {
    int source = 0, result = 0;
};
SynEditorHeights SynSplitterRule(SynEditorHeights h);

// The status text without a run result: the engine's text, and after a failed initialisation why.
QString SynStartDataInfoHtml(const TSynonimizer &engine);

// The target of a status link's hint; empty for an unknown link.
QString SynStatusLinkHint(const QString &link);

} // namespace qx
