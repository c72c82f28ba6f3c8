#pragma once
// The base editor's two dialogs: the add-word dialog (a word, its normal forms offered by the
// morphology, and further words one per line) and the text import's format dialog (the two separators).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QsciScintilla;

namespace qx {
class ClickLabel;
class EditorPopup;
class SynMorphology;
// Whether the add-word dialog takes `c` as a typed character.
bool SynBaseWordCharAllowed(QChar c);
} // namespace qx

class TAddNewWordInDataBaseForm : public QDialog {
    Q_OBJECT
public:
    // `morphy` (may be null: the two links stay off) is not owned.
    TAddNewWordInDataBaseForm(QWidget *parent, qx::SynMorphology *morphy);

    QString Word() const;
    QStringList Words() const;
    // The links' commands (Tag 0: the normal forms into the drop-down; 1: every form into the list).
    void LinkClick(int tag);
    void UpdateState();

    QComboBox *ComboBox1 = nullptr;
    qx::ClickLabel *Label2 = nullptr; // "Нормальная форма"
    qx::ClickLabel *Label3 = nullptr; // "Все формы слова"
    QsciScintilla *Memo1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    qx::EditorPopup *PopupMenu1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qx::SynMorphology *m_morphy;
};

class TGetFormatImportDataBaseForm : public QDialog {
    Q_OBJECT
public:
    // `iniPath`: "dboptions.ini", read here and written on OK.
    TGetFormatImportDataBaseForm(QWidget *parent, const QString &iniPath);

    QString WordSeparator() const;
    QString SynonymSeparator() const;
    void UpdateState();
    void accept() override;

    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLabel *Label4 = nullptr; // the example
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_iniPath;
};
