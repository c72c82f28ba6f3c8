#pragma once
// "Синонимы для [%s]": picks one synonym of a word from its whole list, with a name filter (the pick
// list of the region pickers, in the form the synonymizer needs).
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

class TSynSelectSynonymForm : public QDialog {
    Q_OBJECT
public:
    // One row per synonym; the first row equal to `word` is focused and selected.
    TSynSelectSynonymForm(QWidget *parent, const QStringList &synonyms, const QString &word);
    QLineEdit *Edit1() const { return m_edit; }
    QTreeWidget *uList() const { return m_list; }
    QPushButton *OkButton() const { return m_ok; }
    // The focused row's text (empty when none).
    QString Chosen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Edit1Change();
    void UpdateList();
    void choose(int row);
    QLineEdit *m_edit = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};
