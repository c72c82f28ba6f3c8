/*
 * Analyses script source held as a string and answers with positions or lists of edits, leaving
 * the caller's text alone except in ApplyEdits. Searches take plain text hits as candidates and
 * then ask the attribute source what stands at that row and column, so the attributes must
 * describe exactly the text passed in. Two position bases meet here: the Pos functions take and
 * return 1-based positions with 0 for "not found", while edits, brackets and blocks use 0-based
 * indexes. AddToUsesList and ChecheUnitName return edits meant to go through ApplyEdits in list
 * order.
 */
#include "script/editortext/RedactorText.h"
#include "foundation/text/ScalckParser.h"
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace qx {

using script_utils_unit::IsCommentZoneX;
using script_utils_unit::PosIsKeyWord;
using script_utils_unit::PosText;
using script_utils_unit::TPascalStyleHighlighter;

// Each position counts in the text as the earlier edits left it, so the edits can't be reordered
// or applied from the end backwards.
void ApplyEdits(QString &text, const QVector<TTextEdit> &edits)
{
    for (const TTextEdit &e : edits) text.replace(e.pos, e.remove, e.insert);
}

const char *PascalScriptKeywords()
{
    // Every piece but the last ends with a blank because adjacent literals are joined directly;
    // without it "except" and "exit" would become one word. IsPascalScriptKeyword splits at single
    // blanks.
    return "and array as asm begin case class const constructor destructor div do downto else end except "
           "exit export external finally for forward function goto if implementation in inherited interface "
           "is label mod nil not object of or out override private procedure program property protected "
           "public published raise record repeat resourcestring set shl shr string then to try type unit "
           "until uses var virtual while with xor";
}

bool IsPascalScriptKeyword(const QString &word)
{
    // Built on the first call and kept, since the highlighter loop asks once for each word.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const QString &w : QString::fromLatin1(PascalScriptKeywords()).split(QLatin1Char(' '))) s.insert(w);
        return s;
    }();
    return words.contains(word.toLower());
}

// ---- plain attributes ----------------------------------------------------------------------------------

TPlainPascalAttributes::TPlainPascalAttributes(const QString &text) : m_text(text), m_styles(int(text.size()), 0)
{
    using S = TPascalStyleHighlighter;
    // Holds the 0-based index at which each row starts: "a", newline, "b" gives 0 and 2. Even an
    // empty text has one row.
    m_lineStarts.push_back(0);
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n')) m_lineStarts.push_back(i + 1);
    const int n = int(text.size());
    auto fill = [&](int from, int to, int style) {
        for (int k = from; k < to && k < n; ++k) m_styles[k] = style;
    };
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('{')) {
            int end = text.indexOf(QLatin1Char('}'), i + 1);
            // An unclosed comment runs to the end of the text; a closed one includes its brace.
            end = end < 0 ? n : end + 1;
            fill(i, end, i + 1 < n && text[i + 1] == QLatin1Char('$') ? S::PreProcessor : S::Comment);
            i = end;
        } else if (c == QLatin1Char('(') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            int end = text.indexOf(QStringLiteral("*)"), i + 2);
            end = end < 0 ? n : end + 2;
            fill(i, end, S::CommentParenthesis);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('/')) {
            // The newline stays outside the comment and is styled as a blank by the next pass.
            int end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
            fill(i, end, S::CommentLine);
            i = end;
        } else if (c == QLatin1Char('\'')) {
            // A string without a closing quote stops at the line end, so it can't swallow the
            // following rows. A doubled quote, as in 'it''s', is read as two adjoining strings,
            // which gives the same style throughout.
            int end = i + 1;
            while (end < n && text[end] != QLatin1Char('\'') && text[end] != QLatin1Char('\n')) ++end;
            end = end < n && text[end] == QLatin1Char('\'') ? end + 1 : end;
            fill(i, end, S::SingleQuotedString);
            i = end;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int end = i;
            while (end < n && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_'))) ++end;
            // The keyword test sees the whole word, so "ending" is an identifier although it
            // begins with "end".
            fill(i, end, IsPascalScriptKeyword(text.mid(i, end - i)) ? S::Keyword : S::Identifier);
            i = end;
        } else if (c.isDigit()) {
            int end = i;
            while (end < n && text[end].isDigit()) ++end;
            fill(i, end, S::Number);
            i = end;
        } else {
            // Single characters end up here, and ++i keeps the loop moving. "1.5" therefore
            // becomes number, operator, number.
            m_styles[i] = c.isSpace() ? S::Default : S::Operator;
            ++i;
        }
    }
}

bool TPlainPascalAttributes::GetHighlighterAttriAtRowCol(int column, int row, int &attribute) const
{
    if (row < 1 || row > m_lineStarts.size() || column < 1) return false;
    // Row and column are 1-based: in "a", newline, "b", row 2 and column 1 give 2 + 1 - 1 = 2, the
    // index of "b".
    const int index = m_lineStarts[row - 1] + column - 1;
    if (index >= m_text.size()) return false;
    attribute = m_styles[index];
    return true;
}

namespace redactor_text {

// Takes a 0-based index and gives 1-based results. In "ab", newline, "cd", index 4 is column 2 of
// row 2, and index 5, the end of the text, is column 3. Index 6 lies past the text and gives
// column 1 of row 3.
void CharIndexToRowCol(const QString &text, int index, int &column, int &row)
{
    int start = 0;
    row = 1;
    while (true) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        const int next = end < 0 ? int(text.size()) + 1 : end + 1;   // the last line ends past the text
        if (next > index) {
            column = index - start + 1;
            return;
        }
        if (end < 0) break;
        start = next;
        ++row;
    }
    column = 1;
    row += 1;
}

// With a 1-based column the result is a 1-based string position: column 2 of row 2 in "ab",
// newline, "cd" gives 3 + 2 = 5, the "d". CharIndexToRowCol counts from 0, so subtract one before
// passing the result there. A row past the last uses the last line's start.
int RowColToCharIndex(const QString &text, int column, int row)
{
    int start = 0;
    for (int line = 1; line < row; ++line) {
        const int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) break;
        start = end + 1;
    }
    return start + column;
}

QString GetFileName(const QString &name, bool strip)
{
    // Without any separator both searches give -1, and the + 1 then keeps the whole name.
    QString base = name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (strip) {
        // Only the last extension goes: "Main.form.pas" becomes "Main.form", and ".pas" becomes
        // empty, which callers have to expect.
        const int dot = base.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) base.truncate(dot);
    }
    return base;
}

namespace {

// Line starts of a text, built once for a whole search.
class TextLines {
public:
    explicit TextLines(const QString &text) : m_text(text)
    {
        m_starts.push_back(0);
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char('\n')) m_starts.push_back(i + 1);
    }
    // A 1-based string position as column and row; false outside the text.
    bool rowCol(int index, int &column, int &row) const
    {
        if (index < 1 || index > m_text.size()) return false;
        // upper_bound finds the first row starting after the character, and the step back gives
        // the row holding it. For starts 0 and 3, index 5 lands on start 3: row 2, column 5 - 3 =
        // 2.
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), index - 1) - 1;
        row = int(it - m_starts.begin()) + 1;
        column = index - *it;
        return true;
    }
    const QString &text() const { return m_text; }
private:
    // A reference, not a copy: the text must outlive this object.
    const QString &m_text;
    QVector<int> m_starts;
};

bool InComment(const TextLines &lines, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl, bool keywordsToo, int index)
{
    int column = 0, row = 0;
    // A position outside the text counts as not being in a comment.
    return lines.rowCol(index, column, row) && IsCommentZoneX(attrs, column, row, hl, keywordsToo);
}

bool OnKeyWord(const TextLines &lines, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl, int index)
{
    int column = 0, row = 0;
    return lines.rowCol(index, column, row) && PosIsKeyWord(attrs, column, row, hl);
}

} // namespace

bool PosInComment(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                  bool keywordsToo, int index)
{
    return InComment(TextLines(text), attrs, hl, keywordsToo, index);
}

bool PosInKeyWord(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl, int index)
{
    return OnKeyWord(TextLines(text), attrs, hl, index);
}

int PosKeyOfCommentX(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                     int from, const QString &word)
{
    // Built once for all hits; PosInKeyWord in this loop would scan the whole text again for each
    // one.
    const TextLines lines(text);
    for (int p = PosText(word, text, qMax(1, from)); p > 0; p = PosText(word, text, p + 1))
        if (OnKeyWord(lines, attrs, hl, p)) return p;
    return 0;
}

int PosOfCommentX(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                  bool keywordsToo, int from, const QString &find)
{
    const TextLines lines(text);
    // Going on from p + 1 rather than past the hit also finds overlapping matches.
    for (int p = PosText(find, text, qMax(1, from)); p > 0; p = PosText(find, text, p + 1))
        if (!InComment(lines, attrs, hl, keywordsToo, p)) return p;
    return 0;
}

namespace {

// Raw tokens from a 0-based position; comments and blanks are skipped by `significant`.
class Tokens {
public:
    Tokens(const QString &text, int start0) : m_parser(text) { m_parser.Init(start0); }
    // Position is 1-based, so Position + Length - 1 is the 0-based index just behind the token:
    // position 5 with length 3 gives 7. The minimum of 1 keeps an empty token from stalling the
    // walk.
    void advance()
    {
        m_parser.setTokenpos(m_parser.Position() + qMax(1, m_parser.Length()) - 1);
        m_parser.Next();
    }
    void skip(bool blanksToo)
    {
        while (m_parser.Kind() == tkComment || (blanksToo && m_parser.Kind() == tkBlanks)) advance();
    }
    TScalckParser &p() { return m_parser; }
    int pos0() const { return m_parser.Position() - 1; }
    int end0() const { return m_parser.Position() - 1 + m_parser.Length(); }
private:
    TScalckParser m_parser;
};

int ColumnOf(const QString &text, int pos0)
{
    // The search starts one character before pos0, so a newline at pos0 itself still belongs to
    // the line being measured.
    const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'), pos0 - 1)) + 1;
    return pos0 - lineStart + 1;
}

} // namespace

QVector<TTextEdit> AddToUsesList(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                                 const QStringList &files, int rightEdge)
{
    QVector<TTextEdit> edits;
    if (files.isEmpty() || !hl) return edits;
    QStringList names;
    for (const QString &f : files) {
        const QString name = GetFileName(f, true).trimmed();
        if (!name.isEmpty()) names << name;
    }
    // work follows the edits so that columns and the final length can be measured, while text
    // stays as it was because attrs describes only that state.
    QString work = text;
    auto edit = [&](int pos, int remove, const QString &insert) {
        work.replace(pos, remove, insert);
        edits.push_back({pos, remove, insert});
    };
    const int usesPos = PosKeyOfCommentX(text, attrs, hl, 1, QStringLiteral("uses"));
    if (usesPos == 0) {
        // no clause yet: a new one after the unit header (or at the top)
        int at = 0;
        const int unitPos = PosKeyOfCommentX(text, attrs, hl, 1, QStringLiteral("unit"));
        if (unitPos > 0) {
            const int semi = PosOfCommentX(text, attrs, hl, false, unitPos, QStringLiteral(";"));
            if (semi > 0) {
                // semi is 1-based, so used as a 0-based index it already points behind the
                // semicolon.
                at = semi;   // just after the ";"
                if (at < text.size() && text[at] == QLatin1Char('\n')) ++at;
            }
        }
        QStringList unique;
        QSet<QString> seen;
        for (const QString &n : names)
            if (!seen.contains(n.toUpper())) { seen.insert(n.toUpper()); unique << n; }
        if (unique.isEmpty()) return edits;
        QString clause = QStringLiteral("uses ") + unique.join(QStringLiteral(", ")) + QStringLiteral(";\n");
        // Needed when something follows the semicolon on the same line, as in "unit A; interface";
        // otherwise the clause would be glued to the header.
        if (at > 0 && text[at - 1] != QLatin1Char('\n')) clause.prepend(QLatin1Char('\n'));
        edit(at, 0, clause);
        return edits;
    }
    // the names already listed and the end of the clause
    QSet<QString> listed;
    // Turns the 1-based position into a 0-based one and steps over the four letters of "uses".
    Tokens t(text, usesPos - 1 + 4);
    int insertAt = usesPos - 1 + 4;
    bool afterComma = true;   // nothing listed behaves like a clause ending with a comma
    bool closed = false;
    for (t.skip(true); t.p().Kind() != tkEnd; t.advance(), t.skip(true)) {
        if (t.p().TokenText() == QLatin1String(";")) { closed = true; break; }
        if (t.p().Kind() == tkWord) listed.insert(t.p().TokenText().toUpper());
        afterComma = t.p().Kind() == tkComma;
        // insertAt trails the last token that isn't a blank or comment, so new names go directly
        // behind it: adding C to "uses A, B;" gives "uses A, B, C;".
        insertAt = t.end0();
    }
    bool wrapped = false;
    for (const QString &n : names) {
        if (listed.contains(n.toUpper())) continue;
        // Recording the name also drops repeats within files itself.
        listed.insert(n.toUpper());
        const QString piece = (afterComma ? QStringLiteral(" ") : QStringLiteral(", ")) + n;
        edit(insertAt, 0, piece);
        insertAt += int(piece.size());
        afterComma = false;
        wrapped = false;
        // The break comes after the name that reaches the edge. With rightEdge 10, adding Beta and
        // C to "uses A;" gives "uses A, Beta," and then " C;" on the next line, because the column
        // after Beta is 13.
        if (rightEdge > 0 && ColumnOf(work, insertAt) >= rightEdge) {
            edit(insertAt, 0, QStringLiteral(",\n"));
            insertAt += 2;
            afterComma = true;
            wrapped = true;
        }
    }
    // wrapped is still true only if the last name added caused a break; its comma and newline have
    // no name to follow them and are taken back.
    if (wrapped) {
        edit(insertAt - 2, 2, QString());
        insertAt -= 2;
    }
    // The end is measured in work, since the earlier insertions have moved it. An unclosed clause
    // that gained no name is left untouched.
    if (!closed && !edits.isEmpty()) edit(int(work.size()), 0, QStringLiteral(";"));
    return edits;
}

QVector<TTextEdit> ChecheUnitName(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                                  const QString &fileName)
{
    QVector<TTextEdit> edits;
    const QString name = GetFileName(fileName, true);
    if (name.isEmpty() || !hl) return edits;
    const int unitPos = PosKeyOfCommentX(text, attrs, hl, 1, QStringLiteral("unit"));
    Tokens t(text, unitPos > 0 ? unitPos - 1 + 4 : 0);
    // Blanks are skipped only on the way to an existing unit name. Without a unit keyword just the
    // leading comments are passed, so a new header goes below them.
    t.skip(unitPos > 0);
    if (unitPos > 0 && t.p().Kind() != tkEnd) {
        // A name differing only in case is accepted and yields no edit.
        if (t.p().TokenText().compare(name, Qt::CaseInsensitive) != 0)
            edits.push_back({t.pos0(), int(t.p().Length()), name});
        return edits;
    }
    const int at = t.p().Kind() == tkEnd ? int(text.size()) : t.pos0();
    QString header = QStringLiteral("unit ") + name + QStringLiteral(";\n\n");
    if (at > 0 && text[at - 1] != QLatin1Char('\n')) header.prepend(QLatin1Char('\n'));
    edits.push_back({at, 0, header});
    return edits;
}

TPositionData GetCurentPosition(const QString &lineText, int column, int line)
{
    TPositionData d;
    d.Column = column;
    d.Line = line;
    d.LineText = lineText;
    // The caret stands before column, so its left neighbour is at column - 2 counted from 0. In
    // "foo.bar" with column 6 that is index 4, "b", and Word becomes "bar".
    if (column > 1 && column <= lineText.size() + 1) d.Left = lineText[column - 2];
    auto isIdent = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
    };
    // The clamp keeps the backward walk inside the line when the caret stands beyond its end.
    int from = qMin(column - 1, int(lineText.size()));
    while (from > 0 && isIdent(lineText[from - 1])) --from;
    int to = qMax(0, column - 1);
    while (to < lineText.size() && isIdent(lineText[to])) ++to;
    if (to > from) d.Word = lineText.mid(from, to - from);
    return d;
}

int MatchBracket(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl, int index)
{
    if (index < 0 || index >= text.size()) return -1;
    const QChar c = text[index];
    QChar open, close;
    int step = 1;
    if (c == QLatin1Char('(') || c == QLatin1Char(')')) { open = QLatin1Char('('); close = QLatin1Char(')'); }
    else if (c == QLatin1Char('[') || c == QLatin1Char(']')) { open = QLatin1Char('['); close = QLatin1Char(']'); }
    else return -1;
    // From a closing bracket the walk goes backwards, and everything else stays the same.
    if (c == close) step = -1;
    const TextLines lines(text);
    if (InComment(lines, attrs, hl, false, index + 1)) return -1;
    int depth = 0;
    for (int i = index; i >= 0 && i < text.size(); i += step) {
        const QChar k = text[i];
        if (k != open && k != close) continue;
        // Brackets in comment zones don't count. The start was tested above, hence the exception,
        // and InComment wants a 1-based position.
        if (i != index && InComment(lines, attrs, hl, false, i + 1)) continue;
        // The starting bracket raises depth to 1. In "(a(b))" from index 0, depth goes 1, 2, 1, 0
        // and the result is 5. Brackets of the other kind are ignored.
        depth += (k == c) ? 1 : -1;
        if (depth == 0) return i;
    }
    return -1;
}

namespace {
bool IsWordChar(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }

bool IsOpener(const QString &w)
{
    static const QStringList openers = {QStringLiteral("TRY"), QStringLiteral("CLASS"), QStringLiteral("BEGIN"),
                                        QStringLiteral("RECORD"), QStringLiteral("ASM"), QStringLiteral("CASE")};
    return openers.contains(w.toUpper());
}
} // namespace

// Looks forward for the END that closes the caret's block, then back from it for the opener. Both
// results are 0-based word starts, or both -1 when either is missing.
bool FindCurrentBlock(const QString &text, const TScriptAttributeSource *attrs, const TScriptHighlighter *hl,
                      int caret, int &endPos, int &openerPos)
{
    endPos = openerPos = -1;
    const int n = int(text.size());
    const TextLines lines(text);
    // A caret touching the start or middle of a word begins behind it, so on "begin" the block
    // found is the one that word opens.
    int i = qBound(0, caret, n);
    while (i < n && IsWordChar(text[i])) ++i;   // from the end of the word under the caret
    // the END closing the caret's block
    int depth = 0;
    while (i < n) {
        if (!IsWordChar(text[i])) { ++i; continue; }
        int j = i;
        while (j < n && IsWordChar(text[j])) ++j;
        const QString w = text.mid(i, j - i);
        // The attribute check leaves out words that only look like block keywords, such as text
        // inside strings or comments.
        if (OnKeyWord(lines, attrs, hl, i + 1)) {
            if (IsOpener(w)) ++depth;
            else if (w.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
                // An inner opener raised depth, so its END only lowers it again: from behind the
                // first "begin" in "begin try x end; end", the second "end" is the result.
                if (depth == 0) { endPos = i; break; }
                --depth;
            }
        }
        i = j;
    }
    if (endPos < 0) return false;
    // its opener, walking back
    depth = 0;
    // Walking back, the roles swap: an END raises depth and an opener lowers it.
    int k = endPos - 1;
    while (k >= 0) {
        if (!IsWordChar(text[k])) { --k; continue; }
        int s = k;
        while (s > 0 && IsWordChar(text[s - 1])) --s;
        const QString w = text.mid(s, k - s + 1);
        if (OnKeyWord(lines, attrs, hl, s + 1)) {
            if (w.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) ++depth;
            else if (IsOpener(w) && w.compare(QLatin1String("asm"), Qt::CaseInsensitive) != 0) {
                if (depth == 0) { openerPos = s; return true; }
                --depth;
            }
        }
        k = s - 1;
    }
    // Clears the END already found, so a failed search doesn't leave a half-filled result.
    endPos = -1;
    return false;
}

// Carriage returns count as trailing blanks, so CR LF line ends become plain LF. Lines of blanks
// become empty but remain, which keeps row numbers unchanged.
QString TrimTrailingBlanks(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines) {
        int e = int(l.size());
        while (e > 0 && (l[e - 1] == QLatin1Char(' ') || l[e - 1] == QLatin1Char('\t') || l[e - 1] == QLatin1Char('\r'))) --e;
        l.truncate(e);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace redactor_text
} // namespace qx
