#pragma once
// Find and replace in a script editor: the dialog with its find and replace pages and their histories
// (TForm30), the replace confirmation with its four buttons (TForm31), and the operations on the editor
// through QScintilla's own search.
#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class QsciScintilla;

namespace qx {

class TForm30;

// "Подтверждение на замену...": answers 2 "&Да", 1 "&Нет", 3 "&Заменить все", 0 "&Отмена". The default
// button is remembered for the whole program run; the arrows move it, Enter and the space bar press it.
class TForm31 : public QDialog {
    Q_OBJECT
public:
    explicit TForm31(QWidget *parent = nullptr);
    int Answer() const { return m_answer; }
    // The default button (0 Да, 1 Нет, 2 Заменить все, 3 Отмена), shared by every confirmation.
    static int DefaultButton();
    static void SetDefaultButton(int index);
    QPushButton *Button(int index) const { return m_buttons[index]; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override {}   // closes only through its buttons

private:
    void press(int index);
    void applyDefault();
    QPushButton *m_buttons[4];
    int m_answer = 0;
};

class TForm30 : public QDialog {
    Q_OBJECT
public:
    enum Operation { Find, Replace };
    struct Hooks {
        // "Совпадений не найдено!" under "Информация!"; default: a message box.
        std::function<void(const QString &text, const QString &caption)> message;
        // The confirmation's answer for the occurrence selected now; default: TForm31 at the caret.
        std::function<int(QsciScintilla *editor)> confirm;
    };

    explicit TForm30(QWidget *parent = nullptr);
    Hooks &GetHooks() { return m_hooks; }

    // Ctrl+F / Ctrl+R / F3 of the editor window: with `next`, repeat the last operation at once;
    // otherwise open the page modally with the word at the caret and run the operation when confirmed.
    void FindInRedactor(QsciScintilla *editor, const QString &caption, bool next);
    void ReplaceInRedactor(QsciScintilla *editor, const QString &caption);

    // The operations on the dialog's editor; false when nothing was found (after the message).
    bool RunLastOperation();
    bool DoFind();
    bool DoReplaceConfirmed();
    int DoReplaceAll();

    QTabWidget *Pages;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;   // find text, replace text, replacement
    QComboBox *ComboBox4, *ComboBox5;               // find page: scope, direction
    QComboBox *ComboBox6, *ComboBox7;               // replace page: direction, scope
    QCheckBox *CheckBox1;                           // match case (find page only)
    QPushButton *FindButton, *FindNextButton, *OkButton, *ReplaceAllButton;
    QStringList History1, History2, History3;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void record(QComboBox *box, QStringList &history);
    bool search(const QString &text, bool matchCase, int direction, int scope);
    void notFound();
    static QString wordAtCaret(QsciScintilla *editor);

    QsciScintilla *m_editor = nullptr;
    Operation m_last = Find;
    bool m_findConfirmed = false, m_replaceConfirmed = false;
    Hooks m_hooks;
};

} // namespace qx
