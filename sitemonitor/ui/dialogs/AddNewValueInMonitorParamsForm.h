#pragma once
// The column dialog of the monitor: a parameter column's title, value type, parameter (a built-in id or
// a user script), flags, and the fonts, captions and colours the grid draws it with. OK writes the
// column; a changed parameter of an existing column drops the column's old history once the column is
// saved (after the user confirmed it).
#include <QDialog>
#include <QFont>
#include <QColor>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TColumnListElement;
class TColumnListElements;
class TURLListElements;

class TAddNewValueInMonitorParamsForm : public QDialog {
    Q_OBJECT
public:
    // `column`: the column to change, or null for a new one.
    TAddNewValueInMonitorParamsForm(QWidget *parent, TColumnListElements *columns, TURLListElements *sites,
                                    TColumnListElement *column);
    ~TAddNewValueInMonitorParamsForm() override;

    // Pickers the dialog opens (tests replace them): a font, a colour, and the script editor (answers
    // true with the compiled script's text). Empty functions restore Qt's dialogs and the script editor.
    using FontPicker = std::function<bool(QWidget *owner, QFont &font, QColor &color)>;
    using ColorPicker = std::function<bool(QWidget *owner, QColor &color)>;
    using ScriptEditor = std::function<bool(QWidget *owner, const QString &source, QString &result)>;
    static void SetPickers(FontPicker font, ColorPicker color, ScriptEditor script);

    // The column OK wrote (the new one for a new column); null before.
    TColumnListElement *Column() const { return m_written; }
    bool IsNewColumn() const { return !m_column; }

    void UpdateButtonState();
    void RadioGroup1Click(int type);
    void Button3Click();
    void Button2Click();
    const QString &ScriptText() const { return m_script; }

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QButtonGroup *RadioGroup1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLabel *Label8 = nullptr;
    QPushButton *Button3 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QPushButton *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr, *Panel6 = nullptr,
                *Panel7 = nullptr, *Panel8 = nullptr, *Panel9 = nullptr;
    QLineEdit *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QPushButton *Button1 = nullptr; // "&Отмена"
    QPushButton *Button2 = nullptr; // "&OK"

private:
    void setPageHeight(int height);
    void buildPage1(QWidget *page);
    void buildPage2(QWidget *page);
    void fillOperations(int type, int current);
    void loadColumn();
    void pickFont(QPushButton *panel);
    void pickColor(QPushButton *panel);
    void refreshPreview(QPushButton *panel, QLineEdit *source);
    void SetParamsData(TColumnListElement *column);
    int type() const;

    TColumnListElements *const m_columns;
    TURLListElements *const m_sites;
    TColumnListElement *const m_column;
    TColumnListElement *m_written = nullptr;
    int m_lastType = -1;
    QString m_script;
    bool m_scriptSet = false;
    QList<QWidget *> m_deviationControls;
    // The column's parameter as stored when the dialog opened: what a change is measured against, and
    // what the column takes back when the changed column could not be saved.
    struct Stored {
        QString title;
        uint8_t type = 0, action = 0, stringAction = 0;
        QString script;
    } m_stored;
};
