#pragma once
// The variable dialog "Изменение переменной": the variable's name as the group title, its value and its
// description.
#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

class TModifyVariable : public QDialog {
    Q_OBJECT
public:
    TModifyVariable(const QString &name, const QString &value, const QString &description,
                    QWidget *parent = nullptr);

    QGroupBox *GroupBox1;
    QLineEdit *Edit1; // "Значение"
    QLineEdit *Edit2; // "Описание переменной"
    QPushButton *Button1; // "&Отмена"
    QPushButton *Button2; // "&OK"
};
