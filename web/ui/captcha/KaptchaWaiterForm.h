#pragma once
// The captcha dialog: the picture, a notice, the answer field, OK (only with an answer; Enter
// confirms) and Cancel. Tag is 1 when confirmed. RegisterCaptchaDialog makes it the dialog of every
// captcha waiter and gives the global error list its beep.
#include <QDialog>
#include <QImage>

class QLabel;
class QLineEdit;
class QPushButton;

class TKaptchaWaiterForm : public QDialog {
    Q_OBJECT
public:
    explicit TKaptchaWaiterForm(const QImage &picture, QWidget *parent = nullptr);

    int Tag() const { return m_tag; }
    QString Answer() const { return m_answer; }
    // Replaces the notice (HTML).
    void SetNotice(const QString &html);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void edit1Change();
    void button2Click();

    QLabel *m_image;
    QLabel *m_notice;
    QLineEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    int m_tag = 0;
    QString m_answer;
    bool m_placementSaved = false;
};

namespace qx {
void RegisterCaptchaDialog();
// The captcha dialog in the catalog of windows a test can open.
void RegisterCaptchaInCatalog();
} // namespace qx
