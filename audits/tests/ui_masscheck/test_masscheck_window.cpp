// The mass-check window through its widgets: loading (positions, hidden columns and their balloon, the
// stored sort, a failed load, closing while loading), the URL list, the column dialog, deleting and
// hiding columns, the header's clicks and menu, saving the selection, runs against the fake services,
// and what returns after a restart.
#include "MassCheckWindowFixture.h"
#include "foundation/ui/components/ListLinesCheck.h"
#include "foundation/ui/components/ListTextEdit.h"
#include "web/proxy/ProxyRunCheck.h"
#include "web/tests/WhenModalShows.h"
#include "audits/masscheck/MassCheckStrings.h"
#include "audits/ui/masscheck/MassCheckDialogs.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/ui/components/BalloonHint.h"
#include "shell/ui/UpdateMonitorParamsOptionsForm.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

// Fills the column dialog and presses OK; the dialog's result.
std::function<int(QDialog *)> columnDialog(const char *name, int type, int operation, bool hidden = false)
{
    // Captures by copy, because the hook runs long after this function has returned. The name is
    // copied only as a pointer, so callers pass string literals.
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<TAddNewMassCheckParamForm *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->Edit1->setText(QString::fromUtf8(name));
        dialog->ComboBox1->setCurrentIndex(type);
        dialog->ComboBox2->setCurrentIndex(operation);
        dialog->CheckBox1->setChecked(hidden);
        // click() does nothing on a disabled button, so with an empty name or no real operation
        // the result stays Rejected and the window sees a cancelled dialog.
        dialog->Button1->click();
        return dialog->result();
    };
}

std::function<int(QDialog *)> pagesDialog(const QString &text)
{
    // The text is captured by copy, so the hook may be called several times and after the caller's
    // string is gone.
    return [=](QDialog *d) {
        auto *dialog = qobject_cast<TAddPagesListForm *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->Memo1->setPlainText(text);
        dialog->Button1->click();
        return dialog->result();
    };
}

} // namespace

using MassCheckWindow = MassCheckWindowFixture;

TEST_F(MassCheckWindow, LoadsColumnsWrittenByPythonInPositionOrderAndTellsOfHiddenOnes)
{
    // A column list written by another program: positions out of file order, one hidden, two colliding.
    QProcess python;
    // With -c, sys.argv[1] is the path given after the script. Setting optionxform to str keeps
    // the case of the keys, which configparser would otherwise turn to lower case.
    python.start("python3", {"-c", R"(
import configparser, sys
c = configparser.ConfigParser(); c.optionxform = str
c['HSq'] = {'h': '1'}
for ident, name, typ, pos, vis in [('A1', 'URL', 2, 2, 1), ('B2', 'TIC', 0, 0, 1), ('C3', 'IP', 1, 1, 0), ('D4', 'PR', 0, 0, 1)]:
    c[ident] = {'Name': name, 'Type': typ, 'Action': 2, 'StringAction': 2, 'Position': pos, 'Visible': vis, 'Width': 90}
with open(sys.argv[1], 'w') as f: c.write(f, space_around_delimiters=False)
)", m_mc + "mClList.ini"});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    open();
    EXPECT_EQ(m_window->LoadState(), TServiceWindow::Loaded);
    // Sorted by position the list is TIC 0, PR 0, IP 1, URL 2. TIC stands before PR in the file,
    // and IP drops out because it is hidden.
    EXPECT_EQ(visibleTitles(), QStringList({"TIC", "PR", "URL"})) << "colliding positions keep the file order";
    EXPECT_TRUE(header()->isSectionHidden(columnOf("IP")));
    ASSERT_TRUE(m_window->AHint()->IsShowing());
    EXPECT_EQ(m_window->AHint()->Title(), qx::str::mc_hidden_title.Text());
    EXPECT_TRUE(m_window->AHint()->Html().endsWith("<FONT color=\"#40808\">IP</FONT>"));
    EXPECT_EQ(m_window->AutoIndexColumn(), columnOf("URL"));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(MassCheckWindow, TheStoredSortIsRestoredWhenItNamesAColumn)
{
    // The index and the direction are read independently. With two columns, "9", "text" and "-5"
    // all give column -1, yet "-5" keeps its descending direction, while the unreadable direction
    // "x" falls back to ascending.
    struct Case {
        const char *index, *direction;
        int column;
        Qt::SortOrder order;
    } cases[] = {{"1", "1", 1, Qt::DescendingOrder}, {"9", "0", -1, Qt::AscendingOrder},
                 {"text", "x", -1, Qt::AscendingOrder}, {"-5", "1", -1, Qt::DescendingOrder}};
    writeColumns({{"URL", 2, 0, 0}, {"N", 0, 2, 1}});
    for (const Case &c : cases) {
        TIniFile ini(m_mc + "ut_dt.ini");
        ini.WriteString("G", "ShortIndex", c.index);
        ini.WriteString("G", "ShortDirection", c.direction);
        // The values must be on disk before open(), because the window reads them while loading.
        ASSERT_TRUE(ini.UpdateFile());
        open();
        EXPECT_EQ(m_window->SortColumn(), c.column) << c.index;
        EXPECT_EQ(m_window->SortOrder(), c.order) << c.index;
        if (c.column >= 0) {
            model().AddNewUrlToList({"http://a.example/"});
            // The grey background marks the sorted column. A row has to be added first, since an
            // empty model has no cell to ask for its colour.
            EXPECT_EQ(model().index(0, c.column).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF3, 0xF3, 0xF3));
        }
        // Closing writes ut_dt.ini again, so the window has to go before the next round stores its
        // own case there.
        m_window.reset();
    }
}

TEST_F(MassCheckWindow, TheEngineDatesAreFetchedOnlyWhenAsked)
{
    qx::TFakeHttpService server;
    server.routeBody(QStringLiteral("/quorvex/update/updates.php"), "text/xml",
                     "<updates><update name=\"google\">01.03.2024</update><update name=\"yacy\">02.03.2024</update>"
                     "<update name=\"yasearch\">09.03.2024</update><update name=\"yadir\">05.03.2024</update></updates>");
    // The endpoint is redirected before the first open(), so even an unwanted request would reach
    // this server and be counted.
    m_store->SetEndpoint(QStringLiteral("UpdateServer"), server.url());
    writeColumns({{"URL", 2, 0, 0}});
    open();
    EXPECT_EQ(server.requestCount(), 0) << "CheckUpOnLoad off";
    m_store->SetValue("MassCheckParamsService", "CheckUpOnLoad", "1");
    reopen();
    // The count runs on over both openings: 0 from the first, 1 from the second.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(m_window->LoadState(), TServiceWindow::Loaded);
    EXPECT_TRUE(m_window->UpdatesStatua->text().contains("01.03.2024")) << m_window->UpdatesStatua->text().toStdString();
}

TEST_F(MassCheckWindow, AFailedLoadKeepsTheCommandsDisabled)
{
    // The column file cannot be written where the defaults would go.
    ASSERT_TRUE(QDir().mkpath(m_mc + "mClList.ini"));
    open();
    // A directory now bears the column file's name, so the defaults cannot be saved. The state
    // never moves on to Loaded, and the commands depend on that.
    EXPECT_EQ(m_window->LoadState(), TServiceWindow::Loading);
    ASSERT_EQ(m_messages.size(), 1);
    // An explicit refresh, to show that the state itself keeps the actions disabled and not merely
    // a missing update.
    m_window->UpdateButtonState();
    for (const char *name : {"URL4", "URL5", "URL7"})
        EXPECT_FALSE(m_window->findChild<QAction *>(name)->isEnabled()) << name;
    // This name and operation would be accepted in a loaded window, so the column count of 0 below
    // comes from the load state and not from the dialog.
    m_onDialog = columnDialog("X", 0, 2);
    m_window->AddModifyColumnData(-1);
    EXPECT_EQ(model().columnCount(), 0) << "no column commands before loading finished";
}

TEST_F(MassCheckWindow, ClosingWhileLoadingAwaitsTheLoader)
{
    // A long proxy list keeps the loader busy.
    QFile proxies(m_tmp.path() + "/projects/list/mschpr_list_px.ini");
    ASSERT_TRUE(proxies.open(QIODevice::WriteOnly));
    // Dividing by 250 keeps both octets in range and each host distinct: i = 19999 gives
    // 10.0.79.249.
    for (int i = 0; i < 20000; ++i)
        proxies.write(QString("[P%1]\nhost=10.0.%2.%3\nport=80\n").arg(i).arg(i / 250).arg(i % 250).toUtf8());
    // Closing flushes the buffered entries, so the loader meets the full list.
    proxies.close();
    for (int round = 0; round < 3; ++round) {
        // Destroyed at once, without waiting for the load. The destructor has to wait for the
        // loader, so no worker may be alive when reset() returns; the rounds repeat this because
        // the moment of closing varies.
        m_window = std::make_unique<TMassCheckParamsForm>(nullptr, m_mc);
        m_window.reset();
        EXPECT_EQ(qx::LiveWorkers(), 0);
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(MassCheckWindow, UrlListDialogAddsLowerCasedTrimmedUrlsOnce)
{
    writeColumns({{"URL", 2, 0, 0}});
    open();
    // Trimming and lower-casing turn the first line into the second, so they count as one; the
    // empty line and the line of blanks are dropped, which leaves two URLs.
    m_onDialog = pagesDialog("HTTP://A.example/Page \nhttp://a.example/page\n\n   \nhttp://b.example/x\n");
    m_window->URL4Click(0);
    EXPECT_EQ(urls(), QStringList({"http://a.example/page", "http://b.example/x"}));

    // From a file: an unreadable file is a message and no dialog.
    TMassCheckParamsForm::Hooks().openFile = [this] { return m_tmp.path() + "/missing.txt"; };
    int dialogs = 0;
    // Counts the calls, so that a dialog opened in spite of the unreadable file would be noticed
    // even though it is rejected.
    m_onDialog = [&](QDialog *) { return ++dialogs, int(QDialog::Rejected); };
    m_window->URL4Click(1);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(m_messages.size(), 1);

    QFile list(m_tmp.path() + "/list.txt");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // After lower-casing, the second line equals a URL already in the list, so the check for
    // duplicates must also cover rows added earlier, not only the lines of one dialog.
    list.write("http://c.example/\r\nhttp://A.EXAMPLE/page\r\n");
    list.close();
    TMassCheckParamsForm::Hooks().openFile = [&] { return list.fileName(); };
    QString shown;
    m_onDialog = [&](QDialog *d) {
        auto *dialog = qobject_cast<TAddPagesListForm *>(d);
        shown = dialog->Memo1->toPlainText();
        // Accepts without pressing the button: the window takes its lines from the box as the file
        // filled it.
        return int(QDialog::Accepted);
    };
    m_window->URL4Click(1);
    EXPECT_TRUE(shown.startsWith("http://c.example/"));
    // A slash that is the whole path is dropped, so c.example/ is stored without it, while /page
    // stays as it is.
    EXPECT_EQ(urls(), QStringList({"http://a.example/page", "http://b.example/x", "http://c.example"}));
}

TEST_F(MassCheckWindow, TheUrlDialogsLoadLinkKeepsTheBoxOnAnUnreadableFile)
{
    // The dialog is used alone here, without a window; its two callbacks replace the error box and
    // the file chooser.
    TAddPagesListForm dialog;
    QStringList errors;
    dialog.showError = [&](const QString &text) { errors << text; };
    dialog.chooseFile = [&] { return m_tmp.path() + "/nothing-here.txt"; };
    dialog.Memo1->setPlainText("http://kept.example/");
    dialog.Label2Click();
    EXPECT_EQ(errors.size(), 1);
    // The box may be overwritten only after the file has been read, or a failed choice would lose
    // what the user typed.
    EXPECT_EQ(dialog.Memo1->toPlainText(), "http://kept.example/");
}

// The example addresses are a hint over the empty box; OK adds only URLs, and says why when it adds none.
TEST_F(MassCheckWindow, TheUrlDialogsExampleIsAHintAndJunkIsRefusedWithItsReason)
{
    writeColumns({{"URL", 2, 0, 0}});
    open();
    // exec() blocks inside URL4Click, so the steps for the open dialog have to be registered
    // before that call.
    m_onDialog = [](QDialog *d) { return d->exec(); }; // the real modal dialog
    QString shown, hint;
    bool stayed = false;
    // Answers No to each message box until SetButton changes it, and records the texts in order
    // for the comparison below.
    qx::test::AnswerEveryBox boxes(QMessageBox::No);
    qx::test::WhenModalOfTypeShows<TAddPagesListForm>([&](TAddPagesListForm *dialog) {
        shown = dialog->Memo1->toPlainText();
        hint = dialog->Memo1->placeholderText();
        EXPECT_TRUE(dynamic_cast<qx::ListTextEdit *>(dialog->Memo1)) << "a long paste lets the window answer";
        dialog->Button1->click(); // nothing typed
        dialog->Memo1->setPlainText("not a url\n\nhost:port");
        dialog->Button1->click(); // no URL at all
        dialog->Memo1->setPlainText("not a url\nhttp://good.example/");
        dialog->Button1->click(); // "add the other 1?" No
        stayed = dialog->isVisible();
        // The same text is submitted again with only the answer changed: No has to leave the
        // dialog open, Yes has to close it and add the one good line.
        boxes.SetButton(QMessageBox::Yes);
        dialog->Button1->click();
    });
    m_window->URL4Click(0);
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(hint, "http://www.example.com\nhttp://www.example.com/page.html");
    EXPECT_TRUE(stayed);
    const QString example = "http://www.example.com/page.html";
    // Four presses give four boxes: empty, only junk, mixed with No, mixed with Yes. The accepted
    // line is passed as "x" and still matches, because the text does not quote accepted lines.
    EXPECT_EQ(boxes.Texts(), QStringList({qx::NothingToAddText({}, example),
                                          qx::NothingToAddText({{}, {"not a url", "host:port"}}, example),
                                          qx::LinesLeftOutText({{"x"}, {"not a url"}}),
                                          qx::LinesLeftOutText({{"x"}, {"not a url"}})}));
    EXPECT_EQ(urls(), QStringList({"http://good.example"}));

    // Cancel after a refusal adds nothing either.
    qx::test::WhenModalOfTypeShows<TAddPagesListForm>([&](TAddPagesListForm *dialog) {
        dialog->Memo1->setPlainText("not a url");
        dialog->Button1->click();
        dialog->Button2->click();
    });
    m_window->URL4Click(0);
    EXPECT_EQ(urls(), QStringList({"http://good.example"}));
    // Four boxes from the first dialog and one from this one. The answer is still Yes here, but a
    // text without any URL offers nothing to agree to.
    EXPECT_EQ(boxes.Count(), 5);
}

TEST_F(MassCheckWindow, ColumnDialogCreatesEditsAndRefusesTakenNames)
{
    writeColumns({{"URL", 2, 0, 0}, {"IP", 1, 2, 1}});
    open();
    // OK needs a name and a real operation.
    struct OkCase {
        const char *name;
        int type, operation;
        bool ok;
    } okCases[] = {{"", 0, 2, false}, {"  ", 0, 2, false}, {"X", 0, 0, false}, {"X", 0, 1, false},
                   {"X", 0, 2, true}, {"X", 1, 1, false}, {"X", 1, 3, true}, {"X", 2, -1, true}};
    // A name of blanks counts as empty. Types 0 and 1 need a real operation, so index 1 is refused
    // for both, while type 2 needs none and passes even with nothing selected.
    for (const OkCase &c : okCases) {
        // The -1 stands for a new column, as it does in AddModifyColumnData.
        TAddNewMassCheckParamForm dialog(m_window.get(), nullptr, -1);
        dialog.Edit1->setText(c.name);
        dialog.ComboBox1->setCurrentIndex(c.type);
        dialog.ComboBox2->setCurrentIndex(c.operation);
        EXPECT_EQ(dialog.Button1->isEnabled(), c.ok) << c.name << " " << c.type << " " << c.operation;
    }

    // The blanks around the name are cut before it is stored, so the column is found under the
    // bare name, appended after the two existing ones.
    m_onDialog = columnDialog(" Тиц ", 0, 2);
    m_window->AddModifyColumnData(-1);
    ASSERT_EQ(columnOf("Тиц"), 2);
    // The width on screen may exceed the stored 120, so only a lower bound is checked here and the
    // exact number is read from the file.
    EXPECT_EQ(header()->sectionSize(2) >= 120, true);
    EXPECT_EQ(iniValue("Тиц", "Width"), "120");
    EXPECT_EQ(iniValue("Тиц", "Action"), "2");

    // The type and the operation differ from the existing IP column, so the name alone decides the
    // refusal.
    m_onDialog = columnDialog("IP", 0, 3);
    m_window->AddModifyColumnData(-1);
    EXPECT_EQ(model().columnCount(), 3);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "Секция [IP] уже существует! Выберите другое название..");

    // Editing: a text column from id 2 to 3 asks; cancel keeps the values and the dialog open.
    model().AddNewUrlToList({"http://a.example/"});
    // The cell needs a value first: the question is about losing fetched data, and the row shows
    // afterwards whether it was kept.
    model().Row(0)->AddData(model().Column(columnOf("IP"))->Identifier(), 1, "10.0.0.1");
    m_messages.clear();
    m_answer = false;
    m_onDialog = columnDialog("IP", 1, 3);
    m_window->AddModifyColumnData(columnOf("IP"));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(value(0, "IP"), "10.0.0.1");
    EXPECT_EQ(iniValue("IP", "StringAction"), "2");
    m_answer = true;
    // The same hook fills the dialog the same way; only the answer differs. The old value came
    // from the former operation, so it is cleared and the cell shows "-".
    m_window->AddModifyColumnData(columnOf("IP"));
    EXPECT_EQ(value(0, "IP"), "-");
    EXPECT_EQ(iniValue("IP", "StringAction"), "3");

    // A page-URL column becoming a number column does not ask; renaming and hiding are stored.
    m_messages.clear();
    m_onDialog = columnDialog("Адрес", 0, 8, true);
    m_window->AddModifyColumnData(columnOf("URL"));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(iniValue("Адрес", "Type"), "0");
    EXPECT_EQ(iniValue("Адрес", "Visible"), "0");
    EXPECT_TRUE(header()->isSectionHidden(columnOf("Адрес")));

    // Bad tags are messages.
    m_messages.clear();
    // 42 lies past the last column. For the deletion -3 is used; -1 would mean a new column in the
    // call above it. Neither index may reach a dialog or the model.
    m_window->AddModifyColumnData(42);
    m_window->DeleteColumnData(-3);
    EXPECT_EQ(m_messages, QStringList({"Не удалось получить данные столбца.", "Не удалось получить данные столбца."}));
}

TEST_F(MassCheckWindow, DeletingAColumnDropsItsValuesAndARecreatedOneStartsEmpty)
{
    writeColumns({{"URL", 2, 0, 0}, {"N", 0, 2, 1}, {"T", 1, 2, 2}});
    open();
    model().AddNewUrlToList({"http://a.example/", "http://b.example/"});
    const QString oldId = model().Column(columnOf("N"))->Identifier();
    for (int r = 0; r < 2; ++r)
        model().Row(r)->AddData(oldId, 0, "5");
    // The refusal is tried first, as the column and its values must still be there for the real
    // deletion that follows.
    m_answer = false;
    m_window->DeleteColumnData(columnOf("N"));
    EXPECT_EQ(columnOf("N"), 1) << "cancelled";
    m_answer = true;
    m_window->DeleteColumnData(columnOf("N"));
    EXPECT_EQ(columnOf("N"), -1);
    // N held the row's only value, so the count shows that the values went with the column and
    // were not merely hidden.
    EXPECT_EQ(model().Row(0)->ValueCount(), 0);
    EXPECT_EQ(iniValue("N", "Name"), "<none>");
    // T was stored at position 2 and moves up to 1, because the gap left by N is closed.
    EXPECT_EQ(iniValue("T", "Position"), "1") << "positions stored again";
    m_onDialog = columnDialog("N", 0, 2);
    m_window->AddModifyColumnData(-1);
    // Values belong to an identifier, not to a title, so the old "5" must not come back under the
    // same name.
    EXPECT_EQ(value(0, "N"), "-");
}

TEST_F(MassCheckWindow, HeaderClicksSortAndItsMenuHidesColumnsAndResetsTheSort)
{
    writeColumns({{"URL", 2, 0, 0}, {"N", 0, 2, 1}});
    open();
    model().AddNewUrlToList({"http://b.example/", "http://a.example/", "http://c.example/"});
    const QString id = model().Column(1)->Identifier();
    model().Row(0)->AddData(id, 0, "7");
    model().Row(1)->AddData(id, 0, "70");
    auto clickHeader = [&](int column, Qt::MouseButton button) {
        // The position is relative to the header's viewport, which is also the widget that
        // receives the mouse events of a scroll area.
        const QPoint at(header()->sectionViewportPosition(column) + 5, header()->height() / 2);
        QTest::mouseClick(header()->viewport(), button, {}, at);
    };
    // 70 comes before 7, and the row without a value stands ahead of both.
    clickHeader(1, Qt::LeftButton);
    // Numbers largest first; a row without a value compares its "-" as text.
    EXPECT_EQ(urls(), QStringList({"http://c.example", "http://a.example", "http://b.example"}));
    EXPECT_EQ(model().index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF3, 0xF3, 0xF3));
    EXPECT_EQ(model().index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    // A second click on the same column turns the whole order round, including the row without a
    // value.
    clickHeader(1, Qt::LeftButton);
    EXPECT_EQ(urls(), QStringList({"http://b.example", "http://a.example", "http://c.example"}));
    clickHeader(0, Qt::RightButton);
    EXPECT_EQ(m_window->SortColumn(), 1) << "right clicks do not sort";
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_window->HeaderMenu->isVisible(); }));
    const QList<QAction *> items = m_window->HeaderMenu->actions();
    // Two columns, a separator and the sort reset, so the reset has index 3.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "URL");
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_EQ(items[3]->text(), "Сбросить сортировку");
    EXPECT_TRUE(items[3]->isEnabled());
    // The entry is ticked while its column is visible; triggering it unticks it, which hides the
    // section and stores the change at once.
    items[1]->trigger();
    m_window->HeaderMenu->hide();
    EXPECT_TRUE(header()->isSectionHidden(1));
    EXPECT_EQ(iniValue("N", "Visible"), "0");
    EXPECT_EQ(m_window->AutoIndexColumn(), 0);
    // The actions live on after the menu is hidden, so the list taken earlier can still be used.
    items[3]->trigger();
    EXPECT_EQ(m_window->SortColumn(), -1);
    EXPECT_EQ(model().index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    // The menu is filled afresh, because whether the reset is enabled is decided while filling;
    // with no sort left it must be disabled.
    m_window->CreateHeaderMenu(m_window->HeaderMenu);
    EXPECT_FALSE(m_window->HeaderMenu->actions().last()->isEnabled());
}

TEST_F(MassCheckWindow, WidthsPositionsAndSortReturnAfterARestart)
{
    writeColumns({{"URL", 2, 0, 0, true, 300}, {"N", 0, 2, 1}, {"T", 1, 2, 2}});
    open();
    header()->resizeSection(columnOf("N"), 77);
    // moveSection() counts in visual positions while columnOf() gives the model's column, hence
    // the conversion. T moves to the front and the others shift right: T, URL, N.
    header()->moveSection(header()->visualIndex(columnOf("T")), 0);
    // Clicked twice to end up descending. Ascending is also the fallback for an unreadable value,
    // so it would not show whether the direction had really been stored.
    m_window->uListHeaderClick(columnOf("N"));
    m_window->uListHeaderClick(columnOf("N"));
    reopen();
    EXPECT_EQ(visibleTitles(), QStringList({"T", "URL", "N"}));
    EXPECT_EQ(header()->sectionSize(columnOf("N")), 77);
    EXPECT_EQ(m_window->SortColumn(), columnOf("N"));
    EXPECT_EQ(m_window->SortOrder(), Qt::DescendingOrder);
    const TMemIniFile ini(m_mc + "ut_dt.ini");
    EXPECT_EQ(ini.ReadString("G", "ShortDirection", ""), "1");
    // Nothing here touched this option, so "1" is its default; unticking it in the main menu
    // writes "0".
    EXPECT_EQ(ini.ReadString("G", "URLAutoSizeColumn", ""), "1");
}

TEST_F(MassCheckWindow, SavingTheSelectionAsksBeforeOverwriting)
{
    writeColumns({{"URL", 2, 0, 0}});
    open();
    model().AddNewUrlToList({"http://a.example/1", "http://b.example/2", "http://c.example/3"});
    const QString path = m_tmp.path() + "/PagesList.txt";
    QString suggested;
    TMassCheckParamsForm::Hooks().saveFile = [&](const QString &s) {
        suggested = s;
        return path;
    };
    // Selected in reverse to show that the file follows the rows of the grid and not the order of
    // selection: /1 comes before /3.
    select({2, 0});
    m_window->URL6Click();
    EXPECT_EQ(suggested, "PagesList.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "http://a.example/1\r\nhttp://c.example/3\r\n") << "grid order";
    f.close();
    // The file did not exist before this save, so there was nothing to ask about.
    EXPECT_TRUE(m_messages.isEmpty());
    select({1});
    m_answer = false;
    m_window->URL6Click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].startsWith("Файл " + path + " существует!"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "http://a.example/1\r\nhttp://c.example/3\r\n") << "cancel leaves the file";
}

// "Save selected URLs to file as" on a disk that takes less than the list: the file the user had stays
// whole, and the window says which file was not saved and why.
TEST_F(MassCheckWindow, SavingTheSelectionOnAFullDiskKeepsTheOldFile)
{
    writeColumns({{"URL", 2, 0, 0}});
    open();
    QStringList added;
    // Each line takes 27 characters and a line end, so 100 of them need 2900 bytes, well over the
    // limit of 1000 set below.
    for (int i = 0; i < 100; ++i)
        added << QStringLiteral("http://site%1.example/page").arg(i, 3, 10, QLatin1Char('0'));
    model().AddNewUrlToList(added);
    const QString path = m_tmp.path() + "/PagesList.txt";
    QByteArray old;
    for (int i = 0; i < 60; ++i)
        old += "http://old.example/" + QByteArray::number(i) + "\r\n";
    {
        // The old file is written in its own block, so it is complete and closed before the limit
        // starts; at 1370 bytes it would not fit under the limit itself.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(old), old.size());
    }
    TMassCheckParamsForm::Hooks().saveFile = [&](const QString &) { return path; };
    m_window->uList->selectAll();
    m_answer = true;
    {
        // Limited to this block, so that later writes, such as those of the closing window, are
        // not affected.
        qx::test::ScopedFileSizeLimit full(1000);
        m_window->URL6Click();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // The question about overwriting comes first and the failure second. Agreeing to overwrite
    // must not cost the old content when the new content cannot be written.
    ASSERT_EQ(m_messages.size(), 2) << qPrintable(m_messages.join('\n'));
    EXPECT_TRUE(m_messages[0].startsWith("Файл " + path + " существует!"));
    // The reason is taken from strerror, so the comparison holds in whatever language the system
    // reports its errors.
    EXPECT_EQ(m_messages[1], "Файл " + path + " не сохранён: " + QString::fromLocal8Bit(strerror(EFBIG)));
    // No partly written file whose name begins with PagesList may remain beside the old one.
    EXPECT_EQ(QDir(m_tmp.path()).entryList({"PagesList*"}, QDir::Files | QDir::Hidden), QStringList{"PagesList.txt"});
}

TEST_F(MassCheckWindow, CommandsFollowTheRowsAndTheSelection)
{
    writeColumns({{"URL", 2, 0, 0}});
    open();
    auto enabled = [&](const char *name) { return m_window->findChild<QAction *>(name)->isEnabled(); };
    EXPECT_TRUE(enabled("URL4"));
    EXPECT_FALSE(enabled("URL7"));
    EXPECT_FALSE(enabled("N3"));
    model().AddNewUrlToList({"http://a.example/", "http://b.example/"});
    // UpdateButtonState is not called here: adding rows must refresh the actions by itself.
    EXPECT_TRUE(enabled("URL7"));
    EXPECT_FALSE(enabled("URL8"));
    select({1});
    EXPECT_TRUE(enabled("URL8"));
    EXPECT_TRUE(enabled("URL1"));
    // Inverts the selection: of two rows with row 1 selected, row 0 remains.
    m_window->N4Click();
    EXPECT_EQ(m_window->SelectedRows(), QList<int>({0}));
    m_window->N3Click();
    EXPECT_FALSE(enabled("N3")) << "all selected";
    EXPECT_FALSE(enabled("URL1")) << "more than one row";
    m_answer = true;
    m_window->URL3Click();
    // The number in the question is the count of selected rows, both of them after the select-all.
    EXPECT_EQ(m_messages, QStringList({"Вы действительно хотите удалить [2] страниц?"}));
    EXPECT_EQ(model().rowCount(), 0);
}

// A run told to use the proxy list while the window's list has no ticked proxy server asks first: no
// starts nothing, yes runs without a proxy.
TEST_F(MassCheckWindow, ARunToldToUseAnEmptyProxyListAsksFirst)
{
    m_store->SetValue("MassCheckParamsService", "UsePList", "1");
    writeColumns({{"URL", 2, 0, 0}, {"Тиц", 0, 2, 1}});
    open();
    model().AddNewUrlToList({"http://s1.ru/"});
    // Clears whatever opening the window reported, so that the list holds only what the run asks.
    m_messages.clear();
    m_answer = false;
    m_window->URL7Click(0);
    EXPECT_EQ(m_messages, QStringList{qx::NoProxiesQuestion()});
    EXPECT_EQ(value(0, "Тиц"), "-");
    m_answer = true;
    m_window->URL7Click(0);
    EXPECT_EQ(value(0, "Тиц"), "101");
    // The first answer is not remembered: each run puts the question again.
    EXPECT_EQ(m_messages, QStringList({qx::NoProxiesQuestion(), qx::NoProxiesQuestion()}));
}

TEST_F(MassCheckWindow, RunsFillAllSelectedOrChosenColumns)
{
    writeColumns({{"URL", 2, 0, 0}, {"Тиц", 0, 2, 1}, {"До", 1, 3, 2}});
    open();
    model().AddNewUrlToList({"http://s1.ru/", "http://s2.ru/", "http://s3.ru/"});
    select({1});
    // The argument picks the scope: 0 runs all rows, 1 the selected ones, 2 asks for the columns
    // first. The fake services answer by site number, so s2.ru gives 102 and 2030-01-02.
    m_window->URL7Click(1);
    EXPECT_EQ(value(1, "Тиц"), "102");
    EXPECT_EQ(value(1, "До"), "2030-01-02");
    EXPECT_EQ(value(0, "Тиц"), "-") << "not selected";

    // Chosen: only the citation index, all rows.
    m_onDialog = [](QDialog *d) {
        auto *choose = qobject_cast<TUpdateMonitorParamsOptionsForm *>(d);
        if (!choose)
            return int(QDialog::Rejected);
        for (int i = 0; i < choose->ListBox1->count(); ++i)
            choose->ListBox1->item(i)->setSelected(choose->ListBox1->item(i)->text() == "Тиц");
        choose->CheckBox2->setChecked(false);
        choose->Button2->click();
        return choose->result();
    };
    // Row 1 is still selected from above, so the values in rows 0 and 2 show that this run was not
    // limited to the selection.
    m_window->URL7Click(2);
    EXPECT_EQ(value(0, "Тиц"), "101");
    EXPECT_EQ(value(2, "Тиц"), "103");
    EXPECT_EQ(value(0, "До"), "-") << "not chosen";

    // The full run now fills the date column that the chosen run left empty.
    m_window->URL7Click(0);
    EXPECT_EQ(value(2, "До"), "2030-01-03");

    // The copy-value menu of the focused row, and reset.
    select({2});
    QMenu menu;
    m_window->FillCopyValueMenu(&menu);
    QStringList items;
    for (QAction *a : menu.actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"До", "Тиц"})) << "each new item at the top";
    m_window->N6Click();
    EXPECT_EQ(value(2, "Тиц"), "-");
}

// The rows are kept with the window, values, links and errors with them: thousands of URLs are back at
// the next opening. Before, closing or quitting dropped them without a word.
TEST_F(MassCheckWindow, TheRowsAreBackAtTheNextOpening)
{
    writeColumns({{"URL", 2, 0, 0}, {"Title", 1, 1, 1}, {"Count", 0, 2, 2}});
    open();
    QStringList lines;
    for (int i = 0; i < 4000; ++i)
        lines << QStringLiteral("http://site%1.example/").arg(i);
    // All 4000 addresses differ, so none is dropped as a duplicate and the returned count equals
    // the number of lines.
    ASSERT_EQ(m_window->AddUrls(lines), 4000);
    // The identifiers are taken before the restart and the link is searched by one of them
    // afterwards, so they have to survive the reopening unchanged.
    const QString title = model().Column(columnOf("Title"))->Identifier();
    const QString count = model().Column(columnOf("Count"))->Identifier();
    TMassCheckParamsRow *row = model().Row(17);
    // The tab and the line break are part of the value, so storage must not take them for
    // separators between fields or rows.
    ASSERT_TRUE(row->AddData(title, 1, "Shop\tand more\nsecond line"));
    ASSERT_TRUE(row->AddData(count, 0, "1234567"));
    row->SetDataLink(count, "http://look.example/?q=site17");
    model().Row(18)->SetErrorText("No answer");
    const QStringList before = urls();
    // The window is replaced here, so the row pointer from above must not be used any more; the
    // checks fetch their rows from the new model.
    reopen();
    ASSERT_EQ(model().rowCount(), 4000);
    EXPECT_EQ(urls(), before);
    EXPECT_EQ(value(17, "Title"), "Shop\tand more\nsecond line");
    // The digits were stored plain; the thousands separators are added only for display.
    EXPECT_EQ(value(17, "Count"), "1,234,567");
    EXPECT_EQ(value(16, "Title"), "-"); // none fetched
    QString link;
    // The link is kept with the value of its column, so it is found by going through the row's
    // values.
    for (const TMassCheckValue &v : model().Row(17)->Values())
        if (v.columnId == count)
            link = v.link;
    EXPECT_EQ(link, "http://look.example/?q=site17");
    EXPECT_EQ(model().Row(18)->ErrorText(), "No answer");
}
