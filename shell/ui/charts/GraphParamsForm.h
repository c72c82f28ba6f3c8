#pragma once
// The chart settings dialog: every drawing setting of a history chart (margins, grid, axes, labels,
// points, title, legend). It changes nothing until OK, which is refused while an enabled field holds no
// whole number or a grid step count is not above 0; OK writes the controls into the chart (the value
// font without its colour) and accepts. The colour and font dialogs are replaceable for tests.
#include "shell/charts/GraphPlotClass.h"

#include <QDialog>
#include <QMap>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TGraphParamsForm : public QDialog {
    Q_OBJECT
public:
    // True with the chosen colour / font; an empty function restores Qt's dialogs.
    using ColorPicker = std::function<bool(QWidget *parent, QColor &color)>;
    using FontPicker = std::function<bool(QWidget *parent, QFont &font)>;
    static void SetColorPicker(ColorPicker picker);
    static void SetFontPicker(FontPicker picker);
    // The colour dialog in force (the graph windows' line colours use it too).
    static bool PickColor(QWidget *parent, QColor &color);

    explicit TGraphParamsForm(TGraphPlotClass *chart, QWidget *parent = nullptr);

    void UpdateButtonState();
    void Button2Click();
    void Panel1Click(QPushButton *panel);
    void Panel2Click(QPushButton *panel);

    QLineEdit *Edit(int n) const { return m_edits.value(n); }
    QCheckBox *CheckBox(int n) const { return m_checks.value(n); }
    QPushButton *Panel(int n) const { return m_panels.value(n); }
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Отмена"
    QPushButton *Button2 = nullptr; // "&OK"

private:
    void showColour(QPushButton *panel, TColor colour);
    void showFont(QPushButton *panel, const qx::chart::ChartFont &font);

    TGraphPlotClass *m_chart;
    QMap<int, QLineEdit *> m_edits;
    QMap<int, QCheckBox *> m_checks;
    QMap<int, QPushButton *> m_panels;
    QMap<QPushButton *, TColor> m_colours;
    QMap<QPushButton *, qx::chart::ChartFont> m_fonts;
};

namespace qx {
// The chart settings dialog for the walk over every window.
void RegisterChartWindowsInCatalog();
} // namespace qx
