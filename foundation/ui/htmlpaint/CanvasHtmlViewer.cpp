/*
 * Draws text with a small set of HTML tags (FONT, B, I, U, BR) on a canvas, run by run. PaintHTML
 * cleans the text with PrepereText, then asks GetNextElementText for one element after another: a
 * stretch of text in one font, a line break or the end. Tags take effect inside that reading: an
 * opening tag saves the canvas font in m_tags and sets the new one, a closing tag puts the saved
 * one back. Measuring and drawing use the canvas font as it stands, so a run must be drawn before
 * the next element is read.
 */
#include "CanvasHtmlViewer.h"

#include "foundation/core/DelphiNumbers.h"

#include <QPainter>
#include <algorithm>

namespace {

// A malformed COLOR value: ends the drawing of the rest of the text.
struct EBadColor {};

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Attribute names: letters, "-", "_" and the Cyrillic letters А-я.
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiLetter(c) || u == '-' || u == '_' || (u >= 0x0410 && u <= 0x044F);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Puts the canvas font back when drawing ends, however it ends.
class TFontRestorer {
public:
    explicit TFontRestorer(THtmlCanvas *canvas) : m_item(canvas) { m_item.RememberFont(); }
    ~TFontRestorer() { m_item.AssignFont(); }

private:
    TCanvasHtmlFontItem m_item;
};

} // namespace

int TCanvasHhtmViewer::PaintHTML(QPainter *painter, const QString &text)
{
    if (!painter)
        return 0;
    // The painter gets back exactly the font and pen it had, whatever the canvas font item can express.
    const QFont font = painter->font();
    const QPen pen = painter->pen();
    TPainterHtmlCanvas canvas(painter);
    const int bottom = PaintHTML(&canvas, text);
    painter->setFont(font);
    painter->setPen(pen);
    return bottom;
}

// Lays the runs out from Left and Top, those of one line sharing the same top y. Returns the
// bottom of the last line, or 0 when there is no canvas or no text.
int TCanvasHhtmViewer::PaintHTML(THtmlCanvas *canvas, const QString &text)
{
    // Cleared before the checks, so a null canvas or an empty text leaves no runs of an earlier
    // painting.
    m_runs.clear();
    if (!canvas)
        return 0;
    m_canvas = canvas;
    if (!PrepereText(text))
        return 0;

    // Tags the text leaves open change the canvas font for this painting only.
    TFontRestorer restore(canvas);
    int x = Left;
    int y = Top;
    const int available = Right - kRightMargin - Left;
    // Without a positive Right, or with no room between the margins, the text is neither wrapped
    // nor cut.
    const bool limited = Right > 0 && available > 0;
    int used = 0;
    int tallest = 0;
    int line = 0;
    bool skipping = false;

    for (;;) {
        const TElement e = GetNextElementText();
        if (e.Kind == TElementKind::End)
            break;
        if (e.Kind == TElementKind::LineBreak) {
            x = Left;
            // A line without text has a `tallest` of 0, so a second BR in a row moves down by
            // kLineSpacing alone.
            y += kLineSpacing + tallest;
            used = 0;
            tallest = 0;
            skipping = false;
            ++line;
            continue;
        }
        // After a cut the rest is dropped up to the next line break, but its elements are still
        // read, so that their tags leave the right font for the line that follows.
        if (skipping)
            continue;
        QString shown = e.Text;
        int width = e.Size.width();
        bool cut = false;
        // Wrapping: the words that fit stay on the line, the rest goes on to the next one; a word wider than
        // a whole line is cut as below.
        while (limited && Wrap && used + width > available) {
            const qsizetype at = WrapPoint(shown, available - used);
            // Each pass shortens the text or starts an empty line, so the loop ends. A word that
            // does not fit after other text moves down whole; one that does not fit an empty line
            // leaves the loop here.
            if (at <= 0 && used == 0)
                break;
            if (at > 0) {
                const QString head = shown.left(at);
                const int headWidth = canvas->TextExtent(head).width();
                DoTextOut(x, y, head);
                m_runs.append({head, QRect(x, y, headWidth, e.Size.height()), canvas->Font(), line, false});
                tallest = std::max(tallest, e.Size.height());
                shown = shown.mid(at);
            }
            // The split falls before a space, which would otherwise indent the new line.
            while (shown.startsWith(QLatin1Char(' ')))
                shown.remove(0, 1);
            x = Left;
            y += kLineSpacing + tallest;
            used = 0;
            tallest = 0;
            ++line;
            width = canvas->TextExtent(shown).width();
        }
        // A run that ended in a space can have nothing left once its last word was drawn above.
        if (shown.isEmpty())
            continue;
        if (limited) {
            const int dots = canvas->TextExtent(QStringLiteral("...")).width();
            // Unwrapped text must also leave room for the dots: with 100 available and dots 9
            // wide, a run of 95 at the line's start is cut, since 95 + 9 is more than 100.
            if (Wrap ? used + width > available : used + width + dots > available) {
                shown = GetTextBySize(shown, available - dots - used) + QStringLiteral("...");
                width = canvas->TextExtent(shown).width();
                cut = true;
                skipping = true;
            }
        }
        DoTextOut(x, y, shown);
        m_runs.append({shown, QRect(x, y, width, e.Size.height()), canvas->Font(), line, cut});
        x += width;
        used += width;
        tallest = std::max(tallest, e.Size.height());
    }
    return y + tallest;
}

bool TCanvasHhtmViewer::PrepereText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= ' ')
        --end;
    m_text = text.left(end);
    // Line ends carry no meaning in the markup: they are skipped wherever they stand.
    m_text.remove(QChar(u'\r'));
    // Words parted only by a line end are joined: "one", a line end and "two" read "onetwo".
    m_text.remove(QChar(u'\n'));
    m_pos = 0;
    m_lastTag = tagNone;
    if (m_text.isEmpty())
        return false;
    m_tags.Clear();
    return true;
}

TCanvasHhtmViewer::TElement TCanvasHhtmViewer::GetNextElementText()
{
    QString run;
    try {
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u'<' && m_pos + 1 < m_text.size()) {
                const QChar n = m_text[m_pos + 1];
                // In "a<5" the sign is plain text at once; in "5 < 6" ReadCloseTag is tried, finds
                // no tag name, and the sign becomes text too.
                if (isAsciiLetter(n) || n == u' ' || n == u'/') {
                    if (!run.isEmpty())
                        break; // the tag is read by the next call
                    const TRead r = isAsciiLetter(n) ? ReadOpenTag() : ReadCloseTag();
                    if (r == TRead::LineBreak)
                        return {TElementKind::LineBreak, {}, {}};
                    if (r == TRead::Applied)
                        continue;
                }
            }
            run.append(c);
            ++m_pos;
        }
    } catch (const EBadColor &) {
        // No text is lost here: a tag is read only while `run` is empty, so what stood before it
        // was already handed out. Moving to the end makes later calls find nothing more.
        m_pos = m_text.size();
        return {};
    }
    if (run.isEmpty())
        return {};
    return {TElementKind::Run, run, m_canvas->TextExtent(run)};
}

void TCanvasHhtmViewer::skipBlanks(qsizetype &p) const
{
    while (p < m_text.size() && m_text[p] == u' ')
        ++p;
}

TCanvasHhtmViewer::TTagCode TCanvasHhtmViewer::CheckTagName(const QString &name)
{
    if (name == u"FONT")
        return tagFont;
    if (name == u"B")
        return tagB;
    if (name == u"I")
        return tagI;
    if (name == u"U")
        return tagU;
    if (name == u"BR")
        return tagBR;
    return tagNone;
}

// At ">" or "/>": moves past it and answers true.
bool TCanvasHhtmViewer::CheckCloseOpenTag(qsizetype &p) const
{
    if (p < m_text.size() && m_text[p] == u'>') {
        ++p;
        return true;
    }
    if (p + 1 < m_text.size() && m_text[p] == u'/' && m_text[p + 1] == u'>') {
        p += 2;
        return true;
    }
    return false;
}

// m_pos moves only when the tag is accepted. On NotATag the caller therefore takes the "<" as text
// and reads on right behind it, so an unknown tag is shown as written.
TCanvasHhtmViewer::TRead TCanvasHhtmViewer::ReadOpenTag()
{
    qsizetype p = m_pos + 1;
    QString name;
    while (p < m_text.size() && isAsciiLetter(m_text[p]))
        name.append(m_text[p++].toUpper());
    const TTagCode code = CheckTagName(name);
    if (code == tagNone)
        return TRead::NotATag;
    skipBlanks(p);
    if (p >= m_text.size())
        return TRead::NotATag;

    const THtmlFont previous = m_canvas->Font();
    THtmlFont font = previous;
    if (CheckCloseOpenTag(p)) {
        m_pos = p;
        m_lastTag = code;
        if (code == tagBR)
            return TRead::LineBreak;
        if (code == tagB)
            font.Style |= fsBold;
        else if (code == tagI)
            font.Style |= fsItalic;
        else if (code == tagU)
            font.Style |= fsUnderline;
    } else {
        ReadTagParameter(p, font); // may raise on a bad colour
        m_pos = p;
        m_lastTag = code;
        if (code == tagBR)
            return TRead::LineBreak;
    }
    TCanvasHtmlFontItem item(m_canvas);
    item.Font = font;
    item.AssignFont();
    // Saves the font from before the tag, for the closing tag to put back. BR has returned by now
    // and leaves no entry.
    PushTag(name, previous);
    return TRead::Applied;
}

// Changes only `font`, not the canvas. Each turn moves p forward, so stray characters cannot stall
// the loop. The value of an unknown name is read and ignored; when a name is repeated, the later
// value that can be used wins.
void TCanvasHhtmViewer::ReadTagParameter(qsizetype &p, THtmlFont &font)
{
    for (;;) {
        skipBlanks(p);
        if (p >= m_text.size() || CheckCloseOpenTag(p))
            return;
        if (!isNameChar(m_text[p])) {
            ++p; // cannot start a name
            continue;
        }
        QString name;
        while (p < m_text.size() && isNameChar(m_text[p]))
            name.append(m_text[p++].toUpper());
        skipBlanks(p);
        if (p >= m_text.size() || m_text[p] != u'=')
            continue; // no value
        ++p;
        QString value;
        if (!GetValueParam(p, value))
            return; // ran to the end of the text: not applied
        if (name == u"NAME") {
            font.Name = value.trimmed();
        } else if (name == u"SIZE") {
            int32_t size = 0;
            // A value that is not a number keeps the size the font had.
            if (qx::ParseDecimalInt32(value, size))
                font.Size = size;
        } else if (name == u"COLOR") {
            font.Color = HexColorToColor(value);
        }
    }
}

// False means the text ended before the value did: a quote without its partner, or an unquoted
// value with nothing behind it. A blank right after "=" gives an empty value, so "COLOR= #FF0000"
// yields black and the rest is passed over as stray characters.
bool TCanvasHhtmViewer::GetValueParam(qsizetype &p, QString &value)
{
    value.clear();
    if (p >= m_text.size())
        return false;
    const QChar first = m_text[p];
    if (first == u' ')
        return true; // empty value
    if (first == u'"' || first == u'\'') {
        const qsizetype close = m_text.indexOf(first, p + 1);
        if (close < 0) {
            p = m_text.size();
            return false;
        }
        value = m_text.mid(p + 1, close - p - 1);
        p = close + 1;
        return true;
    }
    const qsizetype start = p;
    while (p < m_text.size() && m_text[p] != u' ' && m_text[p] != u'>'
           && !(m_text[p] == u'/' && p + 1 < m_text.size() && m_text[p + 1] == u'>'))
        ++p;
    value = m_text.mid(start, p - start);
    return p < m_text.size();
}

// Takes two digits for each part: "#FF8000" gives 255, 128, 0. The last part may be a single digit
// ("#12345" gives 18, 52, 5), but "#F00" leaves it empty and raises. Characters after the sixth
// digit are ignored.
QColor TCanvasHhtmViewer::HexColorToColor(const QString &value)
{
    if (!value.startsWith(u'#'))
        return Qt::black;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const QString part = value.mid(1 + 2 * i, 2);
        if (part.isEmpty())
            throw EBadColor{};
        int v = 0;
        for (QChar c : part) {
            const int d = hexDigit(c);
            if (d < 0)
                throw EBadColor{};
            v = v * 16 + d;
        }
        parts[i] = v;
    }
    return QColor(parts[0], parts[1], parts[2]);
}

// The slash is optional, so "< B>" closes like "</B>". A closing BR breaks the line as an opening
// one does.
TCanvasHhtmViewer::TRead TCanvasHhtmViewer::ReadCloseTag()
{
    qsizetype p = m_pos + 1;
    skipBlanks(p);
    if (p < m_text.size() && m_text[p] == u'/')
        ++p;
    skipBlanks(p);
    QString name;
    while (p < m_text.size() && isAsciiLetter(m_text[p]))
        name.append(m_text[p++].toUpper());
    const TTagCode code = CheckTagName(name);
    if (code == tagNone)
        return TRead::NotATag;
    skipBlanks(p);
    if (!CheckCloseOpenTag(p))
        return TRead::NotATag;
    m_pos = p;
    m_lastTag = code;
    if (code == tagBR)
        return TRead::LineBreak;
    THtmlFont saved;
    // Without a saved font of that name the tag is still consumed, and the font stays.
    if (GetSavedFont(name, saved)) {
        TCanvasHtmlFontItem item(m_canvas);
        item.Font = saved;
        item.AssignFont();
    }
    return TRead::Applied;
}

void TCanvasHhtmViewer::PushTag(const QString &name, const THtmlFont &previous)
{
    auto *item = new TCanvasHtmlFontItem(m_canvas);
    item->Font = previous;
    TVal *entry = m_tags.AddVal(name);
    entry->SetData(static_cast<TObject *>(item));
    entry->OwnsObject = true;
}

// Finds the latest entry of that name, whatever was opened since. In "<B><I></B></I>", "</B>"
// restores the font from before both tags, then "</I>" restores the one saved at "<I>", which is
// bold.
bool TCanvasHhtmViewer::GetSavedFont(const QString &name, THtmlFont &font)
{
    for (int i = m_tags.GetCount() - 1; i >= 0; --i) {
        TVal *entry = m_tags.GetVal(i);
        if (entry->Key != name)
            continue;
        // Copied before the entry is deleted, as the item belongs to the entry. The cast relies on
        // PushTag storing nothing but font items.
        font = static_cast<TCanvasHtmlFontItem *>(entry->AsObject())->Font;
        m_tags.DeleteVal(i);
        return true;
    }
    return false;
}

// For "one two three" with room for "one two" the result is 7, the place of the second space. 0
// means no split fits; a leading space does not count, as it would leave an empty beginning.
qsizetype TCanvasHhtmViewer::WrapPoint(const QString &text, int width) const
{
    // The longest beginning that ends before a space and fits.
    qsizetype best = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i] == QLatin1Char(' ') && m_canvas->TextExtent(text.left(i)).width() <= width)
            best = i;
    return best;
}

// A width of zero or less gives an empty text, and the caller then draws the dots alone.
QString TCanvasHhtmViewer::GetTextBySize(const QString &text, int width) const
{
    QString out;
    for (QChar c : text) {
        if (m_canvas->TextExtent(out).width() >= width)
            break;
        out.append(c);
    }
    return out;
}

void TCanvasHhtmViewer::DoTextOut(int x, int y, const QString &text)
{
    m_canvas->TextOut(x, y, text);
}
