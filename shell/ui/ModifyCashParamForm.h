#pragma once
// The cache option dialog "Изменение параметра": the use flag, the keep-days (1 .. 100, changed only
// through the spin arrows) and, for options a script created, the name. "&OK" is enabled only while
// the keep-days are a whole number above 0 and, when the name field is enabled, the trimmed name is not
// empty. OK sets the tag 1.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TModifyCashParamForm : public QDialog {
    Q_OBJECT
public:
    explicit TModifyCashParamForm(QWidget *parent = nullptr);

    int Tag() const { return m_tag; }
    // The OK rule over the two fields' texts.
    static bool CanConfirm(const QString &days, bool nameEnabled, const QString &name);

    QCheckBox *CheckBox1;
    QSpinBox *UpDown1;
    QLineEdit *Edit2;
    QPushButton *Button1; // "&Отмена"
    QPushButton *Button2; // "&OK"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOk();
    int m_tag = 0;
};
