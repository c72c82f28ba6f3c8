/*
 * Turns the synonymizer engine's state, the stored settings and the editors' text into plain
 * values that a window can show, with no widget code. The functions share no state: each reads its
 * arguments and returns a fresh result, apart from the black list functions, which change the
 * engine's list and save it, and the options' Save, which writes a file. Highlighting joins two
 * types: SynHighlightWords holds the words without regard to case, and SynHighlightSpans cuts a
 * text into runs of word characters and looks each one up there. Utf8Positions then lets such
 * positions be converted to byte offsets and back. Window options must be loaded and saved under
 * the same ini keys.
 */
#include "SynonimizerWindowModel.h"

#include "SynBase.h"
#include "SynWordChars.h"
#include "SynonimizerStrings.h"
#include "Synonimizer.h"
#include "foundation/core/ValList.h"
#include "foundation/ini/IniFile.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>
#include <QDir>
#include <algorithm>
#include <functional>

namespace qx {

// Button states ---------------------------------------------------------------------------------------

QHash<QString, bool> SynButtonStates(const SynButtonInputs &in)
{
    // Most rules build on these two values. With initState 1 and busy false, idle is false, yet
    // GetBaseControllerForm stays enabled because it asks for !busy alone, so the base control can
    // be reached before the engine is ready.
    const bool ready = in.initState == 2;
    const bool idle = ready && !in.busy;
    const bool toWord = in.wordAvailable && idle;
    const bool toWordHighlighted = toWord && !in.replacedEmpty;
    using Rule = std::function<bool()>;
    // The rules capture the locals and the input by reference. They must be run before this
    // function returns, as the loop below does, and must not be stored elsewhere.
    const std::pair<const char *, Rule> table[] = {
        {"StartAnaliz", [&] { return idle && !in.sourceEmpty; }},
        {"StartAction", [&] { return idle && !in.sourceEmpty; }},
        {"StopAction", [&] { return in.busy; }},
        {"NewProject", [&] { return idle; }},
        {"NewProjectAction", [&] { return idle; }},
        {"OriginalSource", [&] { return idle; }},
        {"ResultSource", [&] { return idle; }},
        {"OpenOriginalSource", [&] { return idle; }},
        {"OpenOriginalFile", [&] { return idle; }},
        {"SaveOriginalSource", [&] { return idle; }},
        {"SaveResultSource", [&] { return idle; }},
        {"SaveButtonTool", [&] { return idle; }},
        {"PasteResultSourceInWord", [&] { return toWord; }},
        {"PasteResultSourceHiglInWord", [&] { return toWordHighlighted; }},
        {"PasteResultInWordTool", [&] { return toWord || toWordHighlighted; }},
        {"PasteOriginalSourceInWord", [&] { return toWord; }},
        {"PasteOriginalSourceHiglInWord", [] { return true; }},
        {"GetBaseControllerForm", [&] { return !in.busy; }},
        {"BlackListControllerForm", [&] { return idle; }},
        {"ControlCurrentDataBase", [&] { return idle && !in.currentBaseFile.isEmpty(); }},
        {"ActionFind", [&] { return idle; }},
        {"ActionReplace", [&] { return idle; }},
        {"ToolButton5", [&] { return idle; }},
        {"ActionFindNext", [&] { return idle && !in.searchText.isEmpty(); }},
        {"ActionFindPrev", [&] { return idle && !in.searchText.isEmpty(); }},
        {"ToolButton6", [&] { return idle && !in.searchText.isEmpty(); }},
        {"RestoreHigkihtWords", [&] { return !in.busy && !in.replacedEmpty; }},
    };
    QHash<QString, bool> out;
    for (const auto &[name, rule] : table)
        out.insert(QString::fromLatin1(name), rule());
    return out;
}

// Base menu -------------------------------------------------------------------------------------------

QVector<SynBaseMenuEntry> SynBaseMenuEntries(const TSynonimizer &engine)
{
    QVector<SynBaseMenuEntry> out;
    const TValList *list = engine.BaseList();
    const int count = list ? list->GetCount() : 0;
    // The loop stops after ten bases, while count keeps the full number for the caption of the
    // last item.
    for (int i = 0; i < count && i < 10; ++i) {
        const TVal *v = list->GetVal(i);
        const TValList *entry = v->AsList();
        SynBaseMenuEntry item;
        item.name = QStringLiteral("selbase_%1").arg(i);
        const TVal *name = entry ? entry->GetVal(QStringLiteral("name")) : nullptr;
        item.caption = TSynonimizer::ShownBaseName(v->Key, name ? name->AsString() : QString());
        item.hint = v->Key;
        const TVal *activeVal = entry ? entry->GetVal(QStringLiteral("active")) : nullptr;
        const QString activeText = activeVal ? activeVal->AsString() : QString();
        // An absent entry, an absent "active" value, an empty text and "0" all mean inactive. Any
        // other text means active.
        const bool active = !activeText.isEmpty() && activeText != u"0";
        item.checked = active;
        // The active base is checked but disabled, so it cannot be chosen again.
        item.enabled = !active;
        item.tag = active ? 1 : 0;
        item.picture = active ? -1 : 1;
        const QString path = engine.BaseFilePath(v->Key);
        // This has to follow the active test, because it overrides enabled and picture. An active
        // base whose file is missing keeps its check mark and tag 1, but gets picture 0 instead of
        // -1.
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            item.caption += QStringLiteral("  (File not found!)");
            item.enabled = false;
            item.picture = 0;
        }
        out.push_back(item);
    }
    if (!out.isEmpty()) {
        SynBaseMenuEntry sep;
        sep.separator = true;
        out.push_back(sep);
    }
    SynBaseMenuEntry last;
    last.name = QStringLiteral("shbaselist");
    // The choice rests on the full count: with 10 bases the second caption is used, with 11 the
    // first, since one base is then left out of the menu.
    last.caption = count > 10 ? str::lookmorebasesandcontrolit.Text() : str::lookmorebasesandcontrolit1.Text();
    out.push_back(last);
    return out;
}

// Black list and replacements ---------------------------------------------------------------------------

QStringList BlackListLines(const TValList &blackList)
{
    QStringList out;
    for (int i = 0; i < blackList.GetCount(); ++i)
        out << blackList.GetVal(i)->Key.toLower();
    return out;
}

// The lines are the complete new content, not additions: a word absent from them leaves the list.
// Without a black list nothing happens and nothing is written.
void SaveBlackListFromNewList(TSynonimizer &engine, const QStringList &lines)
{
    TValList *black = engine.BlackList();
    if (!black)
        return;
    black->Clear();
    for (const QString &line : lines) {
        // Normalising comes before the duplicate test, so two lines that differ only in what
        // normalising removes end up as one entry. Lines that normalise to nothing are dropped.
        const QString word = synbase::NormaliseBlackListWord(line);
        if (!word.isEmpty() && !black->ValExists(word))
            black->AddVal(word)->SetData(int32_t(1));
    }
    // Set even when no line was valid, so that emptying the editor also counts as a change to the
    // list.
    black->Modified = true;
    engine.SaveBlackList();
}

bool AddWordToBlackList(TSynonimizer &engine, const QString &word)
{
    TValList *black = engine.BlackList();
    // The same upper-case key serves the duplicate test and the insertion. Testing the word as
    // typed could let a second spelling of it through.
    const QString key = word.toUpper();
    if (!black || key.isEmpty() || black->ValExists(key))
        return false;
    black->AddVal(key)->SetData(int32_t(1));
    black->Modified = true;
    engine.SaveBlackList();
    return true;
}

// Works in two passes, because the column width is known only after every entry has been seen.
// With lengths 3 and 5, "cat" gets two spaces before " = ", and a five-letter word gets none.
QStringList ReplacedWordsLines(const synonymizer::ReplacedWordList &replaced)
{
    int width = 0;
    for (const synonymizer::ReplacedWord &entry : replaced)
        width = std::max(width, int(entry.length));
    QStringList out;
    out.reserve(qsizetype(replaced.size()));
    for (const synonymizer::ReplacedWord &entry : replaced) {
        QString word = entry.word;
        // The width comes from the recorded lengths, not from the strings, so a word may already
        // be as long or longer. It is then left whole, and QString is not asked for a negative
        // count.
        if (word.size() < width)
            word += QString(width - word.size(), u' ');
        out << word + QStringLiteral(" = ") + entry.corrected;
    }
    return out;
}

// Highlighting ------------------------------------------------------------------------------------------

uint32_t WindowsColourToRgb(int64_t colour)
{
    // Drops everything above the 24 colour bits, then swaps the outer bytes and leaves green in
    // place. For example, 0xFF0000 (blue in Windows order) becomes 0x0000FF.
    const uint32_t c = uint32_t(colour) & 0xFFFFFFu;
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

SynHighlightStyles SynHighlightStylesFrom(const TSettingsSnapshot &s)
{
    const QString section = QStringLiteral("Synonimizer");
    // Each look is a family of keys with one prefix: "hgl1" itself is the on switch, and
    // "hgl1foreground", "hgl1bold" and so on hold the rest.
    auto one = [&](const QString &p, int fg, int bg) {
        SynHighlightStyle st;
        st.on = s.Bool(section, p);
        st.foreground = WindowsColourToRgb(s.Whole(section, p + QStringLiteral("foreground"), fg));
        st.background = WindowsColourToRgb(s.Whole(section, p + QStringLiteral("background"), bg));
        st.bold = s.Bool(section, p + QStringLiteral("bold"));
        st.italic = s.Bool(section, p + QStringLiteral("italic"));
        st.underline = s.Bool(section, p + QStringLiteral("underline"));
        st.strikeOut = s.Bool(section, p + QStringLiteral("strikeout"));
        return st;
    };
    // The default colours are in Windows byte order too, as they go through the same conversion:
    // 16711680 is 0xFF0000 and comes out as blue, 0x0000FF. A new default must be written in that
    // order.
    return {one(QStringLiteral("hgl1"), 5329233, 16777215), one(QStringLiteral("hgl2"), 16711680, 16777215)};
}

// Returns a reference to the shared buffer, which the next call overwrites. Use the result before
// calling any method that looks up a word.
const QString &SynHighlightWords::upperKey(QStringView word) const
{
    m_key.resize(word.size());
    // Calling data() detaches the buffer if a key stored in m_words still shares it, so refilling
    // it here cannot alter a key already in the hash.
    std::copy(word.begin(), word.end(), m_key.data());
    m_key = std::move(m_key).toUpper(); // in place while the buffer is not shared
    return m_key;
}

bool SynHighlightWords::Remove(const QString &word)
{
    return m_words.remove(upperKey(word));
}

bool SynHighlightWords::Add(QStringView word)
{
    if (word.isEmpty())
        return false;
    const QString &key = upperKey(word);
    if (m_words.contains(key))
        return false;
    // The value keeps the spelling of the first addition. After Add("Word"), Add("WORD") returns
    // false and Words() still gives "Word".
    m_words.insert(key, word.toString());
    return true;
}

void SynHighlightWords::Clear()
{
    m_words.clear();
}

QStringList SynHighlightWords::Words() const
{
    QStringList keys = m_words.keys();
    // A QHash has no defined order, so the keys are sorted here to make the result the same on
    // each call.
    std::sort(keys.begin(), keys.end());
    QStringList out;
    out.reserve(keys.size());
    for (const QString &k : keys)
        out << m_words.value(k);
    return out;
}

// One pass over the text, with one look-up for each run of word characters. For "a cat" with "cat"
// listed, the result is the single span {2, 3}.
QVector<SynWordSpan> SynHighlightSpans(QStringView text, const SynHighlightWords &words)
{
    QVector<SynWordSpan> out;
    if (words.IsEmpty())
        return out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!synonymizer::IsWordChar(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // The run is taken to its end before the look-up, so a listed word is not found inside a
        // longer run. The first character is already known to match, so i moves on each time.
        while (i < n && synonymizer::IsWordChar(text[i]))
            ++i;
        if (words.Contains(text.mid(start, i - start)))
            out.push_back({start, i - start});
    }
    return out;
}

// Records the byte offset at which each QString unit starts, plus one entry for the end. For "aé€"
// the entries are 0, 1, 3, 6. They strictly increase, which the binary search in IndexOf relies
// on.
Utf8Positions::Utf8Positions(QStringView text)
{
    m_bytes.resize(text.size() + 1);
    int byte = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        m_bytes[i] = byte;
        const char16_t u = text[i].unicode();
        if (u < 0x80)
            byte += 1;
        else if (u < 0x800)
            byte += 2;
        else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A surrogate pair is two units but one four-byte sequence. At the start of a text its
            // entries are 0 and 2, and the next is 4. A lone surrogate falls through to the
            // three-byte case.
            byte += 4;
            m_bytes[++i] = byte - 2; // inside the pair: points into the sequence
        } else
            byte += 3;
    }
    // The end entry makes the text's size a valid position, and gives even an empty text one entry
    // for ByteOf to clamp to.
    m_bytes[text.size()] = byte;
}

qsizetype Utf8Positions::IndexOf(int byte) const
{
    // Finds the first entry above the byte and steps back one. With entries 0, 1, 3, 6, byte 2
    // lies inside the second character and gives position 1. A negative byte gives 0, and one past
    // the end gives the text's size.
    const auto it = std::upper_bound(m_bytes.begin(), m_bytes.end(), byte);
    return std::max<qsizetype>(0, (it - m_bytes.begin()) - 1);
}

// Window settings ---------------------------------------------------------------------------------------

namespace {
const QString kGeneral = QStringLiteral("General");

// Reverses the encoding used in Save: hex digits to bytes, bytes as UTF-8 to text. An absent key
// is read as an empty string and gives an empty history.
QString hexToText(const QString &hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    return QString::fromUtf8(bytes);
}
} // namespace

// The defaults passed here repeat the member initialisers, except for the height, where the
// caller's value replaces -1. Change both places together.
SynWindowOptions SynWindowOptions::Load(const QString &path, int defaultHeight)
{
    TMemIniFile ini(path);
    SynWindowOptions o;
    auto b = [&](const char *key, bool def) { return ini.ReadBool(kGeneral, QString::fromLatin1(key), def); };
    o.originalWordWrap = b("OriginalSourceWordWrap", false);
    o.originalSourceHeight = ini.ReadInteger(kGeneral, QStringLiteral("OriginalSourceHeight"), defaultHeight);
    o.resultWordWrap = b("ResultSourceWordWrap", false);
    o.searchBackwards = b("SearchBackwards", false);
    o.searchCaseSensitive = b("SearchCaseSensitive", false);
    o.searchFromCaret = b("SearchFromCaret", true);
    o.searchSelectionOnly = b("SearchSelectionOnly", false);
    o.searchTextAtCaret = b("SearchTextAtCaret", false);
    o.searchWholeWords = b("SearchWholeWords", false);
    o.searchRegex = b("SearchRegex", false);
    o.searchHistory = hexToText(ini.ReadString(kGeneral, QStringLiteral("SearchHistory"), QString()));
    o.replaceHistory = hexToText(ini.ReadString(kGeneral, QStringLiteral("ReplaceHistory"), QString()));
    return o;
}

bool SynWindowOptions::Save(const QString &path, QString *error) const
{
    // The folder may not exist on a first save, so it is created before the file is written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TMemIniFile ini(path);
    auto b = [&](const char *key, bool value) { ini.WriteBool(kGeneral, QString::fromLatin1(key), value); };
    b("OriginalSourceWordWrap", originalWordWrap);
    ini.WriteInteger(kGeneral, QStringLiteral("OriginalSourceHeight"), originalSourceHeight);
    b("ResultSourceWordWrap", resultWordWrap);
    b("SearchBackwards", searchBackwards);
    b("SearchCaseSensitive", searchCaseSensitive);
    b("SearchFromCaret", searchFromCaret);
    b("SearchSelectionOnly", searchSelectionOnly);
    b("SearchTextAtCaret", searchTextAtCaret);
    b("SearchWholeWords", searchWholeWords);
    b("SearchRegex", searchRegex);
    // Hex keeps line breaks and other special characters of the history out of the ini line. For
    // example, "ab" is stored as "6162".
    ini.WriteString(kGeneral, QStringLiteral("SearchHistory"), QString::fromLatin1(searchHistory.toUtf8().toHex().toUpper()));
    ini.WriteString(kGeneral, QStringLiteral("ReplaceHistory"), QString::fromLatin1(replaceHistory.toUtf8().toHex().toUpper()));
    // The writes above go to the ini object; this call brings them to disk and its result is what
    // the caller gets.
    return ini.UpdateFile(error);
}

QString SynWindowOptionsPath(const TSynonimizer &engine)
{
    // The name is appended directly, so SynFolder has to end with a separator.
    return engine.SynFolder + QStringLiteral("dtopt.ini");
}

// Keeps one editor from being squeezed away while the other has room. Heights {300, 10} become
// {260, 40}, and {10, 300} become {40, 300}. If both are below 40 there is nothing to share out,
// so they stay.
SynEditorHeights SynSplitterRule(SynEditorHeights h)
{
    if (h.source < 40 && h.result < 40)
        return h;
    if (h.source >= 30 && h.result >= 30)
        return h;
    if (h.result < 30) {
        // The first test has already returned when both heights are below 40, so source is at
        // least 40 here and cannot become negative.
        h.source -= 40;
        h.result = 40;
    } else if (h.source < 30) {
        h.source = 40;
    }
    return h;
}

QString SynStartDataInfoHtml(const TSynonimizer &engine)
{
    QString html = engine.GetAfterInitializeStatusString();
    const QString error = engine.InitError();
    // The error is escaped first and the <BR> tags are put in afterwards; the other way round the
    // tags would show as text. "\r\n" is replaced before '\n' so that a Windows line end gives one
    // break, not two.
    if (engine.InitState() != 2 && !error.isEmpty())
        html += QStringLiteral("<BR><BR>") + error.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"))
                                                 .replace(u'\n', QStringLiteral("<BR>"));
    return html;
}

QString SynStatusLinkHint(const QString &link)
{
    // This link carries more text after the colon, so it is matched by its prefix. The others must
    // match whole.
    if (link.startsWith(QStringLiteral("base:")))
        return str::getcurentbasecontrol;
    if (link == u"selectbase")
        return str::getselectdatabase;
    if (link == u"replasedwords")
        return str::getanalizedwordlist;
    if (link == u"selsynonim")
        return str::getsynintextresultsel;
    if (link == u"initself")
        return str::getinitializeprojectnow;
    if (link == u"proghelp")
        return str::gethelppageprog;
    return {};
}

} // namespace qx
