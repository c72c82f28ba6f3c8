#pragma once
// The complex analysis' parameter dialog: creates or changes one item of the set (name, section, value
// kind, operation, script, cache option, name font). Opened modally by the complex-analysis window;
// accepted when it saved the item.
#include "audits/masscheck/MassCheckColumns.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TComplexCheckItem;
class TFullSeoAnalizForm;

class TAddNewParamInComplexAnalizForm : public QDialog {
    Q_OBJECT
public:
    // `item` null: a new item.
    TAddNewParamInComplexAnalizForm(TFullSeoAnalizForm *window, TComplexCheckItem *item);
    ~TAddNewParamInComplexAnalizForm() override;

    void UpdateButtonState();
    // The script button: the editor on the buffer (or its template); a compiled close sets the buffer.
    void EditScript();
    // OK: saves the item and closes; stays open on a taken name.
    void OkClick();
    // The font button's choice.
    void SetNameFont(const qx::MassCheckFont &font);
    // Keeps the placement ("AddComplexParamWND") whichever way the dialog closes.
    void done(int result) override;

    const QString &ScriptBuffer() const { return m_script; }
    void SetScriptBuffer(const QString &script);

    QLineEdit *Edit1 = nullptr;        // name
    QComboBox *ComboBox1 = nullptr;    // section
    QRadioButton *RadioButton1 = nullptr; // numeric
    QRadioButton *RadioButton2 = nullptr; // text
    QComboBox *ComboBox2 = nullptr;    // operation
    QGroupBox *GroupBox2 = nullptr;    // script
    QLabel *Label5 = nullptr;          // script status
    QPushButton *Button1 = nullptr;    // script button
    QGroupBox *GroupBox3 = nullptr;    // cache
    QCheckBox *CheckBox1 = nullptr;    // use the cache
    QLabel *Label6 = nullptr;
    QLineEdit *Edit2 = nullptr;        // cache identifier text
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;          // the identifier
    QLabel *Label9 = nullptr;
    QLineEdit *Edit3 = nullptr;        // days
    QPushButton *Panel1 = nullptr;     // name font
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void fillOperations(int select);
    bool numeric() const;

    TFullSeoAnalizForm *m_window;
    TComplexCheckItem *m_item;
    QString m_script;
    bool m_scriptSet = false;
    qx::MassCheckFont m_font;
};
