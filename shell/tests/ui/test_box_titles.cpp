// The monitors' message boxes (a site that does not answer when it is added, a refused column...) are
// titled with the program's caption, as every other box of the program, never with a word of their own.
#include "foundation/testsupport/QStringPrinter.h"
#include "shell/ui/MonitorAsker.h"
#include "web/tests/WhenModalShows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

TEST(MessageBoxTitles, MonitorBoxesCarryTheProgramsCaption)
{
    QString title;
    qx::test::WhenModalShows([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(qx::AskMonitor(nullptr, QStringLiteral("Ошибка обращения к сайту"), TDefaultMessageBox::mError,
                             TDefaultMessageBox::mOK),
              TDefaultMessageBox::mrOk);
    EXPECT_FALSE(QApplication::applicationDisplayName().isEmpty());
    EXPECT_EQ(title, QApplication::applicationDisplayName());
}
