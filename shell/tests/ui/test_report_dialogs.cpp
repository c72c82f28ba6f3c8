// The report options dialog and the export template dialog, driven as a user would under the offscreen
// platform; the file, question and colour dialogs are replaced so that nothing waits for a person.
#include "foundation/ini/IniFile.h"
#include "shell/reports/ExcelReportCreater.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/ExcelReportWindowForm.h"
#include "shell/ui/FormatExportForm.h"
#include "web/tests/WhenModalShows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Delivers a left press and release straight to the widget, bypassing the window system and any
// hit testing. Both run synchronously, so the effects can be checked as soon as it returns. The
// default point has a negative x, which stands for the centre of the widget.
void click(QWidget *w, QPoint at = QPoint(-1, -1))
{
    if (at.x() < 0)
        at = w->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The buttons argument describes the state after the event, so it is NoButton here, while the
    // press reports the left button as held.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    // A non-fatal check: it prints the name that was not found, and the null pointer still goes
    // back to the caller.
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Each test gets its own fixture object and so its own empty temporary directory. Dialogs made
// within one test share the same ini file, which is how a later dialog can be checked for what an
// earlier one saved.
struct ReportDialog : ::testing::Test {
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(QStringLiteral("xlreportwnd.ini")); }
    QStringList questions;
    // An empty string makes the replaced file chooser act as if the user had cancelled.
    QString chosen = QStringLiteral("report.xls");
    bool answer = true;

    std::unique_ptr<TExcelReportWindowForm> make()
    {
        auto form = std::make_unique<TExcelReportWindowForm>(nullptr, ini());
        // Both lambdas capture the fixture, not copies of its fields, so a test can change chosen
        // or answer after make() and the next click sees the new value. The form must not outlive
        // the fixture.
        form->SetFileChooser([this](const QString &) {
            return chosen.isEmpty() ? QString() : dir.filePath(chosen);
        });
        form->SetQuestion([this](const QString &text) {
            questions << text;
            return answer;
        });
        // The last argument is the initial mark: one line starts checked and one unchecked, so
        // unchecking the first is enough to leave nothing selected.
        form->AddParam(QStringLiteral("Pages"), QStringLiteral("pages"), true);
        form->AddParam(QStringLiteral("Links"), QStringLiteral("links"), false);
        form->show();
        return form;
    }
    QStringList sectionKeys(const char *section)
    {
        // Opens the ini file anew on each call, so the keys come from what the dialog has written
        // to disk by then.
        TMemIniFile file(ini());
        return file.ReadSection(QString::fromLatin1(section));
    }
};

TEST_F(ReportDialog, EnableRules)
{
    auto form = make();
    auto *ok = child<QPushButton>(form.get(), "Button1");
    auto *list = child<QListWidget>(form.get(), "pList");
    EXPECT_TRUE(ok->isEnabled());
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(ok->isEnabled()); // nothing checked
    // A click on a line's text toggles its mark.
    list->scrollToItem(list->item(1));
    // The rectangle is in viewport coordinates, hence the scroll before it and the click on the
    // viewport rather than the list. Four pixels in from the right edge keeps the point away from
    // the check box at the left of the row.
    const QRect r = list->visualItemRect(list->item(1));
    click(list->viewport(), QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(ok->isEnabled());
    // The result holds the values given as the second argument of AddParam, not the captions.
    EXPECT_EQ(form->CheckedObjects(), QVariantList{QStringLiteral("links")});

    auto *useDates = child<QCheckBox>(form.get(), "CheckBox4");
    auto *from = child<QDateEdit>(form.get(), "df1");
    EXPECT_FALSE(useDates->isChecked());
    EXPECT_FALSE(from->isEnabled());
    useDates->click();
    EXPECT_TRUE(from->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(form.get(), "df2Checked")->isEnabled());
}

TEST_F(ReportDialog, OkSavesEverythingWhenRemembered)
{
    auto form = make();
    child<QCheckBox>(form.get(), "CheckBox1")->setChecked(false);
    child<QComboBox>(form.get(), "ComboBox1")->setCurrentIndex(1);
    // Must be set before the label is clicked, because that click asks for the colour at once.
    form->SetColorChooser([](int32_t) { return std::optional<int32_t>(0x123456); });
    click(child<qx::ClickLabel>(form.get(), "Label4"));
    EXPECT_EQ(form->UpColor(), 0x123456);
    form->FFileName = QStringLiteral("site.ru");
    child<QPushButton>(form.get(), "Button1")->click();
    EXPECT_EQ(form->Tag(), 1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The chosen path replaces the preset name, and .xlsx is appended rather than swapped in:
    // report.xls becomes report.xls.xlsx.
    EXPECT_EQ(form->FFileName, dir.filePath(QStringLiteral("report.xls.xlsx")));
    // This count covers all the keys saved when remembering is on, so adding or dropping a saved
    // option means changing it.
    EXPECT_EQ(sectionKeys("h").size(), 13);
    EXPECT_FALSE(sectionKeys("ExcelReportFWND").isEmpty());

    // The next dialog opens with those choices, and they reach a report.
    auto again = make();
    EXPECT_FALSE(child<QCheckBox>(again.get(), "CheckBox1")->isChecked());
    EXPECT_EQ(child<QComboBox>(again.get(), "ComboBox1")->currentIndex(), 1);
    EXPECT_EQ(again->UpColor(), 0x123456);
    TExcelReportCreater report;
    again->ApplyTo(report);
    EXPECT_FALSE(report.FShowDeviations);
    EXPECT_EQ(report.FSortOrder, 1);
}

TEST_F(ReportDialog, NotRememberedAndCancelled)
{
    auto form = make();
    // CheckBox5 decides whether the choices are remembered. When it is off, OK writes just the key
    // default, which keeps that decision itself for the next dialog.
    child<QCheckBox>(form.get(), "CheckBox5")->setChecked(false);
    child<QCheckBox>(form.get(), "CheckBox2")->setChecked(false);
    child<QPushButton>(form.get(), "Button1")->click();
    EXPECT_EQ(form->Tag(), 1);
    EXPECT_EQ(sectionKeys("h"), QStringList{QStringLiteral("default")});
    auto again = make();
    EXPECT_FALSE(child<QCheckBox>(again.get(), "CheckBox5")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(again.get(), "CheckBox2")->isChecked()); // not remembered

    // Starts again without saved settings, so an empty section h afterwards shows that cancelling
    // wrote no choices. The ExcelReportFWND section is written even on cancel.
    QFile::remove(ini());
    auto cancelled = make();
    child<QCheckBox>(cancelled.get(), "CheckBox3")->setChecked(false);
    child<QPushButton>(cancelled.get(), "Button2")->click();
    EXPECT_EQ(cancelled->Tag(), 0);
    EXPECT_TRUE(sectionKeys("h").isEmpty());
    EXPECT_FALSE(sectionKeys("ExcelReportFWND").isEmpty());
}

TEST_F(ReportDialog, FileChoices)
{
    // The file has to exist on disk for the overwrite question to be asked; its content does not
    // matter.
    QFile existing(dir.filePath(QStringLiteral("old.xlsx")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    auto form = make();
    auto *ok = child<QPushButton>(form.get(), "Button1");

    chosen.clear(); // the save dialog cancelled: nothing happens
    ok->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Tag(), 0);

    chosen = QStringLiteral("old.xlsx");
    answer = false; // overwrite refused: the dialog stays open
    ok->click();
    // Fatal, because first() below needs a non-empty list. A count of one also shows that the
    // cancelled choice before it asked nothing.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(),
              QStringLiteral("Файл %1 существует! Файл будет перезаписан. Продолжить?").arg(dir.filePath(chosen)));
    EXPECT_TRUE(form->isVisible());
    answer = true;
    ok->click();
    EXPECT_EQ(form->Tag(), 1);
    // A name that already ends in .xlsx is kept as it is.
    EXPECT_EQ(form->FFileName, dir.filePath(QStringLiteral("old.xlsx")));
}

// The real save dialog is titled in the interface language.
TEST_F(ReportDialog, TheSaveDialogSpeaksTheInterfaceLanguage)
{
    // Built directly instead of through make(), which would replace the file chooser and keep the
    // real dialog from appearing.
    TExcelReportWindowForm real(nullptr, ini());
    real.AddParam(QStringLiteral("Pages"), QStringLiteral("pages"), true);
    real.show();
    QString title;
    // Has to be set up before the click, since the modal dialog holds up click() until it is
    // closed. Rejecting it counts as a cancelled choice, so the form stays visible.
    qx::test::WhenModalOfTypeShows<QFileDialog>([&](QFileDialog *d) {
        title = d->windowTitle();
        d->reject();
    });
    child<QPushButton>(&real, "Button1")->click();
    EXPECT_EQ(title, QString::fromUtf8("Файл отчета"));
    EXPECT_TRUE(real.isVisible());
}

TEST_F(ReportDialog, UnreadableDateOpensWithToday)
{
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The ini must be in place before the form is made. Dates are read as day.month.year, so
    // 05.06.2023 is 5 June; the unreadable one falls back alone, without affecting the other date
    // or usedates.
    f.write("[h]\nusedates=1\ndf1dd=not a date\ndf2dd=05.06.2023\n");
    f.close();
    auto form = make();
    EXPECT_EQ(child<QDateEdit>(form.get(), "df1")->date(), QDate::currentDate());
    EXPECT_EQ(child<QDateEdit>(form.get(), "df2")->date(), QDate(2023, 6, 5));
    EXPECT_TRUE(child<QDateEdit>(form.get(), "df1")->isEnabled());
}

TEST(FormatExport, PlaceholderGoesToTheCaret)
{
    TFormatExportForm form;
    form.show();
    QPlainTextEdit *edit = form.edit1();
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("[position]  :  [urlsite]  : [cyurl] : [prurl] :  [urltitle]"));
    edit->setPlainText(QStringLiteral("ab"));
    QTextCursor caret = edit->textCursor();
    caret.setPosition(1);
    // textCursor() returns a copy, so the moved caret has no effect until it is set back.
    edit->setTextCursor(caret);
    click(form.Placeholder(QStringLiteral("[urlsite]")));
    EXPECT_EQ(form.TemplateText(), QStringLiteral("a[urlsite]b"));
    // The caret ends up after the inserted text, so the second placeholder follows the first: a|b,
    // then a[urlsite]|b, then a[urlsite][cyurl]|b.
    click(form.Placeholder(QStringLiteral("[cyurl]")));
    EXPECT_EQ(form.TemplateText(), QStringLiteral("a[urlsite][cyurl]b"));
    EXPECT_EQ(form.Tag(), 0);
    form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    EXPECT_EQ(form.Tag(), 1);

    // Enter in the template confirms the dialog (its line breaks are dropped anyway) and types none.
    TFormatExportForm typed;
    typed.show();
    typed.edit1()->setFocus();
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        typed.edit1()->setPlainText(QStringLiteral("[urlsite]"));
        // The Enter key on the number pad has its own key code and arrives with the keypad
        // modifier, so both variants are tried.
        QKeyEvent enter(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::sendEvent(typed.edit1(), &enter);
        EXPECT_EQ(typed.Tag(), 1) << key;
        EXPECT_EQ(typed.result(), QDialog::Accepted) << key;
        EXPECT_EQ(typed.TemplateText(), QStringLiteral("[urlsite]")) << key;
    }
}

} // namespace
