/*
 * Builds a monitor's starting columns from a fixed table. CreateDefaultColumns walks the table
 * once, passes over rows meant for the other language, adds a column per remaining row, dresses it
 * by its type and saves it before going on. The caller's step callback runs ahead of the column it
 * announces. A title the list already holds is left as it is, and a failed save is logged without
 * ending the run.
 */
#include "DefaultColumns.h"

#include "MonitorStrings.h"
#include "sitemonitor/model/ColumnListElements.h"

namespace qx {

namespace {

enum Lang { Both, RussianOnly, EnglishOnly };

struct DefaultColumn {
    const TProgramString *title; // null: the fixed English title below
    const char *fixedTitle;
    Lang lang;
    // A type 0 column takes its link from action, a type 1 column from stringAction; type 2 has no
    // link, so both stay 0.
    uint8_t type, action, stringAction;
    int positionRu, positionEn;
    int step;
    TColor graph; // -1: not in the graph
    bool swapTrend;
};

constexpr TColor kNone = -1;

void NumericLook(TColumnListElement &c, bool swapTrend)
{
    c.FVisible = true;
    c.FHg.color = 0x646400;
    c.FIntFontsFistrText = str::fm_col_value_caption;
    c.FSecondNumb.color = 0x0000FF;
    // With swapTrend the two colours change places, so a fall gets the colour that a rise has
    // elsewhere, as for a rank where a smaller number is better.
    c.FSecondNumbMinus.color = swapTrend ? 0x008000 : 0x0000FF;
    c.FSecondNumbPlus.color = swapTrend ? 0x0000FF : 0x008000;
    c.FIntFontsSecondText = str::fm_col_deviation_caption;
    c.FSeparation.color = 0xFF0000;
    c.FIntFontsSeparationStr = QStringLiteral(" \\ ");
    c.FDateDoubleIgnore = true;
}

} // namespace

void CreateDefaultColumns(TColumnListElements &columns, bool russian, const std::function<void(int)> &step)
{
    using namespace qx::str;
    // Rows sharing a position are told apart by language: Alexa Rank and the Yandex catalogue both
    // use 3 but are not made together.
    const DefaultColumn table[] = {
        {&fm_col_url, nullptr, Both, 2, 0, 0, 0, 0, 1, kNone, false},
        {&fm_col_yandex_cy, nullptr, Both, 0, 2, 0, 1, 1, 2, kNone, false},
        {&fm_col_google_pr, nullptr, Both, 0, 8, 0, 2, 2, 3, kNone, false},
        {&fm_col_yandex_catalog, nullptr, RussianOnly, 0, 4, 0, 3, 3, 4, kNone, false},
        {nullptr, "Alexa Rank", EnglishOnly, 0, 27, 0, 3, 3, 4, kNone, true},
        {&fm_col_dmoz, nullptr, Both, 0, 11, 0, 4, 4, 5, kNone, false},
        {&fm_col_yandex_index, nullptr, RussianOnly, 0, 6, 0, 5, 5, 6, 0x808000, false},
        {&fm_col_google_index, nullptr, Both, 0, 9, 0, 6, 6, 7, 0xA00000, false},
        {nullptr, "Index Yahoo", EnglishOnly, 0, 12, 0, 5, 5, 8, 0x808000, false},
        {&fm_col_yandex_links, nullptr, RussianOnly, 0, 5, 0, 7, 7, 8, 0x008080, false},
        {&fm_col_google_links, nullptr, Both, 0, 10, 0, 8, 7, 9, kNone, false},
        {nullptr, "Links from Yahoo", EnglishOnly, 0, 13, 0, 8, 8, 10, 0x008080, false},
        {&fm_col_domain_paid, nullptr, Both, 1, 0, 3, 9, 9, 9, kNone, false},
    };
    for (const DefaultColumn &d : table) {
        if ((d.lang == RussianOnly && !russian) || (d.lang == EnglishOnly && russian))
            continue;
        if (step)
            step(d.step);
        const QString title = d.title ? d.title->Text() : QString::fromLatin1(d.fixedTitle);
        TColumnListElement *c = columns.AddColumn(title, d.type, true);
        if (!c)
            continue;
        c->FAction = d.action;
        c->FStringAction = d.stringAction;
        // Position may differ from the order of creation: in English, Index Yahoo is made after
        // the Google index yet gets position 5 against its 6.
        c->FPosition = russian ? d.positionRu : d.positionEn;
        if (d.type == 2) {
            c->FVisible = true;
            c->FHg.color = 0x804000;
            c->FStringFontsData.style |= 1;
            c->FBgColor = 0xF3F3F3;
        } else if (d.type == 1) {
            c->FVisible = true;
            c->FHg.color = 0;
            c->FStringFontsSubText = str::fm_col_date_caption;
            c->FSecondNumb.color = 0x0000FF;
            c->FSecondNumbMinus.color = 0x0000FF;
            c->FSecondNumbPlus.color = 0xFF0000;
            c->FIntFontsSecondText = str::fm_col_days_left_caption;
            c->FSeparation.color = 0;
            c->FBorderLine = 1;
            c->FIntFontsSeparationStr = QStringLiteral(" \\ ");
            c->FDateDoubleIgnore = true;
        } else {
            NumericLook(*c, d.swapTrend);
            if (d.action == 11 && !russian)
                c->FBgColor = 0xF9FAF5;
        }
        if (d.graph != kNone) {
            c->FActiveInGraphPaint = true;
            c->FGraphColor = d.graph;
            c->FGraphTColor = 0;
            // Puts the chart colours into the index file first, so the SaveElement below writes
            // them out in the same pass.
            c->SaveGraphDefaultData();
        }
        c->FModified = true;
        QString error;
        if (!c->SaveElement(&error))
            qWarning("default column not saved: %s", qPrintable(error));
    }
}

} // namespace qx
