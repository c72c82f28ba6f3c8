#pragma once
// The proxy dialog "Прокси": host, port, user name, password (masked) and type of one proxy. "&OK" is
// enabled while the host is not empty and the port is a whole number; "&Отмена" is the default button,
// so Enter cancels. Callers set and read the four edits directly and trim themselves.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TProxyModiftForm : public QDialog {
    Q_OBJECT
public:
    explicit TProxyModiftForm(QWidget *parent = nullptr);
    ~TProxyModiftForm() override;

    int GetProxyType() const;
    void SetProxyType(int type);
    // The OK rule: a host and a port of optional blanks and sign, then digits, within 32 bits.
    static bool CanConfirm(const QString &host, const QString &port);
    // The stored password cannot be read back (`why`): the empty password field keeps it, and the note
    // under the field says so. Empty: no note.
    void SetPasswordProblem(const QString &why);

    QLineEdit *Host;
    QLineEdit *Port;
    QLineEdit *User;
    QLineEdit *Pass;
    QLabel *PassNote; // why the stored password cannot be read; hidden when it can
    QComboBox *ProxyType;
    QPushButton *Button2; // "&OK"
    QPushButton *Button1; // "&Отмена"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void updateOk();
};
