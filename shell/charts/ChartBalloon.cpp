/*
 * Builds the title and HTML body of a chart point's balloon from the point's own fields, keeping
 * no state between calls. The body grows from top to bottom: a rule in the series colour, the
 * current date and value, then, if there is an earlier point, its value and the change.
 * GetOtklonenieData renders the change as coloured markup, which the body inserts as it is, while
 * labels and fixed texts go through esc first.
 */
#include "shell/charts/ChartBalloon.h"

#include "foundation/locale/ProgramString.h"

namespace qx::str {
// The texts are joined directly to the values, so their leading and trailing spaces are part of
// the layout.
QX_PROGRAM_STRING(gr_balloon_now, u"Текущая позиция:");
QX_PROGRAM_STRING(gr_balloon_date, u"Дата проверки: ");
QX_PROGRAM_STRING(gr_balloon_value, u"Значение : ");
QX_PROGRAM_STRING(gr_balloon_before, u"Прошлая позиция:");
QX_PROGRAM_STRING(gr_balloon_value_on, u"Значение на ");
QX_PROGRAM_STRING(gr_balloon_is, u" составляет ");
QX_PROGRAM_STRING(gr_balloon_deviation, u"отклонение составляет ");
QX_PROGRAM_STRING(gr_balloon_less, u"что уменьшает текущее значение на ");
QX_PROGRAM_STRING(gr_balloon_more, u"что УВЕЛИЧИВАЕТ текущее значение на ");
QX_PROGRAM_STRING(gr_balloon_result, u"Результат значения на ");
QX_PROGRAM_STRING(gr_balloon_from, u"  от ");
QX_PROGRAM_STRING(gr_balloon_same, u"Изменений не было");
} // namespace qx::str

namespace qx::chart {

namespace {

QString hexColour(TColor c)
{
    // TColor holds red in the lowest byte, HTML writes it first: 0x0000FF becomes "#FF0000".
    return QString::asprintf("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString PointBalloonTitle(const TGraphExtPointItem &point)
{
    if (point.caption.size() > 255)
        return point.caption.left(250) + QStringLiteral("...");
    return point.caption;
}

QString GetOtklonenieData(int64_t diff, const DeviationColours &colours)
{
    if (diff < 0)
        return QStringLiteral("<FONT color=\"%1\">%2</FONT>").arg(colours.fall).arg(diff);
    // A negative number prints its own minus, so only a rise needs a sign added: 5 gives "+5", -5
    // stays "-5".
    if (diff > 0)
        return QStringLiteral("<FONT color=\"%1\">+%2</FONT>").arg(colours.rise).arg(diff);
    return QStringLiteral("<U><FONT color=\"#0000FF\">%1</FONT></U>!").arg(esc(qx::str::gr_balloon_same));
}

QString PointBalloonHtml(const TGraphExtPointItem &point, const DeviationColours &colours)
{
    const QString ind = QStringLiteral("<IND x=\"7\">");
    QString html = QStringLiteral("<B><FONT color=\"%1\">______________________</FONT></B><BR><BR>").arg(hexColour(point.color));
    html += QStringLiteral("<B><FONT color=\"#004080\">%1</FONT></B><BR>").arg(esc(qx::str::gr_balloon_now));
    html += ind + esc(qx::str::gr_balloon_date) + QStringLiteral("<B>%1</B><BR>").arg(esc(point.label));
    html += ind + esc(qx::str::gr_balloon_value) + QStringLiteral("<B><FONT color=\"#0000FF\">%1</FONT></B>").arg(point.value);
    // An empty prevLabel marks a point with nothing before it, so the balloon ends after the
    // current value.
    if (point.prevLabel.isEmpty())
        return html;
    const int64_t diff = point.value - point.prevValue;
    // Worked out once and shown twice: after the earlier value and as the superscript in the
    // result line. For 120 after 100 it reads "+20".
    const QString mark = GetOtklonenieData(diff, colours);
    html += QStringLiteral("<BR><BR><B><FONT color=\"#004080\">%1</FONT></B><BR>").arg(esc(qx::str::gr_balloon_before));
    html += ind + esc(qx::str::gr_balloon_value_on) + QStringLiteral("<U>%1</U>").arg(esc(point.prevLabel)) +
            esc(qx::str::gr_balloon_is) + QStringLiteral("<B>%1</B>, ").arg(point.prevValue) +
            esc(qx::str::gr_balloon_deviation) + mark;
    // The mark already says that nothing changed; the comma and the closing lines follow only a
    // real change.
    if (diff == 0)
        return html;
    html += QStringLiteral(",<BR>") + ind;
    if (diff < 0)
        html += esc(qx::str::gr_balloon_less) + QStringLiteral("<U>%1</U>").arg(diff);
    else
        html += esc(qx::str::gr_balloon_more) + QStringLiteral("<U>+%1</U>").arg(diff);
    html += QStringLiteral("<BR><BR>") + esc(qx::str::gr_balloon_result) + esc(point.label) + QStringLiteral(" : ") +
            QStringLiteral("<FONT color=\"#0000FF\">%1</FONT> <SUP>%2</SUP>").arg(point.value).arg(mark) +
            esc(qx::str::gr_balloon_from) + QStringLiteral("<U>%1</U>").arg(esc(point.prevLabel));
    return html;
}

} // namespace qx::chart
