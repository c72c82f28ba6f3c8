#pragma once
// The proxy export dialog "Сохранение прокси серверов": the line template, which proxies (ComboBox1, the
// eight filters), the empty-separator rule and the target file. "&OK" asks for the file; an existing file
// is overwritten only after "Yes" to the question, and "No" keeps the dialog open. The checker window
// builds and writes the lines from FFileName after the dialog was confirmed.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TDefaultMessageBox;

class TSaveProxyListForm : public QDialog {
    Q_OBJECT
public:
    enum Filter { AllServers, SelectedServers, WorkingServers, FailedServers, UncheckedServers, HttpOnly, Socks4Only,
                  Socks5Only };

    explicit TSaveProxyListForm(QWidget *parent = nullptr);

    // The file chosen in the dialog; empty when none.
    QString FFileName;
    // Asks for the target file (a save dialog by default; tests put their own).
    std::function<QString()> ChooseFile;

    QLineEdit *Edit1;            // line template
    QComboBox *ComboBox1;        // filter
    QCheckBox *CheckBox1;        // "Удалять разделитель при пустом значении"
    QPushButton *Button2;        // "&OK"
    QPushButton *Button1;        // "&Отмена"
    TDefaultMessageBox *mess1;

private:
    void confirm();
};
