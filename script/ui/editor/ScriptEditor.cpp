/*
 * Builds the Scintilla editors of the script window and gives the rest of the program one way to
 * address their text. Scintilla counts positions in UTF-8 bytes while the text operations count
 * UTF-16 units, so offsets pass through EditorPosFromChar and EditorCharFromPos at the border.
 * Gutter marks are the lasting state: RefreshLineColours derives the line backgrounds and the text
 * colour from them and has to be called after marks change. TEditorAttributes lends the lexer's
 * styles to the text operations, which need them to tell comments and strings from code.
 */
#include "ScriptEditor.h"
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

namespace qx {

// Red sits in the lowest byte, the reverse of the usual RRGGBB order. For example 8807503 is
// 0x86644F, which gives red 79, green 100 and blue 134.
QColor BgrColor(unsigned value) { return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff)); }

namespace {

using S = script_utils_unit::TPascalStyleHighlighter;

// Replaces the reserved words of the stock Pascal lexer. The words are handed over as set 1;
// returning null for the other numbers leaves those sets empty.
class ScriptLexer : public QsciLexerPascal {
public:
    using QsciLexerPascal::QsciLexerPascal;
    const char *keywords(int set) const override { return set == 1 ? PascalScriptKeywords() : nullptr; }
};

// Gives the drawing callback a transparent 14 by 14 canvas, so the glyphs below share one size and
// use coordinates from 0 to 13.
QPixmap Glyph(const std::function<void(QPainter &)> &draw)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

QPixmap BookmarkGlyph(int n)
{
    return Glyph([n](QPainter &p) {
        p.setBrush(QColor(255, 255, 200));
        p.setPen(Qt::darkGray);
        p.drawRect(1, 1, 12, 12);
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(1, 1, 12, 12), Qt::AlignCenter, QString::number(n));
    });
}

// Centres the dot by integer division: size 6 starts at (14 - 6) / 2 = 4, and size 11 starts at 3
// / 2 = 1.
QPixmap DotGlyph(const QColor &fill, int size)
{
    return Glyph([&](QPainter &p) {
        p.setBrush(fill);
        p.setPen(fill.darker());
        const int o = (14 - size) / 2;
        p.drawEllipse(o, o, size, size);
    });
}

QPixmap ArrowGlyph()
{
    return Glyph([](QPainter &p) {
        p.setBrush(BgrColor(8807503));
        p.setPen(Qt::black);
        const QPointF tri[3] = {{2, 2}, {12, 7}, {2, 12}};
        p.drawPolygon(tri, 3);
    });
}

} // namespace

// The parent owns the returned editor, and the editor owns its lexer. The lexer is coloured before
// setLexer, and the markers and indicators defined here are the numbers that the rest of the
// window sets and clears, so a new mark needs its definition here as well.
QsciScintilla *CreateScriptEditor(QWidget *parent)
{
    auto *e = new QsciScintilla(parent);
    // With UTF-8 on, one Cyrillic letter takes two editor positions but one QString unit, which is
    // why the conversion helpers below exist.
    e->setUtf8(true);
    // keeps UTF-16 offsets per line, so conversions to QString positions need no scan of the text
    e->SendScintilla(QsciScintilla::SCI_ALLOCATELINECHARACTERINDEX, QsciScintilla::SC_LINECHARACTERINDEX_UTF16);
    e->setEolMode(QsciScintilla::EolUnix);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    auto *lexer = new ScriptLexer(e);
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    for (int s : {S::Comment, S::CommentParenthesis, S::CommentLine}) lexer->setColor(Qt::gray, s);
    lexer->setColor(Qt::blue, S::Keyword);
    lexer->setColor(BgrColor(9502720), S::Number);
    lexer->setColor(BgrColor(9502720), S::HexNumber);
    lexer->setColor(BgrColor(13465392), S::SingleQuotedString);
    lexer->setColor(BgrColor(13465392), S::Character);
    lexer->setColor(BgrColor(2463286), S::PreProcessor);
    lexer->setColor(BgrColor(2463286), S::PreProcessorParenthesis);
    e->setLexer(lexer);
    e->setFont(font);
    // margin 0: line numbers; margin 1: marks
    e->setMarginType(0, QsciScintilla::NumberMargin);
    e->setMarginWidth(0, 50);
    e->setMarginLineNumbers(0, true);
    e->setMarginType(1, QsciScintilla::SymbolMargin);
    e->setMarginWidth(1, 18);
    e->setMarginSensitivity(1, true);
    // Bits 0 to 15 let the bookmarks and the debugger's glyphs (0 to 14) into the margin. The
    // background markers 20 to 23 fall outside the mask, so Scintilla colours the whole line for
    // them instead.
    e->setMarginMarkerMask(1, 0xffff);   // glyphs only; backgrounds are not drawn in the margin
    for (int n = 0; n < 10; ++n) e->markerDefine(BookmarkGlyph(n), n);
    e->markerDefine(DotGlyph(QColor(0, 160, 0), 6), kMarkCodeLine);
    e->markerDefine(ArrowGlyph(), kMarkExecLine);
    e->markerDefine(DotGlyph(Qt::red, 11), kMarkBreakpoint);
    e->markerDefine(DotGlyph(QColor(192, 192, 192), 11), kMarkDeadBreakpoint);
    const struct { int marker; QColor back; } backs[] = {
        {kBackExecLine, BgrColor(8807503)}, {kBackBreakpoint, Qt::red},
        {kBackDeadBreakpoint, QColor(192, 192, 192)}, {kBackErrorLine, Qt::red}};
    for (const auto &b : backs) {
        e->markerDefine(QsciScintilla::Background, b.marker);
        e->setMarkerBackgroundColor(b.back, b.marker);
    }
    // This indicator recolours the text itself instead of drawing around it, which keeps the text
    // readable on a coloured line without touching the lexer's styles.
    e->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kIndTextFore, QsciScintilla::INDIC_TEXTFORE);
    e->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kIndTextFore, QColor(Qt::white));
    e->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kIndBracket, QsciScintilla::INDIC_BOX);
    e->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kIndBracketBad, QsciScintilla::INDIC_BOX);
    e->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kIndBracketBad, QColor(Qt::red));
    e->SendScintilla(QsciScintilla::SCI_INDICSETSTYLE, kIndBlock, QsciScintilla::INDIC_STRAIGHTBOX);
    e->setAutoIndent(true);
    e->setIndentationsUseTabs(false);
    e->setTabWidth(2);
    e->setTabIndents(true);
    e->setBackspaceUnindents(true);
    e->setEdgeColumn(80);
    // keys the window's commands own
    const QKeyCombination windowKeys[] = {Qt::CTRL | Qt::Key_N, Qt::CTRL | Qt::Key_O, Qt::CTRL | Qt::Key_S,
                              Qt::CTRL | Qt::SHIFT | Qt::Key_S, Qt::CTRL | Qt::Key_Q, Qt::CTRL | Qt::Key_U,
                              Qt::CTRL | Qt::Key_F, Qt::CTRL | Qt::Key_R, Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_B,
                              Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_F9, Qt::CTRL | Qt::Key_F2, Qt::Key_F1,
                              Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9,
                              Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::SHIFT | Qt::Key_L,
                              Qt::CTRL | Qt::SHIFT | Qt::Key_U};
    // A key still bound in the editor's own command set would be handled there and not reach the
    // window's action. One key may be bound to several commands, as main or alternate key, so the
    // inner loop asks again until boundTo finds none; clearing the binding is what lets it end.
    QsciCommandSet *cmds = e->standardCommands();
    for (const QKeyCombination combination : windowKeys)
        for (const int key = combination.toCombined(); QsciCommand *c = cmds->boundTo(key);) {
            if (c->key() == key) c->setKey(0);
            if (c->alternateKey() == key) c->setAlternateKey(0);
        }
    // Ctrl+Shift+Z stays the editor's redo key through the window's Redo command
    return e;
}

// Clamps at both ends: zero or less gives 0, and an index at or past the end gives the text's byte
// length. The upper check is needed because SCI_POSITIONRELATIVECODEUNITS answers 0 when it runs
// out of the document. With a text of six Cyrillic letters, index 2 gives position 4 and index 9
// gives 12.
int EditorPosFromChar(QsciScintilla *editor, int charIndex)
{
    if (charIndex <= 0) return 0;
    const int length = int(editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    const int units = int(editor->SendScintilla(QsciScintilla::SCI_COUNTCODEUNITS, 0, long(length)));
    if (charIndex >= units) return length;
    return int(editor->SendScintilla(QsciScintilla::SCI_POSITIONRELATIVECODEUNITS, 0UL, long(charIndex)));
}

// Counts the UTF-16 units between the start and the position, so byte position 4 after two
// Cyrillic letters gives 2.
int EditorCharFromPos(QsciScintilla *editor, int pos)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_COUNTCODEUNITS, 0, long(pos)));
}

int EditorCaretChar(QsciScintilla *editor)
{
    return EditorCharFromPos(editor, int(editor->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS)));
}

void EditorSetCaretChar(QsciScintilla *editor, int charIndex)
{
    editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, EditorPosFromChar(editor, charIndex));
}

// Each offset is resolved in the text as the earlier edits left it. A list whose offsets refer to
// the original text therefore has to run from the end of the text to its start: an insertion at 40
// does not move offset 10, but the other way round it would.
void ApplyEditsToEditor(QsciScintilla *editor, const QVector<TTextEdit> &edits)
{
    if (edits.isEmpty()) return;
    editor->beginUndoAction();
    for (const TTextEdit &ed : edits) {
        const int from = EditorPosFromChar(editor, ed.pos);
        const int to = EditorPosFromChar(editor, ed.pos + ed.remove);
        editor->SendScintilla(QsciScintilla::SCI_SETTARGETSTART, from);
        editor->SendScintilla(QsciScintilla::SCI_SETTARGETEND, to);
        // The length goes along in bytes, not characters, because SCI_REPLACETARGET takes the size
        // of the UTF-8 data.
        const QByteArray bytes = ed.insert.toUtf8();
        editor->SendScintilla(QsciScintilla::SCI_REPLACETARGET, long(bytes.size()), bytes.constData());
    }
    editor->endUndoAction();
}

// Takes a line counted from 0 and treats a negative one as unmarked, so callers may pass row - 1
// unchecked. The mask has one bit a marker: marker 12 is tested with 4096.
bool LineHasMarker(QsciScintilla *editor, int line0, int marker)
{
    return line0 >= 0 && (editor->markersAtLine(line0) & (1u << marker)) != 0;
}

// Wipes the four background markers and the text indicator, then rebuilds them line by line from
// the gutter marks. An errorLine0 of -1 matches no line. A line gets one colour at most, in the
// order error, execution, live breakpoint, dead breakpoint.
void RefreshLineColours(QsciScintilla *editor, int errorLine0, const QColor &errorFore, const QColor &errorBack)
{
    for (int m : {kBackExecLine, kBackBreakpoint, kBackDeadBreakpoint, kBackErrorLine}) editor->markerDeleteAll(m);
    const int length = int(editor->SendScintilla(QsciScintilla::SCI_GETLENGTH));
    // Clearing and filling act on the current indicator, and PaintEditorLines selects others, so
    // it has to be chosen again here.
    editor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kIndTextFore);
    editor->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0, long(length));
    auto paintLine = [&](int line, int back) {
        editor->markerAdd(line, back);
        const int from = int(editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
        const int to = int(editor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line));
        editor->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, kIndTextFore);
        editor->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, from, long(to - from));
    };
    const int lines = editor->lines();
    for (int line = 0; line < lines; ++line) {
        if (line == errorLine0) {
            editor->setMarkerBackgroundColor(errorBack, kBackErrorLine);
            editor->SendScintilla(QsciScintilla::SCI_INDICSETFORE, kIndTextFore, errorFore);
            paintLine(line, kBackErrorLine);
            // Skips the gutter marks of this line, so the error colour also wins over the
            // execution line.
            continue;
        }
        // the execution line wins over breakpoints
        if (LineHasMarker(editor, line, kMarkExecLine)) paintLine(line, kBackExecLine);
        else if (LineHasMarker(editor, line, kMarkBreakpoint)) paintLine(line, kBackBreakpoint);
        else if (LineHasMarker(editor, line, kMarkDeadBreakpoint)) paintLine(line, kBackDeadBreakpoint);
    }
}

// Styles the whole document at once. Scintilla otherwise styles text as it comes into view, and
// the style bytes of lines not yet shown would be read before the lexer had set them.
TEditorAttributes::TEditorAttributes(QsciScintilla *editor) : m_editor(editor)
{
    m_editor->SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1L);
}

// Returns false and leaves attribute alone when no character stands at the place: a row or column
// out of range, an empty line, or the line end. In a line of six characters column 6 has a style,
// while column 7 gives pos equal to lineEnd and is refused.
bool TEditorAttributes::GetHighlighterAttriAtRowCol(int column, int row, int &attribute) const
{
    if (row < 1 || row > m_editor->lines() || column < 1) return false;
    const int lineStart = int(m_editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, row - 1));
    const int pos = column == 1 ? lineStart
                                : int(m_editor->SendScintilla(QsciScintilla::SCI_POSITIONRELATIVECODEUNITS, ulong(lineStart), long(column - 1)));
    const int lineEnd = int(m_editor->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, row - 1));
    // A pos of 0 is a real answer for column 1 of the first row; for a later column it means that
    // the step ran past the end of the document.
    if ((pos == 0 && column > 1) || pos >= lineEnd) return false;
    attribute = int(m_editor->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos));
    return true;
}

} // namespace qx
