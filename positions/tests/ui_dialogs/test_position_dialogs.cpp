// The position monitor's column, site and region dialogs offscreen over the seeded window: names,
// type changes and their history, the regions and look pages, sites with queries, regions and depths
// against a loopback site, the region change of many queries, and saves that fail.
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/ui/components/ListTextEdit.h"
#include "foundation/ui/components/SelectRegionForm.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"
#include "positions/dialogs/PositionDialogRules.h"
#include "positions/tests/ui_monitor/PositionWindowFixture.h"
#include "positions/ui/dialogs/PositionColumnDialog.h"
#include "positions/ui/dialogs/PositionSiteDialogs.h"
#include "positions/ui/monitor/PositionMonitorHooks.h"
#include "web/tests/fakes/FakeHttpService.h"

#include <QAction>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include <cerrno>
#include <cstring>

namespace {

// Encodes a plain 16 by 16 image as ICO in memory, with no file involved. The fixture serves these
// bytes as the favicon and later compares them with the icon stored for the site. It needs Qt's
// ICO writer; without it the expectation fails.
QByteArray iconBytes()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    EXPECT_TRUE(writer.write(image));
    return buffer.data();
}

} // namespace

// Runs the dialogs without anyone at the screen. Questions land in asked and take their reply from
// answers, dialogs opened by the window or by another dialog go to a handler in nested, and site
// requests end at the loopback server http. A test sets these up first, then calls the window's or
// dialog's slots directly.
class PositionDialogs : public PositionWindow {
protected:
    QStringList asked;
    // Replies are used up from the front, one per question. Once the list is empty the reply is 2,
    // which counts as Cancel, so {1} means OK once and Cancel from then on.
    QList<int> answers;
    // Handles the nested modal dialogs by class name; none: rejected.
    QHash<QString, std::function<int(QDialog *)>> nested;
    qx::TFakeHttpService http;
    const QByteArray favicon = iconBytes();

    void SetUp() override
    {
        PositionWindow::SetUp();
        qx::RegisterPositionDialogs();
        qx::SetPositionMonitorAsker([this](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
            asked << text;
            return answers.isEmpty() ? 2 : answers.takeFirst();
        });
        // The key is the dialog's object name, which is why the text prompt is handled under
        // "InputQuery". A dialog with no handler is never run; its caller just sees Rejected.
        qx::SetPositionMonitorDialogRunner([this](QDialog *d) {
            const QString name = d->objectName();
            return nested.contains(name) ? nested[name](d) : int(QDialog::Rejected);
        });
        const QString port = QString::number(http.port());
        QStringList entries;
        for (const char *host : {"shop.example", "xn--80aswg.xn--p1ai"})
            for (const QString &asked : {QStringLiteral("80"), port})
                entries << QStringLiteral("%1:%2:127.0.0.1:%3").arg(QLatin1String(host), asked, port);
        qx::SetPositionSiteConnectTo(entries);
        // The icon is copied into the handler, so the route does not depend on the fixture's
        // field. Only /favicon.ico gives the image; other paths give a page.
        http.addRoute({"*", "~.*", [icon = favicon](const auto &request, const auto &send) {
                           if (request.path == "/favicon.ico")
                               send(qx::TFakeHttpService::response(200, "Content-Type: image/x-icon\r\n", icon));
                           else
                               send(qx::TFakeHttpService::response(200, "Content-Type: text/html\r\n",
                                                                   "<html><body>ok</body></html>"));
                       }});
    }
    // The asker and the runner hold this fixture's pointer, so they are cleared before the fixture
    // goes away. Otherwise the next test could call into a destroyed object.
    void TearDown() override
    {
        qx::SetPositionSiteConnectTo({});
        qx::SetPositionMonitorAsker({});
        qx::SetPositionMonitorDialogRunner({});
        qx::SetPositionDialogPickers({}, {}, {});
        qx::SetPositionColumnDialog({});
        qx::SetPositionSiteDialog({});
        qx::SetPositionRegionDialog({});
        PositionWindow::TearDown();
    }
    // Writes the seed data first, because the window reads it on opening, then waits until loading
    // reaches state 2. It uses EXPECT since ASSERT cannot be used in a function that returns a
    // value; the messages collected so far are printed on a timeout.
    std::unique_ptr<TPositionMonitorForm> loaded()
    {
        seed();
        auto w = open();
        EXPECT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == 2; })) << messages.join("\n").toStdString();
        return w;
    }
    static TPositionColumnListElement *column(TPositionMonitorForm &w, const QString &name)
    {
        return w.Columns()->GetColumn(name, -1);
    }
    static TPositionURLListElement *site(TPositionMonitorForm &w, const QString &host)
    {
        return w.Sites()->GetURL(host, -1);
    }
    // The dialog over a column of the window (none: a new column).
    static std::unique_ptr<TAddNewParamInPositionMonitorForm> columnDialog(TPositionMonitorForm &w,
                                                                           TPositionColumnListElement *c)
    {
        return std::make_unique<TAddNewParamInPositionMonitorForm>(&w, w.Columns(), c, w.Sites());
    }
    // The type's number is the suffix of the button's name. click() is used rather than
    // setChecked() so that the clicked signal is sent too, as it is for a user.
    static void chooseType(QDialog &d, int type)
    {
        d.findChild<QRadioButton *>(QStringLiteral("RadioGroup1_%1").arg(type))->click();
    }
    static QLineEdit *lineEdit(QWidget &d, const char *name) { return d.findChild<QLineEdit *>(QLatin1String(name)); }
    // The history table's live column ids of a site (python3-dbfread reads the table).
    static QStringList columnIdsByDbfread(const QString &table)
    {
        // The script prints the fifth field of each record, one per line. dbfread keeps deleted
        // records in a separate list, so an id whose rows were deleted no longer shows up. Reading
        // with another library checks the file itself and not the program's own view of it.
        const qx::test::ChildResult r = qx::test::RunChild(
            "/usr/bin/python3",
            {"-c", "import sys, dbfread\n"
                   "t = dbfread.DBF(sys.argv[1], encoding='utf-8', load=True)\n"
                   "names = t.field_names\n"
                   "for rec in t.records: print(list(rec.values())[4])\n",
             table});
        // A missing interpreter or module shows up here with the child's error text, and not
        // merely as an empty list of ids.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
};

// --- the column dialog -------------------------------------------------------------------------------

TEST_F(PositionDialogs, ColumnRenamedOntoAnotherIsRefusedAndItsOwnNameKept)
{
    auto w = loaded();
    TPositionColumnListElement *google = column(*w, "Google");
    auto d = columnDialog(*w, google);
    EXPECT_EQ(d->windowTitle(), "Изменение показателя");
    // The spaces around the name are trimmed before the comparison: the message quotes the name
    // without them, and the clash is still found.
    lineEdit(*d, "Edit1")->setText(" Поисковый запрос ");
    d->Button2Click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Секция [Поисковый запрос] уже существует! Выберите другое название..");
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(google->Text, "Google");

    // A column does not clash with itself. The same dialog, still open after the refusal, now
    // accepts, and the count of messages stays at one.
    lineEdit(*d, "Edit1")->setText("Google");
    d->Button2Click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(PositionDialogs, EngineChangeAsksAndDropsTheColumnsHistoryAQueryColumnNever)
{
    auto w = loaded();
    TPositionColumnListElement *google = column(*w, "Google");
    const QString table = site(*w, "a.ru")->GetDbFileName();
    // Proves that the history holds rows of this column beforehand; without it the check for their
    // absence at the end would pass on an empty table.
    ASSERT_TRUE(columnIdsByDbfread(table).contains(googleId));
    auto d = columnDialog(*w, google);
    // The seeded column has engine 3, so index 4 is a real change and brings up the question.
    d->findChild<QComboBox *>("ComboBox1")->setCurrentIndex(4);
    d->Button2Click(); // Cancel: nothing changes, the dialog stays
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Тип получения данных отличается от ранее установленного!"));
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(google->EngineType, 3);
    EXPECT_TRUE(columnIdsByDbfread(table).contains(googleId));
    // One OK for the repeated question. The engine then becomes 4 and the column's rows leave the
    // site's table; after the Cancel both were as before.
    answers = {1};
    d->Button2Click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(google->EngineType, 4);
    EXPECT_FALSE(columnIdsByDbfread(table).contains(googleId));

    asked.clear();
    auto q = columnDialog(*w, column(*w, "Поисковый запрос"));
    // Going from a query column to an engine column is also a type change, yet no question may
    // appear, so asked must stay empty.
    chooseType(*q, qx::pctEngine);
    EXPECT_EQ(q->findChild<QComboBox *>("ComboBox1")->currentIndex(), 1); // "По скрипту" first
    q->findChild<QComboBox *>("ComboBox1")->setCurrentIndex(3);
    q->Button2Click();
    EXPECT_EQ(q->result(), QDialog::Accepted);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(PositionDialogs, NumberTypeHidesTheRegionsPageAndClearsTheRegions)
{
    auto w = loaded();
    TPositionColumnListElement *google = column(*w, "Google");
    auto d = columnDialog(*w, google);
    auto *pages = d->findChild<QTabWidget *>("PageControl1");
    EXPECT_TRUE(pages->isTabVisible(1));
    d->OnGetRegionYandex("Москва", "213");
    d->OnGetRegionYandex("  ", "1"); // a blank name is no region
    // The blank name added no row, so row 0 is "Москва" and the column ends up with exactly one
    // region.
    d->RegionModel()->item(0, 0)->setCheckState(Qt::Checked);
    d->Button2Click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    ASSERT_EQ(google->Regions.GetCount(), 1);
    ASSERT_NE(google->CurrentRegion, nullptr);

    auto n = columnDialog(*w, google);
    EXPECT_EQ(n->RegionModel()->rowCount(), 1);
    EXPECT_TRUE(n->RegionModel()->item(0, 0)->font().bold()); // the current region
    // The page disappears as soon as the type is chosen. The column's own regions are checked
    // after OK.
    chooseType(*n, qx::pctNumber);
    EXPECT_FALSE(n->findChild<QTabWidget *>("PageControl1")->isTabVisible(1));
    EXPECT_TRUE(n->findChild<QComboBox *>("ComboBox3")->isVisibleTo(n.get()));
    // "По скрипту" comes first and wants a script.
    EXPECT_FALSE(n->findChild<QPushButton *>("Button2")->isEnabled());
    // Leaves the script entry, which keeps the OK button off while no script is given.
    n->findChild<QComboBox *>("ComboBox1")->setCurrentIndex(2);
    // Changing the type asks for confirmation. Without this reply the question would count as
    // cancelled and the dialog would stay open.
    answers = {1};
    n->Button2Click();
    ASSERT_EQ(n->result(), QDialog::Accepted);
    EXPECT_EQ(google->ColumnType, qx::pctNumber);
    EXPECT_EQ(google->Regions.GetCount(), 0);
    // The regions file holds none any more.
    TPositionColumnListElements again(folder(), "");
    // A second list reads the files afresh, so the count comes from disk and not from the object
    // just edited.
    again.LoadList();
    EXPECT_EQ(again.GetColumn("Google", -1)->Regions.GetCount(), 0);
}

TEST_F(PositionDialogs, LookPanelsAndCaptionsGoToTheirFontsAndSubTexts)
{
    auto w = loaded();
    TPositionColumnListElement *google = column(*w, "Google");
    // Numbers the picks in the order the panels are clicked: the first panel gets F0, the second
    // F1. Finding F3 in Fonts[3] later shows that each panel writes the font at its own position.
    int picked = 0;
    // Replaces the font and colour pickers. Returning true means a choice was made.
    qx::SetPositionDialogPickers(
        [&picked](QWidget *, qx::PositionFont &font) {
            font.name = QStringLiteral("F%1").arg(picked++);
            return true;
        },
        [](QWidget *, TColor &color) {
            color = 0x123456;
            return true;
        },
        {});
    auto d = columnDialog(*w, google);
    for (const char *panel : qx::kColumnFontPanels)
        d->findChild<QPushButton *>(QLatin1String(panel))->click();
    d->findChild<QPushButton *>("Panel4")->click();
    for (size_t i = 0; i < qx::kColumnSubTextEdits.size(); ++i)
        lineEdit(*d, qx::kColumnSubTextEdits[i])->setText(QStringLiteral("s%1").arg(i));
    // The panels preview the text as it is typed, before OK: Panel5 shows the first sub text and
    // Panel3 the column's name.
    EXPECT_EQ(d->findChild<QPushButton *>("Panel5")->text(), "s0");
    EXPECT_EQ(d->findChild<QPushButton *>("Panel3")->text(), "Google");
    // Text that is not a number turns OK off, and a number turns it on again. The 5 typed next is
    // what arrives in DeffirenceMargin.
    lineEdit(*d, "Edit6")->setText("x");
    EXPECT_FALSE(d->findChild<QPushButton *>("Button2")->isEnabled());
    lineEdit(*d, "Edit6")->setText("5");
    d->Button2Click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(google->Fonts[size_t(i)].name, QStringLiteral("F%1").arg(i)) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(google->GetSubText(i), QStringLiteral("s%1").arg(i));
    EXPECT_EQ(google->BgColor, 0x123456u);
    EXPECT_EQ(google->DeffirenceMargin, 5);
}

TEST_F(PositionDialogs, RegionsPageAddsEditsDeletesAndCopiesTheImportMenuOnce)
{
    auto w = loaded();
    auto d = columnDialog(*w, column(*w, "Google"));
    d->Label17Click(); // no focused row
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "No send data region.");
    // The handler holds this variable by reference, so changing it decides what the next call
    // types.
    QString typedName = "  Казань ";
    nested["TAddModifyRegionItemForm"] = [&typedName](QDialog *dialog) {
        auto *form = static_cast<TAddModifyRegionItemForm *>(dialog);
        form->Edit1()->setText(typedName);
        form->Edit2()->setText("43");
        // click() on a disabled button does nothing. With a blank name the form therefore keeps
        // its Rejected result and the caller changes no row.
        form->findChild<QPushButton *>("Button2")->click();
        return form->result();
    };
    // -1 adds a row, while 0 or more edits that row. The same region added twice gives two rows,
    // and an added name keeps the spaces it was typed with, whereas the edited name below is
    // trimmed.
    d->AddModifyRegionData(-1);
    d->AddModifyRegionData(-1);
    ASSERT_EQ(d->RegionModel()->rowCount(), 2);
    typedName = "  Самара ";
    d->AddModifyRegionData(1);
    EXPECT_EQ(d->RegionModel()->item(1, 0)->text(), "Самара");
    typedName = "   "; // OK stays off: nothing changes
    d->AddModifyRegionData(0);
    EXPECT_EQ(d->RegionModel()->item(0, 0)->text(), "  Казань ");

    // The import menu is copied when the popup opens. The second opening must not append the items
    // again, so the count stays at 7, and the item at position 6 carries the same number in its
    // name.
    d->PopupMenu2Popup();
    d->PopupMenu2Popup();
    QMenu *copy = d->RegionMenu()->findChild<QMenu *>("N9");
    ASSERT_EQ(copy->actions().size(), 7);
    EXPECT_EQ(copy->actions()[6]->objectName(), "u_engine_6");

    // After this call both rows count as selected, as the number 2 in the question shows.
    d->N7Click(0);
    asked.clear();
    d->Label15Click(); // Cancel
    // value(0) gives an empty string when nothing was asked, so a missing question fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(asked.value(0), "Вы действительно хотите удалить 2 выделенных регионов?");
    EXPECT_EQ(d->RegionModel()->rowCount(), 2);
    answers = {1};
    d->Label15Click();
    EXPECT_EQ(d->RegionModel()->rowCount(), 0);
}

TEST_F(PositionDialogs, ImportAsksPerSourceAndAddsTheFoundRegions)
{
    auto w = loaded();
    auto d = columnDialog(*w, column(*w, "Google"));
    // With no reply prepared the asker returns 2, which is not the 6 this question needs, so
    // nothing is imported.
    d->N1Click(1); // No
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("Google")) << asked[0].toStdString();
    EXPECT_EQ(d->RegionModel()->rowCount(), 0);
    // This question takes 6 as its Yes, unlike the column and deletion questions, where 1 goes
    // ahead. The argument picks the source: 0 asks about Яндекс, 1 about Google.
    answers = {6};
    d->N1Click(0);
    EXPECT_GT(d->RegionModel()->rowCount(), 0);
    EXPECT_TRUE(asked[1].contains("Яндекс")) << asked[1].toStdString();
}

TEST_F(PositionDialogs, FailedColumnSaveKeepsTheDialogOpen)
{
    auto w = loaded();
    TPositionColumnListElement *google = column(*w, "Google");
    // A folder where the column list belongs: no save gets through, even for root.
    const QString list = folder() + "mClList.ini";
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list));
    auto d = columnDialog(*w, google);
    lineEdit(*d, "Edit1")->setText("Google 2");
    // The failed save is reported under the newly typed name, and the dialog does not accept, so
    // the typed values remain for another try.
    d->Button2Click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("Не удалось сохранить показатель [Google 2]")) << asked[0].toStdString();
    EXPECT_NE(d->result(), QDialog::Accepted);
}

// --- the site dialog ---------------------------------------------------------------------------------

TEST_F(PositionDialogs, SiteWithQueriesRegionsAndDepthsThroughTheWindowsCommand)
{
    auto w = loaded();
    // The active tab's section is preselected.
    for (int i = 0; i < w->TabSet1()->count(); ++i)
        if (w->TabSet1()->tabText(i).startsWith("Shops"))
            w->TabSet1()->setCurrentIndex(i);
    // Longer than a query may be: the stored text is cut to 250 characters.
    const QString longLine = QString(300, QLatin1Char('z'));
    // Three calls type "0", "x" and "50". The zero brings the message that the value must be
    // greater than 0, "x" changes nothing and says nothing, and 50 becomes the depth. The counter
    // is static, and the remainder by 3 starts the sequence over if the test is repeated in the
    // same process.
    nested["InputQuery"] = [](QDialog *dialog) {
        static const char *const typed[] = {"0", "x", "50"};
        static int call = 0;
        static_cast<QInputDialog *>(dialog)->setTextValue(QLatin1String(typed[call++ % 3]));
        return int(QDialog::Accepted);
    };
    // Runs inside AddBClick below, when the window asks for its dialog to be run, so the locals
    // captured by reference are still alive.
    nested["TAddNewURLInPositionFrorm"] = [&](QDialog *dialog) {
        auto *d = static_cast<TAddNewURLInPositionFrorm *>(dialog);
        EXPECT_EQ(d->GetSectionU(), "Shops");
        // Upper case, a port, a path and a parameter are all typed on purpose; the site must still
        // be listed as plain shop.example.
        lineEdit(*d, "Edit1")->setText(QStringLiteral("HTTP://Shop.Example:%1/catalog?x=1").arg(http.port()));
        EXPECT_TRUE(d->findChild<QPushButton *>("Button2")->isEnabled()); // without queries
        d->findChild<QCheckBox *>("CheckBox1")->setChecked(true);
        EXPECT_TRUE(dynamic_cast<qx::ListTextEdit *>(d->findChild<QPlainTextEdit *>("Memo1")))
            << "a long paste lets the window answer";
        // Five lines leave two queries. "ab" is dropped as too short, the blank line is skipped,
        // "окна" is trimmed, the long line is cut to 250 characters, and the second "окна" is a
        // repeat.
        d->findChild<QPlainTextEdit *>("Memo1")->setPlainText("ab\n\n  окна  \n" + longLine + "\nокна\n");
        EXPECT_EQ(d->Rows().size(), 1u);
        // The depth command works on the focused row, so the only row is made current first.
        d->RowList()->setCurrentIndex(d->RowList()->model()->index(0, 0));
        for (int i = 0; i < 3; ++i)
            d->N2Click();
        d->Button2Click();
        return d->result();
    };
    w->AddBClick();
    EXPECT_EQ(asked, QStringList{"Значение должно быть больше 0!"});
    TPositionURLListElement *added = site(*w, "shop.example");
    ASSERT_NE(added, nullptr);
    // The icon came over HTTP from the loopback server, so its bytes must equal the ones served.
    EXPECT_EQ(added->Icon, favicon);
    EXPECT_EQ(added->Sections, QStringList{"Shops"});
    ASSERT_EQ(added->Queries.size(), 2u);
    EXPECT_EQ(added->Queries[0]->Text, "окна");
    EXPECT_EQ(added->Queries[1]->Text, QString(250, QLatin1Char('z')));
    // A checked row stores its data for the query even when no region is chosen, because the depth
    // belongs to the same record.
    const TPositionQueryRegionElement *r = added->Queries[0]->GetQueryData(googleId);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Text.isEmpty()); // "Нет"
    EXPECT_EQ(r->Depth, 50);
    // The flag is down because the new site has already been saved by the time the command
    // returns.
    EXPECT_FALSE(added->Modified);
    EXPECT_TRUE(rows(*w).contains("shop.example"));
}

TEST_F(PositionDialogs, SiteHostsThatAreRefused)
{
    auto w = loaded();
    // Nothing listens on this port, so a connection to it is refused and the last case fails at
    // the network step.
    qx::test::ClosedPort closed;
    ASSERT_GT(closed.Port(), 0);
    TAddNewURLInPositionFrorm d(w.get(), nullptr);
    // The cases run from the form of the address to the network: the first two have no usable
    // host, "A.RU" matches the seeded a.ru once lowered, and the last is well formed but does not
    // answer. Only the start of the message is compared, since the network error adds its own
    // text.
    const struct {
        QString typed;
        QString message;
    } cases[] = {
        {"localhost", "Укажите только хост сайта."},
        {"http://", "Укажите только хост сайта."},
        {"A.RU", "Сайт [a.ru] уже находится в списке сайтов!"},
        {QStringLiteral("127.0.0.1:%1").arg(closed.Port()), "Ошибка обращения к сайту 127.0.0.1\r\n"},
    };
    // One dialog serves all the cases, so each refusal must leave it open and ready for the next
    // address.
    for (const auto &c : cases) {
        asked.clear();
        lineEdit(d, "Edit1")->setText(c.typed);
        d.Button2Click();
        ASSERT_EQ(asked.size(), 1) << c.typed.toStdString();
        EXPECT_TRUE(asked[0].startsWith(c.message)) << asked[0].toStdString();
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    // Still the two seeded sites: none of the refused addresses was added.
    EXPECT_EQ(w->Sites()->GetCount(), 2);
    // A host in punycode is stored readable.
    asked.clear();
    lineEdit(d, "Edit1")->setText("xn--80aswg.xn--p1ai");
    d.Button2Click();
    EXPECT_TRUE(asked.isEmpty()) << asked.join("\n").toStdString();
    EXPECT_NE(site(*w, "сайт.рф"), nullptr);
}

// A site whose table or own file cannot be written (a folder that takes no files, as a full disk): the
// dialog says which file and why, stays open, and the list keeps no half-made site; once the folder takes
// files, the same OK adds the site.
TEST_F(PositionDialogs, ASiteThatCannotBeWrittenIsToldAndNotListed)
{
    auto w = loaded();
    const QString folder = w->Sites()->Folder();
    const int before = w->Sites()->GetCount();
    TAddNewURLInPositionFrorm d(w.get(), nullptr);
    // Each folder is blocked in turn and put back before the next pass, so each failure has a
    // single cause.
    for (const char *blocked : {"mDb", "mUl"}) {
        SCOPED_TRACE(blocked);
        const QString path = folder + QLatin1String(blocked);
        // Makes sure the folder exists, since the rename that follows needs something to move.
        QDir().mkpath(path);
        ASSERT_TRUE(QDir().rename(path, path + ".away"));
        // A plain file now has the folder's name, so opening anything below it fails with ENOTDIR.
        // Unlike taking away write permission, this also stops root.
        QFile block(path);
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        block.close();
        asked.clear();
        lineEdit(d, "Edit1")->setText("shop.example");
        d.Button2Click();
        ASSERT_EQ(asked.size(), 1) << asked.join("\n").toStdString();
        EXPECT_TRUE(asked[0].startsWith("Не удалось сохранить сайт [shop.example]: Файл " + path + "/")) << asked[0].toStdString();
        // The reason is compared with strerror in the running locale, so the test does not depend
        // on the system's language.
        EXPECT_TRUE(asked[0].contains(QString::fromLocal8Bit(strerror(ENOTDIR)))) << asked[0].toStdString();
        EXPECT_NE(d.result(), QDialog::Accepted);
        // The failed site is taken out of the list again, so the same host does not count as
        // already listed on the next try.
        EXPECT_EQ(site(*w, "shop.example"), nullptr);
        EXPECT_EQ(w->Sites()->GetCount(), before);
        EXPECT_TRUE(lineEdit(d, "Edit1")->isEnabled());
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().rename(path + ".away", path));
    }
    asked.clear();
    // The same dialog, with the host still in its field, succeeds now that both folders are back,
    // and adds exactly one site.
    d.Button2Click();
    EXPECT_TRUE(asked.isEmpty()) << asked.join("\n").toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_NE(site(*w, "shop.example"), nullptr);
    EXPECT_EQ(w->Sites()->GetCount(), before + 1);
}

TEST_F(PositionDialogs, QueriesForAKnownSiteSkipRepeatsAndUncheckedRows)
{
    auto w = loaded();
    TPositionURLListElement *a = site(*w, "a.ru");
    // Passing a site switches the dialog to adding queries: the address is locked and the queries
    // box is already checked. Passing null, as below, gives the dialog for a new site.
    TAddNewURLInPositionFrorm d(w.get(), a);
    // Titled as the command that opened it ("Добавить URL" before), its depth in Russian words.
    EXPECT_EQ(d.windowTitle(), "Добавить запросы текущему сайту");
    EXPECT_EQ(TAddNewURLInPositionFrorm(w.get(), nullptr).windowTitle(), "Добавить URL");
    const auto *rowModel = d.RowList()->model();
    EXPECT_EQ(rowModel->headerData(2, Qt::Horizontal).toString(), "Глубина просмотра");
    EXPECT_TRUE(rowModel->index(0, 2).data().toString().endsWith(" рез.")) << rowModel->index(0, 2).data().toString().toStdString();
    EXPECT_FALSE(lineEdit(d, "Edit1")->isEnabled());
    EXPECT_TRUE(d.findChild<QCheckBox *>("CheckBox1")->isChecked());
    auto *model = static_cast<QStandardItemModel *>(d.RowList()->model());
    // An unchecked row stores nothing for the new query, so its data for the Google column is null
    // and not an empty record.
    model->item(0, 0)->setCheckState(Qt::Unchecked);
    // a.ru already has "окна", so only "крыши" is added and the count goes from two to three.
    d.findChild<QPlainTextEdit *>("Memo1")->setPlainText("окна\nкрыши");
    d.Button2Click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(a->Queries.size(), 3u);
    EXPECT_EQ(a->Queries[2]->Text, "крыши");
    EXPECT_EQ(a->Queries[2]->GetQueryData(googleId), nullptr);
}

// --- the region change -------------------------------------------------------------------------------

TEST_F(PositionDialogs, RegionChangeSetsEveryQueryAndSavesOnlyModifiedSites)
{
    auto w = loaded();
    TPositionURLListElement *a = site(*w, "a.ru");
    TPositionURLListElement *b = site(*w, "b.ru");
    // Taken before the change. An equal time at the end shows that the file of b.ru, none of whose
    // queries were chosen, was not written.
    const QDateTime bSaved = QFileInfo(b->GetSiteFileName()).lastModified();
    TChangeRegionInQueryForm d(w.get(), w->Columns(), {a->Queries[0].get(), a->Queries[1].get()});
    EXPECT_EQ(d.findChild<QLabel *>("Label1")->text(), "Параметры запросов. Выбрано запросов: 2");
    ASSERT_EQ(d.Rows().size(), 1u);
    EXPECT_EQ(d.Rows()[0].name, "Москва"); // from the first query
    auto *model = static_cast<QStandardItemModel *>(d.RowList()->model());
    // With its only row unchecked the dialog has nothing to apply, so OK must be off until the row
    // is checked again.
    model->item(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d.findChild<QPushButton *>("Button2")->isEnabled());
    model->item(0, 0)->setCheckState(Qt::Checked);
    // Accepts the region picker without choosing a region in it.
    nested["TSelectRegionForm"] = [](QDialog *dialog) {
        auto *form = static_cast<TSelectRegionForm *>(dialog);
        form->Tag = 1;
        return int(QDialog::Accepted);
    };
    TPositionColumnListElement *google = column(*w, "Google");
    google->AddNewRegion("Киев", "143", false);
    d.RowList()->setCurrentIndex(model->index(0, 0));
    d.N1Click(); // the picker focuses nothing of "Москва" here: the row keeps its region
    d.SetRowRegion(0, "Киев", "143");
    d.Button2Click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    for (int i = 0; i < 2; ++i) {
        // Read from each query separately, as one change must reach both of the chosen queries and
        // not just the first, from which the row was filled.
        const TPositionQueryRegionElement *r = a->Queries[size_t(i)]->GetQueryData(googleId);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->RegionCode, "143");
    }
    // Saving lowers the flag, so a site still marked as modified here would mean its change had
    // not been written.
    EXPECT_FALSE(a->Modified);
    EXPECT_EQ(QFileInfo(b->GetSiteFileName()).lastModified(), bSaved);
}

TEST_F(PositionDialogs, FailedRegionSaveKeepsTheDialogOpenAndNamesTheSite)
{
    auto w = loaded();
    TPositionURLListElement *a = site(*w, "a.ru");
    ASSERT_TRUE(QFile::remove(a->GetSiteFileName()));
    // A folder takes the place of the site's own file, so the save cannot open it for writing.
    ASSERT_TRUE(QDir().mkpath(a->GetSiteFileName()));
    TChangeRegionInQueryForm d(w.get(), w->Columns(), {a->Queries[1].get()});
    d.SetRowRegion(0, "Киев", "143");
    d.Button2Click();
    ASSERT_EQ(asked.size(), 1);
    // The message begins with the host, which tells the user which site failed when the chosen
    // queries belong to several.
    EXPECT_TRUE(asked[0].startsWith("a.ru: ")) << asked[0].toStdString();
    EXPECT_NE(d.result(), QDialog::Accepted);
}

// --- the console driver ------------------------------------------------------------------------------

TEST_F(PositionDialogs, TheWindowDriverAddsASiteAndEditsAColumn)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    seed();
    // The tool is a separate process and reads the settings from disk, so they must be written out
    // before it starts.
    ASSERT_EQ(store->SaveAll(), qx::TSettingsStore::SaveResult::Saved);
    const QString address = QStringLiteral("http://127.0.0.1:%1/index.html").arg(http.port());
    // The words after the address are the queries. As in the dialog, "ab" is dropped and the
    // spaces around the last one are trimmed, leaving two.
    const auto added = qx::test::RunChild(QX_POSWINDOW_TOOL, {"--data", home.path(), "add-site", address, "окна",
                                                             "ab", "  крыши "});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // Keeps only the tool's row lines, each made of the word row, a level and a text separated by
    // tabs.
    const QStringList lines = QString::fromUtf8(added.out).split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^row\t"));
    const qsizetype at = lines.indexOf("row\t0\t127.0.0.1");
    ASSERT_GE(at, 0) << lines.join("\n").toStdString();
    // Queries come at level 1 straight after their site at level 0, in the order they were given.
    EXPECT_EQ(lines.mid(at + 1, 2), QStringList({"row\t1\tокна", "row\t1\tкрыши"}));

    // A name another column has: the message, the dialog cancelled, nothing renamed.
    const auto refused = qx::test::RunChild(QX_POSWINDOW_TOOL, {"--data", home.path(), "column", "--edit", "Google",
                                                               "--name", "Поисковый запрос"});
    // A refusal is not a failure of the tool: it exits with 0 and reports the refusal as a message
    // line in its output.
    ASSERT_EQ(refused.exitCode, 0) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains("message\tСекция [Поисковый запрос] уже существует!"));
    // Another engine: the question answered OK, the column renamed.
    const auto changed = qx::test::RunChild(QX_POSWINDOW_TOOL, {"--data", home.path(), "column", "--edit", "Google",
                                                               "--name", "Bing", "--action", "6", "--answer", "ok"});
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_TRUE(changed.out.contains("message\tТип получения данных отличается"));
    // The child made the change, so the result is read back from the files it saved.
    TPositionColumnListElements columns(folder(), "");
    columns.LoadList();
    ASSERT_NE(columns.GetColumn("Bing", -1), nullptr);
    EXPECT_EQ(columns.GetColumn("Bing", -1)->EngineType, 6);
}
