#include "foundation/ui/htmlpaint/CanvasHtmlViewer.h"
#include "FakeCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The drawn strings in drawing order, one per TextOut() call, so the list also shows where the
// text was split into runs.
QStringList texts(const TFakeCanvas &c)
{
    QStringList out;
    for (const auto &o : c.outs)
        out << o.text;
    return out;
}

} // namespace

TEST(HtmlViewer, NothingToDraw)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c;
    // A Top other than 0 shows that drawing nothing returns 0, not Top.
    v.Top = 7;
    EXPECT_EQ(v.PaintHTML(&c, QStringLiteral("   \r\n\t ")), 0);
    EXPECT_EQ(v.PaintHTML(&c, QString()), 0);
    // The cast picks the canvas overload; a bare nullptr could also mean the painter one.
    EXPECT_EQ(v.PaintHTML(static_cast<THtmlCanvas *>(nullptr), QStringLiteral("abc")), 0);
    EXPECT_TRUE(c.outs.isEmpty());
}

TEST(HtmlViewer, OneLineReturnsTopPlusTallestRun)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c;
    v.Left = 10;
    v.Top = 20;
    EXPECT_EQ(v.PaintHTML(&c, QStringLiteral("ab<FONT SIZE=20>cd</FONT>e  ")), 20 + 23);
    ASSERT_EQ(texts(c), (QStringList{"ab", "cd", "e"}));
    // Runs follow each other and share the line's top.
    EXPECT_EQ(v.LastRuns()[0].Rect, QRect(10, 20, 12, 15));
    EXPECT_EQ(v.LastRuns()[1].Rect, QRect(22, 20, 20, 23));
    EXPECT_EQ(v.LastRuns()[2].Rect, QRect(42, 20, 6, 15));
}

TEST(HtmlViewer, LineBreaksMoveDownByTallestRunAndSpacing)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c;
    v.Left = 3;
    v.Top = 5;
    // The first line is as high as its size 16 run, 19 px, and 2 px separate the lines: tops at 5,
    // 26, 43 and 60. All three spellings of the break count, while the raw line end before "e"
    // adds neither a line nor text.
    const int bottom = v.PaintHTML(&c, QStringLiteral("a<font size=16>b</font><BR>c</br>d<br/>\r\ne"));
    ASSERT_EQ(texts(c), (QStringList{"a", "b", "c", "d", "e"}));
    const auto &r = v.LastRuns();
    EXPECT_EQ(r[2].Rect.topLeft(), QPoint(3, 5 + 19 + 2));
    EXPECT_EQ(r[3].Rect.topLeft(), QPoint(3, 26 + 15 + 2));
    EXPECT_EQ(r[4].Rect.topLeft(), QPoint(3, 43 + 15 + 2));
    EXPECT_EQ(r[4].Line, 3);
    EXPECT_EQ(bottom, 60 + 15);
}

TEST(HtmlViewer, StylesStackAndUnwind)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c;
    const THtmlFont before = c.font;
    v.PaintHTML(&c, QStringLiteral("a<B>b<I>c<U>d</U>e</I>f</B>g"));
    ASSERT_EQ(texts(c), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    // One entry per run: each opening tag adds its style to those in force, and each close takes
    // only its own away.
    const TFontStyles expected[] = {0, fsBold, fsBold | fsItalic, fsBold | fsItalic | fsUnderline,
                                    fsBold | fsItalic, fsBold, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(c.outs[i].font.Style, expected[i]) << i;
    EXPECT_EQ(c.font, before);
}

TEST(HtmlViewer, MisnestedCloseRestoresTheFontOfItsOwnOpening)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c;
    // A close puts back the font saved at its own opening, whatever was opened since. </B> returns
    // to plain, so "c" is plain; </I> then returns to the font before <I>, which was bold, so "d"
    // is bold again.
    v.PaintHTML(&c, QStringLiteral("<B>a<I>b</B>c</I>d</U>e"));
    ASSERT_EQ(texts(c), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(c.outs[2].font.Style, 0);      // </B> gives back the font before <B>
    EXPECT_EQ(c.outs[3].font.Style, fsBold); // </I> gives back the font before <I>
    EXPECT_EQ(c.outs[4].font.Style, fsBold); // a close without an open changes nothing
}

TEST(HtmlViewer, FontAttributes)
{
    // Expected font of the single run "x". Where a case shows black, 12 or Sans, that attribute
    // was left as the fake canvas had it, either not given or not accepted. In each case the tag
    // itself is swallowed and not drawn, even <B id=1>, which does not turn bold on.
    struct Case {
        const char *markup;
        QColor color;
        int size;
        QString name;
        TFontStyles style;
    } cases[] = {
        {"<FONT COLOR=\"#FF8000\">x", QColor(255, 128, 0), 12, "Sans", 0},
        {"<font color='#0a0B0c' size=\"8\">x", QColor(10, 11, 12), 8, "Sans", 0},
        {"<FONT color=#102030ff>x", QColor(16, 32, 48), 12, "Sans", 0}, // past six digits ignored
        {"<FONT color=#10203>x", QColor(16, 32, 3), 12, "Sans", 0},    // a part of one digit
        {"<FONT COLOR=red>x", Qt::black, 12, "Sans", 0},
        {"<FONT SIZE=1.5>x", Qt::black, 12, "Sans", 0},
        {"<FONT SIZE=' -3'>x", Qt::black, -3, "Sans", 0},
        {"<FONT NAME=\"  Serif  \">x", Qt::black, 12, "Serif", 0},
        {"<FONT NAME= SIZE=9>x", Qt::black, 9, "Sans", 0}, // a blank after "=": empty name
        {"<FONT SIZE= 9>x", Qt::black, 12, "Sans", 0},
        {"<FONT COLOR= #FF0000>x", Qt::black, 12, "Sans", 0},
        {"<FONT STYLE=\"a\" SIZE=7>x", Qt::black, 7, "Sans", 0},
        {"<FONT bold SIZE=7>x", Qt::black, 7, "Sans", 0}, // a name without a value is passed over
        {"<B/>x", Qt::black, 12, "Sans", fsBold},
        {"<B  >x", Qt::black, 12, "Sans", fsBold},
        {"<B id=1>x", Qt::black, 12, "Sans", 0},
        {"<I x>x", Qt::black, 12, "Sans", 0},
    };
    for (const auto &cs : cases) {
        TCanvasHhtmViewer v;
        TFakeCanvas c;
        v.PaintHTML(&c, QString::fromLatin1(cs.markup));
        ASSERT_EQ(texts(c), QStringList{"x"}) << cs.markup;
        const THtmlFont &f = c.outs[0].font;
        EXPECT_EQ(f.Color, cs.color) << cs.markup;
        EXPECT_EQ(f.Size, cs.size) << cs.markup;
        EXPECT_EQ(f.Name, cs.name) << cs.markup;
        EXPECT_EQ(f.Style, cs.style) << cs.markup;
    }
}

TEST(HtmlViewer, BadColourEndsTheDrawingAndTheFontComesBack)
{
    // The digits are read in pairs. #abc leaves nothing for the third part, unlike #10203 above,
    // which leaves one digit; the second has a letter that is not hexadecimal, and the third has
    // no digits at all. Text before the bad tag stays drawn and "ef" is not.
    for (const char *markup : {"ab<B>cd<FONT COLOR=#abc>ef", "ab<B>cd<FONT COLOR=#12G456>ef",
                               "ab<B>cd<FONT COLOR=#>ef"}) {
        TCanvasHhtmViewer v;
        TFakeCanvas c;
        const THtmlFont before = c.font;
        v.PaintHTML(&c, QString::fromLatin1(markup));
        EXPECT_EQ(texts(c), (QStringList{"ab", "cd"})) << markup;
        // The <B> is still open when drawing stops, so the font has to be put back on this early
        // way out as well.
        EXPECT_EQ(c.font, before) << markup;
    }
}

TEST(HtmlViewer, UnknownMarkupIsDrawnAsWritten)
{
    // Markup that is not recognised, or has no closing ">", stays in the text, and entities are
    // not decoded.
    struct Case {
        const char *markup;
        const char *shown;
    } cases[] = {
        {"<P>a&amp;b", "<P>a&amp;b"},
        {"1<2 and 3>2", "1<2 and 3>2"},
        {"a  <  b", "a  <  b"},
        {"x</P>y", "x</P>y"},
        {"x<BRx>y", "x<BRx>y"},
        {"x<B", "x<B"},
        {"x</ B y", "x</ B y"},
        {"x<", "x<"},
    };
    for (const auto &cs : cases) {
        TCanvasHhtmViewer v;
        TFakeCanvas c;
        v.PaintHTML(&c, QString::fromLatin1(cs.markup));
        // Joined, because how such text is divided into runs does not matter here, only that no
        // character is lost.
        EXPECT_EQ(texts(c).join(QString()), QString::fromLatin1(cs.shown)) << cs.markup;
        for (const auto &o : c.outs)
            EXPECT_EQ(o.font.Style, 0) << cs.markup;
    }
}

TEST(HtmlViewer, CutLineStaysWithinTheRightLimit)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c; // 6 px a character, "..." is 18 px
    v.Left = 10;
    // The viewer keeps 2 px free before Right, so the room is Right - 2 - Left.
    v.Right = 10 + 2 + 60; // 60 px available
    // The first run is 60 px and would fit alone, but a run must also leave 18 px for the dots: 42
    // + 18 = 60 allows seven characters. After a cut the rest of the line, "k" and "l", is
    // dropped, and drawing resumes after <BR>.
    v.PaintHTML(&c, QStringLiteral("abcdefghij<B>k</B>l<BR>mn<BR>abcdefg"));
    ASSERT_EQ(texts(c), (QStringList{"abcdefg...", "mn", "abcdefg"}));
    const auto &r = v.LastRuns();
    EXPECT_TRUE(r[0].Cut);
    // The fitted text may pass its width (42 px) by one character.
    EXPECT_LE(r[0].Rect.right() + 1, v.Right - 2 + c.CharWidth());
    EXPECT_FALSE(r[1].Cut);
    EXPECT_EQ(r[1].Rect.left(), 10);
    // 42 + 18 = 60: exactly fills the line, still drawn whole.
    EXPECT_FALSE(r[2].Cut);
}

TEST(HtmlViewer, RunThatFitsButLeavesNoRoomForDotsIsCut)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c;
    v.Right = 2 + 60;
    // Room for the dots is required even though no text follows the run.
    v.PaintHTML(&c, QStringLiteral("abcdefghi")); // 54 + 18 > 60
    ASSERT_EQ(c.outs.size(), 1);
    EXPECT_EQ(c.outs[0].text, "abcdefg...");
}

TEST(HtmlViewer, SecondRunIsCutToTheRestOfTheLine)
{
    TCanvasHhtmViewer v;
    TFakeCanvas c;
    v.Right = 2 + 60;
    // "abcd" takes 24 px of the 60 and leaves 36. Less 18 for the dots, that is three characters,
    // and "mn" is dropped with the rest of the line.
    v.PaintHTML(&c, QStringLiteral("abcd<U>efghijkl</U>mn"));
    ASSERT_EQ(texts(c), (QStringList{"abcd", "efg..."}));
    EXPECT_EQ(v.LastRuns()[1].Rect.left(), 24);
}

TEST(HtmlViewer, NoLimitWithoutRoom)
{
    // With Left at 10, even 12 leaves 12 - 2 - 10 = 0 px. No room means no limit, not an empty
    // line.
    for (int right : {0, -5, 10, 12}) {
        TCanvasHhtmViewer v;
        TFakeCanvas c;
        v.Left = 10;
        v.Right = right;
        v.PaintHTML(&c, QStringLiteral("a long line that is never cut"));
        ASSERT_EQ(c.outs.size(), 1) << right;
        EXPECT_EQ(c.outs[0].text, "a long line that is never cut") << right;
    }
}

TEST(HtmlViewer, DrawsOnAPainterAndPutsItsFontBack)
{
    QImage image(300, 80, QImage::Format_ARGB32);
    // Plain white is what the pixel scan at the end takes for "nothing drawn".
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont base = painter.font();
    base.setPointSize(10);
    painter.setFont(base);
    painter.setPen(Qt::darkGray);
    const QFont fontBefore = painter.font();

    TCanvasHhtmViewer v;
    v.Left = 4;
    v.Top = 6;
    v.Right = 200;
    const int bottom = v.PaintHTML(&painter, QStringLiteral("Done: <B>42</B> pages<BR><FONT COLOR=#C00000 SIZE=14>"
                                                            "error text that is far too long for the row</FONT>"));
    // "Done: ", "42", " pages" and the cut error text.
    ASSERT_EQ(v.LastRuns().size(), 4);
    const auto &r = v.LastRuns();
    QFont bold = base;
    bold.setBold(true);
    // Measured for the image, so that the metrics use the same resolution as the painter drawing
    // on it.
    const QFontMetrics fmBase(base, &image), fmBold(bold, &image);
    EXPECT_EQ(r[0].Rect, QRect(4, 6, fmBase.horizontalAdvance("Done: "), fmBase.height()));
    EXPECT_EQ(r[1].Rect.left(), 4 + fmBase.horizontalAdvance("Done: "));
    EXPECT_EQ(r[1].Rect.width(), fmBold.horizontalAdvance("42"));
    EXPECT_EQ(r[1].Font.Style, fsBold);
    // Bold may be taller than the base font, so the first line takes the larger height, plus the 2
    // px between lines.
    const int secondTop = 6 + std::max(fmBase.height(), fmBold.height()) + 2;
    EXPECT_EQ(r[3].Rect.top(), secondTop);
    EXPECT_EQ(r[3].Font.Color, QColor(0xC0, 0, 0));
    EXPECT_EQ(r[3].Font.Size, 14);
    EXPECT_TRUE(r[3].Cut);
    EXPECT_TRUE(r[3].Text.endsWith("..."));
    QFont big = base;
    big.setPointSize(14);
    const QFontMetrics fmBig(big, &image);
    // A cut run may pass the limit by one character; in a proportional font the widest character
    // bounds that.
    EXPECT_LE(r[3].Rect.right() + 1, 200 - 2 + fmBig.maxWidth());
    EXPECT_EQ(bottom, secondTop + fmBig.height());
    // The painter's font and pen both come back, although the last <FONT> was never followed by
    // more text.
    EXPECT_EQ(painter.font(), fontBefore);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::darkGray));
    painter.end();

    // Something was drawn inside the first line's box and nothing below the returned bottom.
    bool inked = false, below = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                (y < bottom ? inked : below) = true;
    EXPECT_TRUE(inked);
    EXPECT_FALSE(below);
}

TEST(HtmlViewer, WrapGoesOnToTheNextLineAfterTheLastWordThatFits)
{
    struct Case {
        const char *markup;
        QStringList drawn;
        QList<int> lines;
    };
    // Texts and line numbers expected with ten characters to a line. In the first case the tenth
    // character is the "g" of "gh", so the line ends at the space before it, and that space is not
    // drawn. "gh ij kl" is 48 px and is drawn whole although 18 px for dots would not fit: when
    // wrapping, that room is not demanded of text that fits.
    const Case cases[] = {
        {"ab cd ef gh ij kl", {"ab cd ef", "gh ij kl"}, {0, 1}},
        // The wrapped part of a run keeps the run's font; the next run follows on the new line.
        {"abcd<B>ef gh ij</B>kl", {"abcd", "ef gh", "ij", "kl"}, {0, 0, 1, 1}},
        // A run with no space in the room left starts the next line.
        {"abcdefgh<U>ijkl</U>", {"abcdefgh", "ijkl"}, {0, 1}},
        // A word wider than a line is still cut.
        {"abcdefghijklmnop qr", {"abcdefg..."}, {0}},
    };
    for (const Case &cs : cases) {
        TCanvasHhtmViewer v;
        TFakeCanvas c; // 6 px a character
        v.Left = 10;
        v.Right = 10 + 2 + 60; // ten characters a line
        v.Wrap = true;
        v.PaintHTML(&c, QString::fromUtf8(cs.markup));
        EXPECT_EQ(texts(c), cs.drawn) << cs.markup;
        QList<int> lines;
        for (const auto &run : v.LastRuns()) {
            lines << run.Line;
            // The same allowance of one character as for cut lines, checked on wrapped lines too.
            EXPECT_LE(run.Rect.right() + 1, v.Right - 2 + c.CharWidth()) << cs.markup;
            if (run.Line > 0 && run.Rect.left() == 10)
                EXPECT_GT(run.Rect.top(), 0) << cs.markup;
        }
        EXPECT_EQ(lines, cs.lines) << cs.markup;
    }
}
