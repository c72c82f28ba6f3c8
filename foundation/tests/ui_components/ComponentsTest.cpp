// The small components: message box flags, captions and answers (a user's and an answerer's); long
// texts in an editor; the file runner's codes and signals; the folder picker's answers.
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/EBrouserFolderDlg.h"
#include "foundation/ui/components/FileRun.h"
#include "foundation/ui/components/LongPlainText.h"
#include "foundation/testsupport/WaitFor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using MB = TDefaultMessageBox;

// Runs `act` on the modal window once it is up.
void WhenModalShows(std::function<void(QWidget *)> act)
{
    // The timer lives on the heap because this function returns at once, before the caller enters
    // the blocking Execute(). Its ticks are delivered by the modal window's own event loop, so the
    // call must come before the one that blocks. One call answers one window; a second box needs a
    // second call.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // Both captures are copies, since the parameters are gone when the timer fires. What `act`
    // itself captures by reference must outlive the modal call, which holds when both stand in the
    // same scope.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped before the action is queued, so a further tick during a long `act` cannot
            // queue it a second time. The timer is inside its own timeout signal here, hence
            // deleteLater() and not delete.
            timer->stop();
            timer->deleteLater();
            // Outside the timer's own signal: `act` may wait, and the timer goes meanwhile.
            QMetaObject::invokeMethod(w, [act, w] { act(w); }, Qt::QueuedConnection);
        }
    });
    timer->start();
}

// Each property adds its own term and the terms follow the Win32 MessageBox flags. The first case
// is 32 for the question icon + 4 for Yes/No + 256 for the second default button = 292. The first
// default button and the application modality add 0, so the plain OK box with no sound gives 0.
TEST(DefaultMessageBoxTest, FlagsAreTheSumOfTheProperties)
{
    struct Case {
        MB::TSound sound;
        MB::TButtonsM buttons;
        MB::TModality modality;
        MB::TDefButton def;
        bool help;
        int flags;
    };
    const Case cases[] = {
        {MB::mQuestion, MB::mYesNo, MB::mApplication, MB::mSecond, false, 292},
        {MB::mInformation, MB::mOK, MB::mApplication, MB::mFirst, false, 64},
        {MB::mNone, MB::mOK, MB::mApplication, MB::mFirst, false, 0},
        {MB::mError, MB::mOKCancel, MB::mSystemModal, MB::mFirst, true, 16 + 1 + 4096 + 16384},
        {MB::mWarning, MB::mAbortRetryIgnore, MB::mTaskModal, MB::mThird, false, 48 + 2 + 8192 + 512},
        {MB::mQuestion, MB::mYesNoCancel, MB::mApplication, MB::mFourth, true, 32 + 3 + 16384 + 768},
        {MB::mNone, MB::mRetryCancel, MB::mApplication, MB::mFirst, false, 5},
    };
    for (const Case &c : cases) {
        MB box;
        box.setsound(c.sound);
        box.setbutton(c.buttons);
        box.setmodal(c.modality);
        box.setdefbut(c.def);
        box.sethelp(c.help);
        EXPECT_EQ(box.Flags(), c.flags);
    }
}

// The cases cover the codes 1 to 7 once each, in the Win32 order: OK, Cancel, Abort, Retry,
// Ignore, Yes, No. They must not depend on which button set shows the button, as callers compare
// the plain number.
TEST(DefaultMessageBoxTest, ExecuteReturnsTheCodeOfThePressedButton)
{
    struct Case {
        MB::TButtonsM buttons;
        QMessageBox::StandardButton press;
        int code;
    };
    const Case cases[] = {
        {MB::mOK, QMessageBox::Ok, 1},          {MB::mOKCancel, QMessageBox::Cancel, 2},
        {MB::mAbortRetryIgnore, QMessageBox::Abort, 3}, {MB::mRetryCancel, QMessageBox::Retry, 4},
        {MB::mAbortRetryIgnore, QMessageBox::Ignore, 5}, {MB::mYesNoCancel, QMessageBox::Yes, 6},
        {MB::mYesNo, QMessageBox::No, 7},
    };
    for (const Case &c : cases) {
        MB box;
        box.setbutton(c.buttons);
        box.SetText(QStringLiteral("Продолжить?"));
        // Capturing the loop's `c` by reference works because Execute() does not return before the
        // click. An ASSERT in here leaves only the lambda, not the test.
        WhenModalShows([&](QWidget *w) {
            auto *mb = qobject_cast<QMessageBox *>(w);
            ASSERT_TRUE(mb);
            mb->button(c.press)->click();
        });
        EXPECT_EQ(box.Execute(), c.code) << int(c.press);
    }
}

TEST(DefaultMessageBoxTest, BlankCaptionShowsTheApplicationTitleAndTheDefaultButtonIsSet)
{
    // The display name belongs to the whole application, so it stays set for tests that run later
    // in the same process.
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvex"));
    MB box;
    // A caption of blanks counts as no caption: it is trimmed first, and the empty rest gives way
    // to the application's title.
    box.SetCaption(QStringLiteral("   "));
    box.SetText(QStringLiteral("Удалить?"));
    box.setbutton(MB::mYesNo);
    box.setdefbut(MB::mSecond);
    box.setsound(MB::mQuestion);
    QString title, text;
    bool noIsDefault = false;
    // Starts as a value the box must not have, so the icon check below cannot pass when the lambda
    // never ran.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModalShows([&](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(mb);
        title = mb->windowTitle();
        text = mb->text();
        icon = mb->icon();
        // mSecond counts buttons in the order of the set: in Yes/No the second is No. Clicking
        // whatever the box holds as its default then gives 7, so the code confirms the same choice
        // from the other side.
        noIsDefault = mb->defaultButton() == mb->button(QMessageBox::No);
        mb->defaultButton()->click();
    });
    EXPECT_EQ(box.Execute(), 7);
    EXPECT_EQ(title, QStringLiteral("Quorvex"));
    EXPECT_EQ(text, QStringLiteral("Удалить?"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(noIsDefault);

    // Blanks around a real caption go, while its text stays; ShownCaption() tells this without
    // opening the box.
    box.SetCaption(QStringLiteral("  Внимание "));
    EXPECT_EQ(box.ShownCaption(), QStringLiteral("Внимание"));
}

TEST(DefaultMessageBoxTest, HelpDoesNotCloseTheBox)
{
    MB box;
    box.setbutton(MB::mOKCancel);
    box.sethelp(true);
    int helpRequests = 0;
    QObject::connect(&box, &MB::HelpRequested, [&] { ++helpRequests; });
    int shown = 0;
    // A named std::function and not a plain lambda, because the action has to hand itself on for
    // the second visit. It refers to itself by reference, so it must live until Execute() returns.
    std::function<void(QWidget *)> act = [&](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        ASSERT_TRUE(mb);
        if (++shown == 1) {
            // Armed before Help is clicked, so the poll finds the box that is up afterwards. Only
            // the second visit presses OK: if Help ended the box, Execute() would not return 1.
            WhenModalShows(act);
            mb->button(QMessageBox::Help)->click();
        } else {
            mb->button(QMessageBox::Ok)->click();
        }
    };
    WhenModalShows(act);
    EXPECT_EQ(box.Execute(), 1);
    EXPECT_EQ(helpRequests, 1);
}

// A console driver's answers: the box is shown, the answerer sees it up with its text and presses the
// button of its code (the escape button when the box has none), and with no answerer a user answers.
TEST(DefaultMessageBoxTest, AnAnswererPressesTheButtonOfItsCodeOnTheShownBox)
{
    struct Case {
        MB::TButtonsM buttons;
        bool yes;
        int code; // what Execute returns
    };
    // "No" depends on the set: a lone OK button answers both ways, Yes/No gives No, but
    // Yes/No/Cancel gives Cancel, not No. "Yes" is the confirming button, which is Retry in
    // Retry/Cancel.
    const Case cases[] = {
        {MB::mOK, true, MB::mrOk},          {MB::mOK, false, MB::mrOk},
        {MB::mOKCancel, true, MB::mrOk},    {MB::mOKCancel, false, MB::mrCancel},
        {MB::mYesNo, true, MB::mrYes},      {MB::mYesNo, false, MB::mrNo},
        {MB::mYesNoCancel, false, MB::mrCancel}, {MB::mRetryCancel, true, MB::mrRetry},
    };
    QStringList seen;
    bool shown = false;
    for (const Case &c : cases) {
        // The answerer is set for the class, not for one box, and holds this pass's locals by
        // reference. Each pass therefore replaces it, and the test has to clear it at the end so
        // that no later box calls into a finished test.
        TDefaultMessageBox::SetAnswerer([&](const MB &box) {
            auto *up = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Looks at the real window from inside the answerer: it must already be visible with
            // its text when the answer is asked for, not merely be about to open.
            shown = up && up->isVisible() && up->text() == box.Text();
            seen << box.Text();
            return box.AnswerCode(c.yes);
        });
        MB box;
        box.setbutton(c.buttons);
        // The number of the button set is put into the text, so a window left from a case with
        // other buttons would not match.
        box.SetText(QStringLiteral("Вопрос %1").arg(int(c.buttons)));
        EXPECT_EQ(box.Execute(), c.code) << int(c.buttons) << " " << c.yes;
        EXPECT_TRUE(shown) << int(c.buttons);
    }
    // One entry per case: the answerer is asked once for a box, not repeatedly while it is up.
    EXPECT_EQ(seen.size(), int(std::size(cases)));
    // A code the box has no button for: its escape button.
    TDefaultMessageBox::SetAnswerer([](const MB &) { return int(MB::mrYes); });
    EXPECT_EQ(qx::ShowMessageBox(nullptr, QStringLiteral("Удалить?"), MB::mQuestion, MB::mOKCancel), MB::mrCancel);
    // Without an answerer the user answers.
    TDefaultMessageBox::SetAnswerer({});
    // Goes after the answerer is cleared, as this time the click has to come from the window
    // itself.
    WhenModalShows([](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::No)->click(); });
    EXPECT_EQ(qx::ShowMessageBox(nullptr, QStringLiteral("Удалить?"), MB::mQuestion, MB::mYesNo), MB::mrNo);
}

// A box titled by its kind says it in the program's language (the monitors titled every box "info").
TEST(DefaultMessageBoxTest, CaptionsOfTheKinds)
{
    EXPECT_EQ(MB::CaptionOf(MB::mQuestion), QStringLiteral("Вопрос"));
    EXPECT_EQ(MB::CaptionOf(MB::mError), QStringLiteral("Ошибка"));
    EXPECT_EQ(MB::CaptionOf(MB::mInformation), QStringLiteral("Информация"));
    EXPECT_EQ(MB::CaptionOf(MB::mWarning), QStringLiteral("Внимание"));
}

// A question naming a long list stays within the screen, its buttons in reach; what it cannot show is
// under its details button. Before, the box grew with its text (500x32767 for 50,000 names).
TEST(DefaultMessageBoxTest, ABoxOfAnyTextFitsTheScreen)
{
    // The list gives a text of about 689,000 characters. The cases differ in where a line can
    // break: at the blanks of one long line, at given line breaks, or nowhere in a single word of
    // 20,000 letters.
    QStringList names;
    for (int i = 0; i < 50000; ++i)
        names << QStringLiteral("engine-%1").arg(i);
    const QString longWord = QString(20000, QLatin1Char('w'));
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"a list on one line", QStringLiteral("Run [%1]?").arg(names.join(QStringLiteral(", ")))},
        {"a line per name", QStringLiteral("Run these?\n%1").arg(names.join(QLatin1Char('\n')))},
        {"one word", longWord},
        {"a short question", QStringLiteral("Delete the site?")},
    };
    // The available area leaves out what the desktop reserves, such as a task bar, so it is a
    // stricter bound than the full screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto &c : cases) {
        QSize shown;
        QString text;
        QString details;
        bool yesInSight = false;
        WhenModalShows([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // Its height with the frame; its width as Qt gives a box on a small screen: the screen's.
            shown = QSize(box->width(), box->frameGeometry().height());
            text = box->text();
            details = box->detailedText();
            QAbstractButton *yes = box->button(QMessageBox::Yes);
            // isVisible() is also true for a button lying beyond the screen's edge, so its
            // rectangle is moved to global coordinates and must lie wholly inside the available
            // area.
            yesInSight = yes && yes->isVisible() &&
                         screen.contains(QRect(yes->mapToGlobal(QPoint(0, 0)), yes->size()));
            yes->click();
        });
        EXPECT_EQ(qx::ShowMessageBox(nullptr, c.text, MB::mQuestion, MB::mYesNo), MB::mrYes) << c.what;
        EXPECT_LE(shown.height(), screen.height()) << c.what;
        EXPECT_LE(shown.width(), screen.width()) << c.what;
        EXPECT_TRUE(yesInSight) << c.what;
        // The limit of 100 only tells the short question (16 characters) from the three long
        // texts; it is not the length at which the box starts to cut.
        if (c.text.size() < 100) {
            EXPECT_EQ(text, c.text) << "a text that fits is shown whole";
            EXPECT_TRUE(details.isEmpty());
        } else {
            // The last three characters of a cut text are not part of the source, so they are
            // dropped, along with a blank left before them. What remains must be a prefix of the
            // full text.
            EXPECT_TRUE(c.text.startsWith(text.chopped(3).trimmed())) << c.what << ": its start, cut";
            EXPECT_EQ(details, c.text) << c.what << ": the whole of it under the details";
        }
    }
}

// Every line of `text` at most the limit long.
int longestLine(const QString &text)
{
    // Lengths are in QChar units without the line break itself. "ab\nabc" gives 3, and an empty
    // text gives 0, as split() then returns one empty line.
    int longest = 0;
    for (const QString &line : text.split(u'\n'))
        longest = std::max(longest, int(line.size()));
    return longest;
}

TEST(LongPlainTextTest, OverlongLinesBreakAtTheLastBlankBeforeTheLimit)
{
    const QString word = QStringLiteral("слово ");  // 6 characters
    // With the limit of 1,000 a line takes 166 words: 166 x 6 = 996 characters, the last blank
    // becoming the break, so 995 are shown. That makes 6,000 / 995 = 6 breaks, the count expected
    // at the end of this test.
    const QString blanks = word.repeated(1000);   // 6,000 characters, one line
    // 2,500 letters with nowhere to break give lines of 1,000, 1,000 and 500. Here the breaks are
    // added characters, not replaced blanks, so the text grows by two.
    const QString noBlank(2500, u'ж');
    const struct {
        QString text;
        QString expected; // empty: the lines are checked by their length and content only
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("короткая строка\nещё одна"), QStringLiteral("короткая строка\nещё одна")},
        // Exactly the limit stays; one more breaks at the last blank.
        {QString(qx::kLongTextLine, u'a'), QString(qx::kLongTextLine, u'a')},
        {QString(qx::kLongTextLine - 2, u'a') + QStringLiteral(" bc"),
         QString(qx::kLongTextLine - 2, u'a') + QStringLiteral("\nbc")},
        // Without a blank: cut at the limit.
        {noBlank, QString(1000, u'ж') + u'\n' + QString(1000, u'ж') + u'\n' + QString(500, u'ж')},
        {blanks, QString()},
        {blanks + u'\n' + noBlank + u'\n', QString()},
    };
    for (const auto &c : cases) {
        const QString shown = qx::LongTextLines(c.text);
        // A null `expected` skips the exact comparison, except for the empty input, whose right
        // answer is itself empty.
        if (!c.expected.isNull() || c.text.isEmpty())
            EXPECT_EQ(shown, c.expected) << c.text.left(40).toStdString();
        EXPECT_LE(longestLine(shown), qx::kLongTextLine);
        // Only blanks became line breaks (or a break was put into a line without one).
        QString original = c.text, back = shown;
        // Turning the blanks of both texts into line breaks removes the one permitted difference:
        // "ab cd" and "ab\ncd" become equal, while a lost or added character still shows. It
        // cannot hold for texts with the unbroken run, where breaks are inserted, so these are
        // left out.
        original.replace(u' ', u'\n');
        back.replace(u' ', u'\n');
        if (!c.text.contains(noBlank))
            EXPECT_EQ(back, original) << c.text.left(40).toStdString();
    }
    // A line of words breaks near the limit, not at every blank.
    EXPECT_EQ(qx::LongTextLines(blanks).count(u'\n'), blanks.size() / (qx::kLongTextLine - 5));
}

// A long text fills the editor in steps from the event loop, ending as the whole text; a new text
// given meanwhile drops the rest of the old one; an editor closed meanwhile stops the fill.
TEST(LongPlainTextTest, ALongTextFillsInStepsAndANewOneReplacesIt)
{
    const QString big = QStringLiteral("слово текста ").repeated(80000); // ~1 MB, one line
    QPlainTextEdit edit;
    edit.show();
    // Returns with only a first part in the editor. No event loop runs between this call and the
    // next three checks, so they see the fill halfway for certain.
    qx::SetLongPlainText(&edit, big);
    EXPECT_FALSE(qx::LongPlainTextComplete(&edit));
    EXPECT_LT(edit.toPlainText().size(), big.size());
    // Undo is off while the parts go in and must be on again once the fill is complete; both ends
    // are checked, as an editor left without undo would look normal otherwise.
    EXPECT_FALSE(edit.document()->isUndoRedoEnabled());
    ASSERT_TRUE(qx::test::WaitFor([&] { return qx::LongPlainTextComplete(&edit); }));
    // Compared with the text after line breaking, not with `big`, which is a single line of
    // 1,040,000 characters.
    EXPECT_EQ(edit.toPlainText(), qx::LongTextLines(big));
    EXPECT_TRUE(edit.document()->isUndoRedoEnabled());
    EXPECT_EQ(edit.textCursor().position(), 0); // the view stays at the beginning

    qx::SetLongPlainText(&edit, big);
    // Given while the first fill still has steps to come. A short text is complete at once,
    // without the event loop.
    qx::SetLongPlainText(&edit, QStringLiteral("короткий"));
    EXPECT_TRUE(qx::LongPlainTextComplete(&edit));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("короткий"));
    // Counts how often the wait asks its condition. More than 20 rounds give a leftover step of
    // the old fill the chance to run and append to the new text, which the next check would show.
    int turns = 0;
    ASSERT_TRUE(qx::test::WaitFor([&] { return ++turns > 20; }));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("короткий"));

    // Deleted with its fill unfinished. The rounds after it have no value to compare: a step that
    // still used the editor would touch freed memory there.
    auto *gone = new QPlainTextEdit;
    qx::SetLongPlainText(gone, big);
    delete gone;
    turns = 0;
    EXPECT_TRUE(qx::test::WaitFor([&] { return ++turns > 20; }));
}

TEST(FileRunTest, CodesAndSignalsByWhatIsThere)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The handler holds this by reference, so each case can change the desktop's answer without
    // setting a new handler.
    bool desktopAccepts = true;
    QStringList opened;
    TFileRun::SetOpenHandler([&](const QString &path) {
        opened << path;
        return desktopAccepts;
    });
    struct Case {
        QString file;
        bool accepts;
        int code;
        const char *signal; // nullptr: none
    };
    // A missing file in an existing folder gives 2, a missing folder 3, and an existing file that
    // the desktop refuses 31. A folder opens like a file. Success raises no signal.
    const Case cases[] = {
        {existing, true, TFileRun::OpenedCode, nullptr},
        {dir.path(), true, TFileRun::OpenedCode, nullptr},
        {dir.filePath(QStringLiteral("missing.txt")), true, 2, "OnFileNotFound"},
        {dir.filePath(QStringLiteral("no/such/folder/x.txt")), true, 3, "OnPathNotFound"},
        {existing, false, 31, "OnErrorFindAssociation"},
    };
    for (const Case &c : cases) {
        TFileRun run;
        run.SetFileName(c.file);
        desktopAccepts = c.accepts;
        QStringList fired;
        // One loop can connect all three because the signals have the same signature, which the
        // braced list needs to find a common type. `sig` is captured by value, as it changes with
        // each round.
        for (auto sig : {&TFileRun::OnFileNotFound, &TFileRun::OnPathNotFound, &TFileRun::OnErrorFindAssociation}) {
            QObject::connect(&run, sig, [&fired, sig](QObject *sender) {
                EXPECT_TRUE(sender);
                fired << (sig == &TFileRun::OnFileNotFound   ? QStringLiteral("OnFileNotFound")
                          : sig == &TFileRun::OnPathNotFound ? QStringLiteral("OnPathNotFound")
                                                             : QStringLiteral("OnErrorFindAssociation"));
            });
        }
        EXPECT_EQ(run.Execute(), c.code) << c.file.toStdString();
        // Comparing whole lists also catches a second signal, or the same one raised twice.
        EXPECT_EQ(fired, c.signal ? QStringList{QString::fromLatin1(c.signal)} : QStringList{}) << c.file.toStdString();
    }
    // Two accepted paths and one refused: for the two missing ones the handler is not called at
    // all.
    EXPECT_EQ(opened.size(), 3);
    // The handler is shared by all runners and the first one refers to this test's locals, so it
    // is replaced before they go. The new one refuses, so a later run still does not reach the
    // desktop.
    TFileRun::SetOpenHandler([](const QString &) { return false; });
}

TEST(FileRunTest, ShowCommandOfEachStyle)
{
    TFileRun run;
    // The numbers are the show commands of Win32 ShowWindow. They do not follow the order of the
    // styles, so they have to be mapped and not cast.
    const std::pair<TFileRun::TStyleRun, int> table[] = {
        {TFileRun::eNormal, 10}, {TFileRun::eMaximized, 3}, {TFileRun::eMinNoActive, 7},
        {TFileRun::eHide, 0},    {TFileRun::eMinimized, 2}};
    EXPECT_EQ(run.StyleRun(), TFileRun::eNormal);
    for (auto [style, mode] : table) {
        run.SetStyleRun(style);
        EXPECT_EQ(run.ShowCommand(), mode);
    }
}

TEST(EBrouserFolderDlgTest, CancelKeepsTheDirectoryAndOkReplacesIt)
{
    QTemporaryDir dir;
    QWidget owner;
    TEBrouserFolderDlg dlg(&owner);
    EXPECT_EQ(dlg.Caption(), QStringLiteral("Please select a directory for use it in next time..."));
    EXPECT_EQ(dlg.StyleFlags(), 1 + 32832 + 16 + 4);
    dlg.SetStyle(dlg.Style() | TEBrouserFolderDlg::eFCIDM_TOOLBAR);
    // The terms are added, not joined with OR. 32832 and 40960 share the bit 32768, so the sum is
    // 73813 where OR would give 41045; changing the operator changes the result.
    EXPECT_EQ(dlg.StyleFlags(), 1 + 32832 + 16 + 4 + 40960);

    dlg.SetDirectory(dir.path());
    QString titleShown;
    WhenModalShows([&](QWidget *w) {
        titleShown = w->windowTitle();
        qobject_cast<QDialog *>(w)->reject();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(dlg.Directory(), dir.path());
    EXPECT_EQ(titleShown, dlg.Caption());

    // OK on a folder the user opened: the dialog answers its current folder. The folder's listing comes
    // from the file system model's own thread, so the dialog is settled once the model has loaded it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("chosen")));
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    bool loaded = false;
    WhenModalShows([&](QWidget *w) {
        auto *fd = qobject_cast<QFileDialog *>(w);
        // The model is a child of Qt's own dialog. When none is found the window is closed
        // instead, so Execute() returns false and the test fails rather than hangs.
        auto *model = fd ? fd->findChild<QFileSystemModel *>() : nullptr;
        if (model) {
            // Connected before the folder is set, so that a quick load is not missed. The dialog
            // is the context object, which ends the connection with it.
            QObject::connect(model, &QFileSystemModel::directoryLoaded, fd, [&](const QString &path) {
                // The signal also comes for other folders, such as the one the dialog opened on.
                // Once true, the flag is kept.
                loaded = loaded || QDir(path) == QDir(chosen);
            });
            fd->setDirectory(chosen);
        }
        // Waiting here runs events inside the dialog's own loop, which is what lets the model
        // deliver its signal. accept() is protected in QFileDialog, hence the call by name.
        if (model && qx::test::WaitFor([&] { return loaded; }))
            QMetaObject::invokeMethod(fd, "accept");
        else
            w->close();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(loaded);
    // The temporary folder may be reached through a link, so both sides are resolved to the real
    // path first.
    EXPECT_EQ(QDir(dlg.Directory()).canonicalPath(), QDir(chosen).canonicalPath());
}

} // namespace

// The hint balloon: title, HTML, anchor, indents, replacing and hiding.
TEST(BalloonHint, ShowsTitleAndTextAtThePointAndHidesOnClick)
{
    qx::BalloonHint hint;
    EXPECT_FALSE(hint.IsShowing());
    hint.ShowHint("Hint: example.com", "<B>bold</B><BR><FONT color=\"#40808\">x</FONT>", QPoint(40, 50));
    ASSERT_TRUE(hint.IsShowing());
    EXPECT_EQ(hint.Title(), "Hint: example.com");
    EXPECT_EQ(hint.Anchor(), QPoint(40, 50));
    EXPECT_FALSE(hint.findChildren<QLabel *>().isEmpty());
    // Shown again without hiding first: the same balloon takes the new title, text and anchor.
    hint.ShowHint("other", "text", QPoint(60, 70));
    EXPECT_EQ(hint.Title(), "other");
    EXPECT_EQ(hint.Html(), "text");
    // QTest delivers the click directly, so the balloon must be gone without any turn of the event
    // loop.
    QTest::mouseClick(&hint, Qt::LeftButton);
    EXPECT_FALSE(hint.IsShowing());
}

TEST(BalloonHint, StaysOnTheScreenWithALongTitleAndText)
{
    qx::BalloonHint hint;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QString query = QString("word ").repeated(50); // a 250-character query
    QString html;
    for (int i = 0; i < 40; ++i)
        html += "<B>value</B> " + QString::number(i) + " ";
    // Anchored at the centre, a balloon this large cannot simply open from its anchor to one side;
    // its width has to be limited and its place adjusted to keep the whole frame in the area.
    hint.ShowHint(query, html, area.center());
    ASSERT_TRUE(hint.IsShowing());
    EXPECT_EQ(hint.Title(), query); // kept whole; only its display is cut
    EXPECT_LE(hint.frameGeometry().width(), area.width());
    EXPECT_TRUE(area.contains(hint.frameGeometry())) << hint.frameGeometry().x() << "," << hint.frameGeometry().width();
    // A short one afterwards is short again.
    hint.ShowHint("t", "x", area.topLeft());
    // The size must come from the new content: a width kept from the long hint would fail here.
    EXPECT_LT(hint.width(), area.width() / 2);
}

TEST(BalloonHint, HidesByItselfAndWhenADialogOpensOverItsWindow)
{
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    owner.activateWindow();
    // The window system activates a window some time after it is asked to, and the balloon depends
    // on its window being the active one.
    ASSERT_TRUE(qx::test::WaitFor([&] { return owner.isActiveWindow(); }));
    qx::BalloonHint hint(&owner);
    // A new balloon already has a delay, so it goes away even when its owner sets none.
    EXPECT_GT(hint.HideAfter(), 0);
    hint.SetHideAfter(20);
    hint.ShowHint("t", "x", owner.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(hint.IsShowing());
    EXPECT_TRUE(qx::test::WaitFor([&] { return !hint.IsShowing(); }));

    // Long enough that the delay cannot run out during the test, which leaves the dialog as the
    // only cause of hiding.
    hint.SetHideAfter(600000);
    hint.ShowHint("t", "x", owner.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(hint.IsShowing());
    bool hiddenUnderTheBox = false;
    // Queued before the blocking call below and run by the message box's own event loop. The
    // result goes into an outer variable, as it can be checked only after the box has closed.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(qx::test::WaitFor([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); }));
        // Taken while the box is still up; after its close the balloon's state would no longer
        // show what the dialog did.
        hiddenUnderTheBox = qx::test::WaitFor([&] { return !hint.IsShowing(); });
        QApplication::activeModalWidget()->close();
    });
    QMessageBox::information(&owner, "t", "a dialog over the balloon's window");
    EXPECT_TRUE(hiddenUnderTheBox);
}

TEST(BalloonHint, IndentsBecomeBlanksAndSourceLineBreaksGo)
{
    // Tags match in either case, a negative indent still gives one blank, and a source line break
    // vanishes without leaving a blank. A colour of five digits gets a leading zero, while a full
    // one stays. A null `out` checks only the upper bound: a huge indent stops at 64 blanks.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"<IND x=\"7\">a", "&nbsp;&nbsp;a"},
        {"a\r\n<b>b</b>", "a<b>b</b>"},
        {"<ind x=\"-3\">c", "&nbsp;c"},
        {"<FONT color=\"#40808\">x</FONT>", "<FONT color=\"#040808\">x</FONT>"},
        {"<FONT color=\"#0000FF\">", "<FONT color=\"#0000FF\">"},
        {"<IND x=\"100000\">", nullptr},
    };
    for (const auto &c : cases) {
        const QString got = qx::BalloonHint::ToRichText(QString::fromUtf8(c.in));
        if (c.out)
            EXPECT_EQ(got, QString::fromUtf8(c.out)) << c.in;
        else
            EXPECT_EQ(got.count("&nbsp;"), 64) << c.in;
    }
}
