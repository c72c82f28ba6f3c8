#pragma once
// The back-link checker's small dialogs: the rule dialog, the add-pages and change-rules dialogs (both
// over one rule-list panel), the name prompt and the save-list dialog. Each keeps its place and applies
// the interface language; OK is Accepted.
#include "audits/backlink/BackLinkPageModel.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
namespace qx {
class LinkLabel;
}

class TSetRuleOfCheckURLLinkForm : public QDialog {
    Q_OBJECT
public:
    // `rule`: the rule shown at first (none: a new rule).
    explicit TSetRuleOfCheckURLLinkForm(const TBackLinkCheckListRule *rule = nullptr, QWidget *parent = nullptr);
    ~TSetRuleOfCheckURLLinkForm() override;

    qx::BackLinkRuleValues Values() const;
    void SetValues(const qx::BackLinkRuleValues &values);
    // Shows the page of the chosen type and enables OK by its values.
    void ComboBox1Change();

    QComboBox *ComboBox1; // the rule types
    QStackedWidget *Pages;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4; // NOFOLOW NOINDEX INDEX FOLOW
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;           // holder tag, styles, forbidden tag, from, to
    QPushButton *Button1, *Button2;                             // "&OK", "Отмена"

private:
    bool m_filling = false;
};

// The group "Правила проверки ссылки": the rule list and its five buttons.
class TBackLinkRuleListPanel : public QWidget {
    Q_OBJECT
public:
    explicit TBackLinkRuleListPanel(QWidget *parent = nullptr);

    qx::BackLinkRuleList &Rules() { return m_rules; }
    // The list shows the rules again.
    void Reload();
    void UpdateButtons();

    void MoveUp();
    void MoveDown();
    void AddRule();
    void ChangeRule();
    void DeleteRule();

    QListWidget *ListBox1;
    QPushButton *Button3, *Button4, *Button5, *Button6, *Button7; // up, down, add, delete, change

    // Errors the commands raise ("No Object data in rule."); by default a message box.
    std::function<void(const QString &)> onError;

private:
    qx::BackLinkRuleList m_rules;
};

class TAddNewPagesInCheckBackSetLinkForm : public QDialog {
    Q_OBJECT
public:
    // `listFolder`: where the defaults live (projects/list/ when empty).
    explicit TAddNewPagesInCheckBackSetLinkForm(QWidget *parent = nullptr, const QString &listFolder = QString());
    ~TAddNewPagesInCheckBackSetLinkForm() override;

    // The file's lines replace the page box; false (box kept) when it cannot be read.
    bool LoadPagesFile(const QString &path, QString *error = nullptr);
    QStringList PageLines() const;
    void LoadParams();
    void SaveParams(bool ok);
    void Label2Click(); // "Загрузить из файла"

    QLabel *Label1;
    QPlainTextEdit *Memo1;
    qx::LinkLabel *Label2;
    QMenu *PopupMenu1;
    QGroupBox *GroupBox1;
    TBackLinkRuleListPanel *RuleList;
    QCheckBox *CheckBox1; // "Запомнить правила по умолчанию"
    QPushButton *Button1, *Button2;

    // Picks the file of "Загрузить из файла"; by default an open dialog.
    std::function<QString()> chooseFile;

protected:
    void done(int result) override;

private:
    QString m_listFolder;
};

class TChangeRuleOfFindBackLinkSetForm : public QDialog {
    Q_OBJECT
public:
    explicit TChangeRuleOfFindBackLinkSetForm(const std::vector<TBackLinkCheckListItem *> &pages,
                                              QWidget *parent = nullptr);
    ~TChangeRuleOfFindBackLinkSetForm() override;

    QLabel *Label1;
    QGroupBox *GroupBox1;
    TBackLinkRuleListPanel *RuleList;
    QPushButton *Button1, *Button2;

protected:
    void done(int result) override;
};

class TSetStringValueForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetStringValueForm(QWidget *parent = nullptr);
    ~TSetStringValueForm() override;

    // `validate` decides whether OK is enabled for the trimmed text (none: always).
    void Setup(const QString &label, const QStringList &choices, const QString &current,
               std::function<bool(const QString &)> validate);
    QString Value() const;

    QLabel *Label1;
    QComboBox *ComboBox1;
    QPushButton *Button1, *Button2;

protected:
    void done(int result) override;

private:
    void updateOk();
    std::function<bool(const QString &)> m_validate;
};

class TSavePagesListOnCheckLinkBackForm : public QDialog {
    Q_OBJECT
public:
    explicit TSavePagesListOnCheckLinkBackForm(QWidget *parent = nullptr);

    int Choice() const;
    QString FileName() const { return m_fileName; }
    // OK: asks for the file; closes with OK only when one was chosen.
    void Button1Click();

    QLabel *Label1;
    QComboBox *ComboBox1;
    QPushButton *Button1, *Button2;

    // Picks the file to write; by default a save dialog.
    std::function<QString()> chooseFile;

private:
    QString m_fileName;
};
