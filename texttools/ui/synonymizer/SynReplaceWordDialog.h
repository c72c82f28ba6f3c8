#pragma once
// "Замена на указанное слово": the word the user types to replace a word of the result.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TSynonimizerReplaceToSpecifyWordForm : public QDialog {
    Q_OBJECT
public:
    explicit TSynonimizerReplaceToSpecifyWordForm(QWidget *parent = nullptr);
    QLineEdit *Edit1() const { return m_edit; }
    QPushButton *OkButton() const { return m_ok; }
    // The typed word, as entered.
    QString Word() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Edit1Change();
    QLineEdit *m_edit = nullptr;
    QPushButton *m_ok = nullptr;
};
