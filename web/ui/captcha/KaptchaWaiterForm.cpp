/*
 * Shows a captcha picture in a modal dialog and hands back the text the user types. The hook set
 * at registration builds a form for each request, runs it and reads the answer and the tag once
 * exec returns. The tag becomes 1 only through the OK button, so it alone tells an answer from a
 * cancelled dialog. Every close ends in done, which stores the window placement that the
 * constructor loads.
 */
#include "KaptchaWaiterForm.h"

#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "web/cache/GlobalErrorsLogList.h"
#include "web/captcha/CaptchaStrings.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kPlacement = QStringLiteral("CaptchaWaitWND");
}

TKaptchaWaiterForm::TKaptchaWaiterForm(const QImage &picture, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TKaptchaWaiterForm"));
    setWindowTitle(QString::fromUtf8("Каптча"));
    // The layout's minimum keeps every text whole (the Russian prompt is wider than the designed 313).
    resize(313, 334);

    auto *group = new QGroupBox(QString::fromUtf8("Изображение"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *scroll = new QScrollArea(group);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("Image1"));
    if (!picture.isNull())
        m_image->setPixmap(QPixmap::fromImage(picture));
    // The scroll area does not resize its widget by default, so the label must take the picture's
    // size itself. A larger picture then scrolls and a smaller one is centred.
    m_image->adjustSize();
    scroll->setWidget(m_image);
    scroll->setAlignment(Qt::AlignCenter);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(scroll);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    // The rule goes by object name because QLabel is itself a QFrame: a rule for the class would
    // draw a border round the notice as well.
    panel->setStyleSheet(QStringLiteral("#Panel1 { border: 1px solid palette(mid); border-radius: 8px; }"));
    m_notice = new QLabel(qx::str::_captcha_notice_text, panel);
    m_notice->setObjectName(QStringLiteral("HTMLabel1"));
    m_notice->setTextFormat(Qt::RichText);
    m_notice->setWordWrap(true);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_notice);

    auto *label = new QLabel(QString::fromUtf8("Введите символы, которые видите на картинке"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    label->setBuddy(m_edit);

    m_ok = new QPushButton(QString::fromUtf8("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Button2"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QString::fromUtf8("&Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("Button1"));
    // Without this, Cancel would become the default button when focused, and Enter would press it.
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, m_ok, m_cancel));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(panel);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    connect(m_edit, &QLineEdit::textChanged, this, [this] { edit1Change(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { button2Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { close(); });

    LoadFormLanguage(this);
    qx::LoadFormPositionAction(this, kPlacement, 0);
    // An empty field has sent no textChanged yet, so OK has to be disabled by hand here.
    edit1Change();
}

void TKaptchaWaiterForm::SetNotice(const QString &html)
{
    m_notice->setText(html);
}

// Any text enables OK, even a single space, as nothing is trimmed.
void TKaptchaWaiterForm::edit1Change()
{
    m_ok->setEnabled(!m_edit->text().isEmpty());
}

void TKaptchaWaiterForm::button2Click()
{
    if (!m_ok->isEnabled())
        return;
    // The tag and the answer are set before accept, since accept ends exec and the caller reads
    // both right after it.
    m_tag = 1;
    m_answer = m_edit->text();
    accept();
}

void TKaptchaWaiterForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
    edit1Change();
    QApplication::beep();
}

void TKaptchaWaiterForm::done(int result)
{
    // Every way out (OK, Cancel, Escape, the close box) passes here once.
    if (!m_placementSaved) {
        // The flag keeps a repeated done from saving twice. Saving comes before QDialog::done,
        // which hides the window.
        m_placementSaved = true;
        (void)qx::SaveFormPositionAction(this, kPlacement); // placement only: nothing to report
    }
    QDialog::done(result);
}

void qx::RegisterCaptchaDialog()
{
    // The hook creates widgets and blocks until the dialog closes, so it has to be called on the
    // GUI thread. The answer is assigned after a cancel too, so callers must go by the returned
    // bool.
    SetCaptchaDialogHook([](const CaptchaDialogRequest &request, QString &answer) {
        TKaptchaWaiterForm form(request.picture, QApplication::activeWindow());
        form.setWindowTitle(request.caption);
        if (!request.notice.isEmpty())
            form.SetNotice(request.notice);
        form.exec();
        answer = form.Answer();
        return form.Tag() == 1;
    });
    // The beep is queued to the application object, so it sounds from the GUI thread's event loop
    // whichever thread calls the hook, and the caller does not wait.
    TGlobalErrorsLogList::SetBeepHook([] {
        QMetaObject::invokeMethod(qApp, [] { QApplication::beep(); }, Qt::QueuedConnection);
    });
}

namespace qx {

void RegisterCaptchaInCatalog()
{
    // The catalog's window is built with a null picture, which leaves the image label empty.
    // "Button2" is the object name the constructor gives the OK button, so the two must stay the
    // same.
    RegisterCatalogWindow({QStringLiteral("TKaptchaWaiterForm"),
                           [](QWidget *parent) -> QWidget * { return new TKaptchaWaiterForm(QImage(), parent); },
                           QStringLiteral("Button2")});
}

} // namespace qx
