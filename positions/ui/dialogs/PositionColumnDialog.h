/*
 * Declares the editor for one position-monitor column and the small name and code form for a
 * region row. The editor is built from a column list and, when editing, an existing column; its
 * control values are read through Values(), and after OK the resulting column through Column().
 * The region list, fonts, colours and script are held as members beside the controls. The picker
 * setter lets tests stand in for the nested dialogs.
 */
#pragma once
// "Создание нового показателя" / "Изменение показателя": a position-monitor column's name, type,
// operation, script, offered regions and look; and "Добавление\Изменение региона", one offered region.
#include "foundation/ui/helpers/CommandTable.h"
#include "positions/dialogs/PositionDialogRules.h"

#include <QDialog>
#include <functional>

// Only pointers to these types appear below, so forward declarations are enough; a source file
// that calls into them must include their headers itself.
class QButtonGroup;
class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTreeView;
class TPositionColumnListElement;
class TPositionColumnListElements;
class TPositionURLListElements;

namespace qx {
class ClickLabel;
// Replace the font and colour dialogs and the script editor (tests); empty functions restore them.
using PositionFontPicker = std::function<bool(QWidget *owner, PositionFont &font)>;
using PositionColorPicker = std::function<bool(QWidget *owner, TColor &color)>;
using PositionScriptEditor = std::function<bool(QWidget *owner, const QString &source, const QString &templateFile,
                                                QString &result)>;
void SetPositionDialogPickers(PositionFontPicker font, PositionColorPicker color, PositionScriptEditor script);
} // namespace qx

class TAddModifyRegionItemForm : public QDialog {
    Q_OBJECT
public:
    // Empty strings are valid here: the window catalog builds this form with both name and code
    // empty.
    TAddModifyRegionItemForm(QWidget *parent, const QString &name, const QString &code);
    void UpdateButtonState();
    QLineEdit *Edit1() const { return m_name; }
    QLineEdit *Edit2() const { return m_code; }
    int Tag = 0;

private:
    // Edit1() and Edit2() hand out these controls themselves and not their text, so read the entry
    // while the form object still exists.
    QLineEdit *m_name;
    QLineEdit *m_code;
    QPushButton *m_ok;
};

class TAddNewParamInPositionMonitorForm : public QDialog {
    Q_OBJECT
public:
    // `column` null: a new column of `columns`. `sites` (may be none) loses an edited column's history
    // when its type changes.
    TAddNewParamInPositionMonitorForm(QWidget *parent, TPositionColumnListElements *columns,
                                      TPositionColumnListElement *column, TPositionURLListElements *sites);

    void UpdateButtonState();
    void RadioGroup1Click();
    void Button3Click();
    void UpdateRegionPage();
    bool OnGetRegionYandex(const QString &name, const QString &code);
    // Row `row` edited, or (-1) a new one, through "Добавление\Изменение региона".
    void AddModifyRegionData(int row);
    void Label17Click();
    void Label15Click();
    void N7Click(int tag);
    void N10Click();
    void PopupMenu2Popup();
    void N1Click(int source);
    void Button2Click();
    bool CheckForModifyElementType();

    // What the controls hold now.
    qx::ColumnDialogValues Values() const;
    // The column made or edited by OK, or null.
    TPositionColumnListElement *Column() const { return m_column; }
    QMenu *RegionMenu() const { return m_regionMenu; }
    QMenu *ImportMenu() const { return m_importMenu; }
    QStandardItemModel *RegionModel() const { return m_regionModel; }
    QTreeView *RegionTree() const { return m_regions; }

private:
    QWidget *buildGeneralPage();
    QWidget *buildRegionsPage();
    QWidget *buildLookPage();
    QPushButton *fontPanel(int font, QWidget *parent);
    QPushButton *colorPanel(const char *name, QWidget *parent);
    void showFont(int font);
    void showColor(QPushButton *panel, TColor color);
    void loadValues(const qx::ColumnDialogValues &values);
    void addRegionRow(const QString &name, const QString &code, bool checked);
    void regionChecked(int row);
    void fillOperations(int type);

    // These three can be null. The window catalog builds the dialog with null for each, and the
    // registered column hook passes null sites when the owner is not a TPositionMonitorForm, so
    // check them before use.
    TPositionColumnListElements *m_columns;
    TPositionColumnListElement *m_column;
    TPositionURLListElements *m_sites;
    // Starts at -1, which is also what QButtonGroup gives as the checked id when no button is
    // checked, so it matches no button with an id of 0 or more.
    int m_lastType = -1;
    QString m_script;
    // A flag beside m_script, because an empty string alone could not tell a script set to empty
    // from one not set.
    bool m_scriptSet = false;
    std::array<qx::PositionFont, 10> m_fonts;
    // The braces matter: without them an array of raw pointers would hold indeterminate values
    // until filled, while here an unbuilt panel is null. The same goes for m_subTexts.
    std::array<QPushButton *, 10> m_fontPanels{};
    // Both defaults have three equal channels (255 and 240), so they give the same colour
    // whichever end of TColor holds red.
    TColor m_background = 0xFFFFFF;
    TColor m_splitLine = 0xF0F0F0;

    QTabWidget *m_pages = nullptr;
    QWidget *m_regionsPage = nullptr;
    QLineEdit *m_name = nullptr;
    QButtonGroup *m_types = nullptr;
    QComboBox *m_operations = nullptr;
    QComboBox *m_valueView = nullptr;
    QLabel *m_valueViewLabel = nullptr;
    QLabel *m_scriptState = nullptr;
    QPushButton *m_scriptButton = nullptr;
    QCheckBox *m_hidden = nullptr, *m_skipToday = nullptr, *m_charts = nullptr, *m_inMonitor = nullptr;
    QTreeView *m_regions = nullptr;
    QStandardItemModel *m_regionModel = nullptr;
    qx::ClickLabel *m_add = nullptr, *m_delete = nullptr, *m_change = nullptr, *m_import = nullptr;
    QLabel *m_count = nullptr;
    QMenu *m_regionMenu = nullptr;
    qx::CommandTable m_regionCommands; // the items of m_regionMenu
    QMenu *m_importMenu = nullptr;
    QMenu *m_importCopy = nullptr;
    QPushButton *m_background_panel = nullptr, *m_split_panel = nullptr;
    QComboBox *m_border = nullptr;
    std::array<QLineEdit *, 5> m_subTexts{};
    QLineEdit *m_offset = nullptr;
    QPushButton *m_ok = nullptr;
    QList<QWidget *> m_pageLooks;
    QList<QWidget *> m_differenceLooks;
    bool m_filling = false;
};
