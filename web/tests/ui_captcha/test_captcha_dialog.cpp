// The captcha dialog offscreen: its controls, OK only with an answer, Enter confirms, Cancel, the red
// notice, and the hook the captcha waiter calls.
#include "web/captcha/CaptchaStrings.h"
#include "web/captcha/EngineCaptchaWaiter.h"
#include "web/ui/captcha/KaptchaWaiterForm.h"

#include "web/tests/WhenModalShows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qx::test::WhenModalShows;

namespace {

// Drives the captcha dialog in two ways: directly as a form, and through the hook that
// RegisterCaptchaDialog installs. A hook call returns only when its modal dialog closes, so each
// test step hands its input to WhenModalShows beforehand, and the callback acts on the window once
// it is up. The fixture points QUORVEX_HOME at a temporary folder before each test.
class CaptchaDialogTest : public ::testing::Test {
protected:
    void SetUp() override { qputenv("QUORVEX_HOME", m_home.path().toUtf8()); }
    QTemporaryDir m_home;
};

QImage picture()
{
    QImage image(120, 50, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

TEST_F(CaptchaDialogTest, ControlsAndOkOnlyWithAnAnswer)
{
    TKaptchaWaiterForm form(picture());
    // Opens at its designed size or larger: its texts are never cut to keep it small.
    form.show();
    EXPECT_GE(form.width(), 313);
    EXPECT_GE(form.height(), 334);
    // Controls are looked up by object name, so renaming one in the form makes findChild return
    // null here.
    auto *prompt = form.findChild<QLabel *>("Label1");
    ASSERT_NE(prompt, nullptr);
    EXPECT_GE(prompt->width(), prompt->sizeHint().width());
    auto *edit = form.findChild<QLineEdit *>("Edit1");
    auto *ok = form.findChild<QPushButton *>("Button2");
    ASSERT_TRUE(edit && ok && form.findChild<QPushButton *>("Button1") && form.findChild<QLabel *>("HTMLabel1"));
    EXPECT_EQ(form.findChild<QLabel *>("Image1")->pixmap().size(), QSize(120, 50));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_FALSE(ok->isEnabled());
    // setText also emits textChanged, so the button has to follow changes made by code as well as
    // typing.
    edit->setText("x");
    EXPECT_TRUE(ok->isEnabled());
    edit->clear();
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(CaptchaDialogTest, HookEnterConfirmsCancelAndRedNotice)
{
    qx::RegisterCaptchaDialog();
    const qx::CaptchaDialogHook hook = qx::GetCaptchaDialogHook();
    ASSERT_TRUE(hook);

    QString notice;
    // The notice is copied inside the callback because the dialog may be gone once the hook
    // returns.
    WhenModalShows([&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Каптча [Yandex]"));
        notice = w->findChild<QLabel *>("HTMLabel1")->text();
        auto *edit = w->findChild<QLineEdit *>("Edit1");
        edit->setText("k7x2");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    });
    QString answer;
    qx::CaptchaDialogRequest request{QString::fromUtf8("Каптча [Yandex]"), picture(),
                                     qx::str::_captcha_error_text_yandex};
    EXPECT_TRUE(hook(request, answer));
    EXPECT_EQ(answer, "k7x2");
    EXPECT_TRUE(notice.contains("#FF0000"));

    WhenModalShows([](QWidget *w) { w->findChild<QPushButton *>("Button1")->click(); });
    request.notice.clear();
    // Only the return value tells a cancel here, since answer was already filled by the confirmed
    // run.
    EXPECT_FALSE(hook(request, answer));

    // Enter with an empty answer does not confirm; Escape then closes it unconfirmed.
    WhenModalShows([](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>("Edit1");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_TRUE(w->isVisible());
        // Something has to close the dialog, or the hook call below would never return.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(edit, &escape);
    });
    EXPECT_FALSE(hook(request, answer));
    // The hook is shared by the whole process, so it is emptied for whatever runs next.
    qx::SetCaptchaDialogHook({});
}

} // namespace
