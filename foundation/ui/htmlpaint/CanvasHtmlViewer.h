#pragma once
// TCanvasHhtmViewer draws a short text marked up with FONT (NAME, SIZE, COLOR), B, I, U and BR line by
// line from (Left, Top), cutting a line that would pass Right - 2 with "..." (with Wrap, going on to the
// next line instead). Anything else, including unknown tags and entity references, is drawn as written. PaintHTML answers the y just below the last
// line; LastRuns() keeps where each run went, for callers and tests that need the layout.
//
// One instance draws one text at a time (the tag stack and read position belong to the call).
#include "CanvasHtmlFontItem.h"
#include "foundation/core/ValList.h"

#include <QList>
#include <QRect>

class QPainter;

class TCanvasHhtmViewer {
public:
    struct TDrawnRun {
        QString Text;  // as drawn, with "..." when cut
        QRect Rect;    // top-left where it was drawn, measured width and height
        THtmlFont Font;
        int Line = 0;  // 0 for the first line
        bool Cut = false;
    };

    TCanvasHhtmViewer() = default;
    TCanvasHhtmViewer(const TCanvasHhtmViewer &) = delete;
    TCanvasHhtmViewer &operator=(const TCanvasHhtmViewer &) = delete;

    int PaintHTML(THtmlCanvas *canvas, const QString &text);
    int PaintHTML(QPainter *painter, const QString &text);

    const QList<TDrawnRun> &LastRuns() const { return m_runs; }

    int Left = 0;
    int Top = 0;
    int Right = 0; // 0 or less: no limit
    // A line that would pass the limit goes on to the next line after its last word that fits, instead of
    // being cut (a single word wider than the whole line is still cut with "...").
    bool Wrap = false;

    static constexpr int kLineSpacing = 2;
    static constexpr int kRightMargin = 2;

private:
    enum TTagCode { tagNone = 0, tagFont = 1, tagB = 2, tagI = 3, tagU = 4, tagBR = 5 };
    enum class TRead { NotATag, Applied, LineBreak };
    enum class TElementKind { Run, LineBreak, End };
    struct TElement {
        TElementKind Kind = TElementKind::End;
        QString Text;
        QSize Size;
    };

    bool PrepereText(const QString &text);
    TElement GetNextElementText();
    // Where `text` may be broken so that its beginning fits `width`: the position of a space, 0 for none.
    qsizetype WrapPoint(const QString &text, int width) const;
    TRead ReadOpenTag();
    TRead ReadCloseTag();
    // Reads the attributes after a tag name from `p` to the tag's end; applies them to `font`.
    void ReadTagParameter(qsizetype &p, THtmlFont &font);
    // Reads one attribute value at `p` (just after "="); false when it runs to the end of the text.
    bool GetValueParam(qsizetype &p, QString &value);
    static QColor HexColorToColor(const QString &value);
    static TTagCode CheckTagName(const QString &name);
    bool CheckCloseOpenTag(qsizetype &p) const;
    void PushTag(const QString &name, const THtmlFont &previous);
    bool GetSavedFont(const QString &name, THtmlFont &font);
    QString GetTextBySize(const QString &text, int width) const;
    void DoTextOut(int x, int y, const QString &text);
    void skipBlanks(qsizetype &p) const;

    THtmlCanvas *m_canvas = nullptr;
    TValList m_tags;
    QString m_text;
    qsizetype m_pos = 0;
    TTagCode m_lastTag = tagNone;
    QList<TDrawnRun> m_runs;
};
