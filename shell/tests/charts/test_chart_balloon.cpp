// The point balloon's texts: the current value alone, or with the earlier value and its change.
#include "shell/charts/ChartBalloon.h"

#include <gtest/gtest.h>

namespace {

// Builds chart points by hand and searches the HTML made from them for fixed fragments, so no
// chart has to be drawn. A point carries its own earlier value and date, and the texts follow from
// how the two values compare; a previous value of -1 with an empty label stands for no earlier
// point. The title is checked apart from the body, as it has its own length limit.
TGraphExtPointItem point(int64_t value, int64_t prev, const QString &prevLabel)
{
    TGraphExtPointItem p;
    p.caption = QStringLiteral("Индекс");
    p.label = QStringLiteral("05.01.2024");
    p.value = value;
    p.prevValue = prev;
    p.prevLabel = prevLabel;
    p.color = 0x0000FF; // red as 0x00BBGGRR
    return p;
}

TEST(ChartBalloon, TextsByChange)
{
    struct Case {
        const char *name;
        TGraphExtPointItem p;
        QStringList present, absent;
    };
    const QString before = QStringLiteral("01.01.2024");
    // The change is value minus previous: 7 - 10 gives -3 in red, 15 - 10 gives +5 in green with
    // an explicit plus sign. The point's own colour 0x0000FF comes out as #FF0000, because HTML
    // puts red first.
    const Case cases[] = {
        {"no previous point", point(10, -1, QString()),
         {"#FF0000\">______", "Текущая позиция:", "Дата проверки: <B>05.01.2024</B>", "<FONT color=\"#0000FF\">10</FONT>"},
         {"Прошлая позиция:"}},
        {"fell", point(7, 10, before),
         {"Прошлая позиция:", "Значение на <U>01.01.2024</U> составляет <B>10</B>, ",
          "отклонение составляет <FONT color=\"#FF0000\">-3</FONT>", "что уменьшает текущее значение на <U>-3</U>",
          "Результат значения на 05.01.2024 : <FONT color=\"#0000FF\">7</FONT> <SUP><FONT color=\"#FF0000\">-3</FONT></SUP>  от <U>01.01.2024</U>"},
         {"УВЕЛИЧИВАЕТ"}},
        {"rose", point(15, 10, before),
         {"отклонение составляет <FONT color=\"#008000\">+5</FONT>", "что УВЕЛИЧИВАЕТ текущее значение на <U>+5</U>"},
         {"уменьшает"}},
        {"no change", point(10, 10, before),
         {"<U><FONT color=\"#0000FF\">Изменений не было</FONT></U>!"},
         {"уменьшает", "УВЕЛИЧИВАЕТ", "Результат"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString html = qx::chart::PointBalloonHtml(c.p);
        for (const QString &s : c.present)
            EXPECT_TRUE(html.contains(s)) << s.toStdString() << "\n" << html.toStdString();
        for (const QString &s : c.absent)
            EXPECT_FALSE(html.contains(s)) << s.toStdString();
    }
}

TEST(ChartBalloon, PositionChartsMarkAFallGreenAndARiseRed)
{
    // This set swaps the default colours: 3 after 10 gives -7 in green, 12 after 10 gives +2 in
    // red.
    const qx::chart::DeviationColours positions = qx::chart::PositionDeviationColours();
    const QString fell = qx::chart::PointBalloonHtml(point(3, 10, QStringLiteral("01.01.2024")), positions);
    EXPECT_TRUE(fell.contains("отклонение составляет <FONT color=\"#008000\">-7</FONT>")) << fell.toStdString();
    const QString rose = qx::chart::PointBalloonHtml(point(12, 10, QStringLiteral("01.01.2024")), positions);
    EXPECT_TRUE(rose.contains("<SUP><FONT color=\"#FF0000\">+2</FONT></SUP>")) << rose.toStdString();
    EXPECT_TRUE(qx::chart::PointBalloonHtml(point(10, 10, QStringLiteral("01.01.2024")), positions)
                    .contains("Изменений не было</FONT></U>!"));
}

TEST(ChartBalloon, LongTitleIsCut)
{
    TGraphExtPointItem p;
    // 300 characters become 250 plus three dots, 253 in all, while 255 stay whole: the length that
    // triggers the cut is above the length cut to.
    p.caption = QString(300, QChar('x'));
    EXPECT_EQ(qx::chart::PointBalloonTitle(p), QString(250, QChar('x')) + "...");
    p.caption = QString(255, QChar('x'));
    EXPECT_EQ(qx::chart::PointBalloonTitle(p), p.caption);
}

} // namespace
