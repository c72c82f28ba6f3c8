#pragma once
// The mass-check window's two dialogs: the column dialog, which creates or edits one column definition
// and its grid column, and the URL list dialog, which collects URLs one per line.
#include "audits/masscheck/MassCheckColumns.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TMassCheckParamsForm;

namespace qx {
class LinkLabel;
}

class TAddNewMassCheckParamForm : public QDialog {
    Q_OBJECT
public:
    // `column` none: a new column; else the definition shown in grid column `gridColumn`.
    TAddNewMassCheckParamForm(TMassCheckParamsForm *owner, TMassCheckParamsColumn *column, int gridColumn);
    ~TAddNewMassCheckParamForm() override;

    // Reloads the operation list for the chosen value type and selects "Нет операции".
    void ComboBox1Change();
    void UpdateOkState();
    void Button1Click(); // "&OK"
    void Panel1Click();  // the font

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *Edit1;
    QComboBox *ComboBox1; // value type
    QComboBox *ComboBox2; // operation
    QCheckBox *CheckBox1; // hidden
    QPushButton *Panel1;  // shows the chosen font
    QPushButton *Button1, *Button2;

    // Picks the value font; none when cancelled. By default a font dialog.
    std::function<std::optional<QFont>(const QFont &current)> chooseFont;
    const qx::MassCheckFont &ValueFont() const { return m_font; }

protected:
    void done(int result) override;

private:
    void loadOperations(int type);
    void showFont();
    void apply(TMassCheckParamsColumn *column, int gridColumn);

    TMassCheckParamsForm *m_owner;
    TMassCheckParamsColumn *m_column;
    int m_gridColumn;
    qx::MassCheckFont m_font;
};

class TAddPagesListForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddPagesListForm(QWidget *parent = nullptr);
    ~TAddPagesListForm() override;

    // The file's lines replace the editor's; false (editor kept) when it cannot be read.
    bool LoadPagesFile(const QString &path, QString *error = nullptr);
    QStringList PageLines() const;
    void Label2Click(); // "Загрузить из файла"

    QLabel *Label1;
    QPlainTextEdit *Memo1;
    qx::LinkLabel *Label2;
    QMenu *PopupMenu1;
    QPushButton *Button1, *Button2;

    // Picks the file of "Загрузить из файла" (by default an open dialog) and shows a failure (by
    // default a message box).
    std::function<QString()> chooseFile;
    std::function<void(const QString &text)> showError;

protected:
    void done(int result) override;
};
