// The chart settings dialog, driven through its controls: the enable rules, when OK is refused, and
// what OK writes into the chart.
#include "shell/ui/charts/GraphParamsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each case gets a fresh chart and dialog and changes a single field, so one bad text cannot carry
// over into the next case. The accepted cases also rely on a default chart filling the other
// fields with values that OK allows.
TEST(GraphParamsForm, OkNeedsWholeNumbersAndGridSteps)
{
    struct Case {
        int edit;
        const char *text;
        bool ok;
    };
    const Case cases[] = {
        {1, "12", true}, {1, "1.5", false}, {1, "", false}, {5, "0", false}, {8, "0", false},
        {8, "-2", false}, {5, "3", true},   {19, "abc", false},
    };
    for (const Case &c : cases) {
        TGraphPlotClass chart;
        TGraphParamsForm dialog(&chart);
        dialog.Edit(c.edit)->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(dialog.Button2->isEnabled(), c.ok) << c.edit << ' ' << c.text;
        // Calls the handler directly, because click() does nothing on a disabled button. This way
        // the handler's own refusal is tested apart from the button's state.
        dialog.Button2Click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.ok) << c.edit << ' ' << c.text;
    }
    // the radius counts only while circles are on: a disabled field may hold anything
    TGraphPlotClass chart;
    TGraphParamsForm dialog(&chart);
    dialog.Edit(11)->setText("x");
    EXPECT_FALSE(dialog.Button2->isEnabled());
    // The "x" stays in the field. Switching the box off must both disable the field and work out
    // OK again, although no text changed.
    dialog.CheckBox(5)->setChecked(false);
    EXPECT_FALSE(dialog.Edit(11)->isEnabled());
    EXPECT_TRUE(dialog.Button2->isEnabled());
}

TEST(GraphParamsForm, EnableRules)
{
    TGraphPlotClass chart;
    TGraphParamsForm dialog(&chart);
    struct Rule {
        int check;
        QList<QWidget *> follows;
    };
    // Edit 11 also depends on check box 5, as the test above shows, so its row holds only while
    // box 5 keeps its initial checked state.
    const Rule rules[] = {
        {1, {dialog.Panel(1), dialog.CheckBox(2)}},
        {7, {dialog.Panel(7), dialog.CheckBox(8)}},
        {3, {dialog.Panel(2)}},
        {4, {dialog.Panel(6), dialog.CheckBox(5), dialog.Edit(11)}},
    };
    for (const Rule &r : rules) {
        // Going off first makes the later switch to on a real change, whatever state the box
        // started in; setChecked emits nothing when the state stays the same.
        for (bool on : {false, true}) {
            dialog.CheckBox(r.check)->setChecked(on);
            for (QWidget *w : r.follows)
                EXPECT_EQ(w->isEnabled(), on) << r.check << ' ' << w->objectName().toStdString();
        }
    }
}

TEST(GraphParamsForm, OkWritesTheChartAndKeepsTheValueColour)
{
    TGraphPlotClass chart;
    chart.valueFont.color = 0x123456;
    // The pickers belong to the class, not to one dialog, and answer at once where a modal dialog
    // would wait for a user.
    TGraphParamsForm::SetColorPicker([](QWidget *, QColor &c) {
        c = QColor(1, 2, 3);
        return true;
    });
    TGraphParamsForm::SetFontPicker([](QWidget *, QFont &f) {
        f = QFont("DejaVu Sans");
        f.setPixelSize(16);
        f.setBold(true);
        return true;
    });
    {
        TGraphParamsForm dialog(&chart);
        dialog.Edit(8)->setText("4");
        dialog.Edit(1)->setText("33");
        dialog.CheckBox(2)->setChecked(false);
        dialog.ComboBox1->setCurrentIndex(0);
        dialog.Panel(1)->click();
        dialog.Panel(6)->click();
        dialog.Button2->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(chart.yDivisions, 4);
    EXPECT_EQ(chart.topMargin, 33);
    EXPECT_FALSE(chart.gridDotted);
    EXPECT_EQ(chart.titlePosition, 0);
    // The chart keeps red in the lowest byte, so QColor(1, 2, 3) becomes 3 << 16 | 2 << 8 | 1 =
    // 0x030201.
    EXPECT_EQ(chart.gridColor, 0x030201);
    EXPECT_EQ(chart.valueFont.name, "DejaVu Sans");
    // The picked 16 pixels are stored as 12, which agrees with points at 96 dots per inch: 16 * 72
    // / 96 = 12.
    EXPECT_EQ(chart.valueFont.size, 12);
    EXPECT_EQ(chart.valueFont.style, 1);
    // A QFont carries no colour, so taking over the picked font must leave the old colour in
    // place.
    EXPECT_EQ(chart.valueFont.color, 0x123456);

    // Cancel changes nothing
    TGraphParamsForm dialog(&chart);
    dialog.Edit(8)->setText("9");
    dialog.Button1->click();
    EXPECT_EQ(chart.yDivisions, 4);
    // The pickers outlive the dialogs, so they are emptied here to keep them out of later tests in
    // the same process.
    TGraphParamsForm::SetColorPicker({});
    TGraphParamsForm::SetFontPicker({});
}

} // namespace
