// The proxy windows driven offscreen: the list window over a real list file (read back with configparser),
// the edit dialog's OK rule, the group dialog's remembered parameters, the export dialog's overwrite question.
#include "web/proxy/ProxySwitcher.h"
#include "web/proxy/ProxyWindowHooks.h"
#include "web/ui/proxy/AddNewProxyListForm.h"
#include "web/ui/proxy/LinkLabel.h"
#include "web/ui/proxy/ProxyListControllerForm.h"
#include "web/ui/proxy/ProxyListModel.h"
#include "web/ui/proxy/ProxyModiftForm.h"
#include "web/ui/proxy/SaveProxyListForm.h"
#include "web/ui/editor/EditorPlaceholder.h"
#include "foundation/ui/components/ListLinesCheck.h"

#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/SecretKeyDamage.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStrings.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/proxy/ProxyStrings.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

using qx::test::WhenModalShows;

// Returns nothing because a failing ASSERT leaves the function with a plain return. That return
// ends only this helper: the handler that called it goes on.
void pressBoxButton(QWidget *w, QMessageBox::StandardButton which)
{
    auto *box = qobject_cast<QMessageBox *>(w);
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

// Gives a test its own temporary directory for the list file, the configuration and the home, so
// that no run sees the user's settings or another test's proxies. The list file is read back
// through Python's configparser, not through the program's own reader, so a mistake shared by its
// writer and reader would still show.
class ProxyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variables belong to the whole process, so they are set before the test body builds a
        // list and removed in TearDown, ahead of the tests that don't use this fixture.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        qputenv("QUORVEX_HOME", m_dir.filePath("home").toUtf8());
        m_path = m_dir.filePath("px.ini");
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("QUORVEX_HOME");
    }
    // A key of the list file as Python's configparser reads it.
    QString fileValue(const QString &section, const QString &key) const
    {
        QProcess p;
        p.start("python3", {"-c",
                            "import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
                            "c.optionxform=str\nc.read(sys.argv[1],encoding='utf-8')\n"
                            "print(c.get(sys.argv[2],sys.argv[3],fallback='<none>'))",
                            m_path, section, key});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QStringList sections() const
    {
        QProcess p;
        p.start("python3", {"-c",
                            "import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
                            "c.read(sys.argv[1],encoding='utf-8')\nprint('\\n'.join(c.sections()))",
                            m_path});
        p.waitForFinished(60000);
        // A file without sections still prints one line break; skipping empty parts turns that
        // into an empty list, not a list with one empty name. The names come in file order, which
        // the deletion tests rely on.
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n', Qt::SkipEmptyParts);
    }
    // Adds active proxies h0, h1 and so on, with port 80 and type 0. Only h1 has a password, so a
    // list of two or more has a row with one and a row without. A proxy that can't be added ends
    // only this helper, not the test.
    void fill(TProxySwitcherList &list, int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_NE(list.AddNewProxy(QStringLiteral("h%1").arg(i), "80", 0, "", i == 1 ? "secret" : "", true), nullptr);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST_F(ProxyWindowTest, EmptyListEnablesOnlyAddQuickAddModeAndClose)
{
    TProxySwitcherList list(m_path);
    TProxyListControllerForm form(&list);
    form.show();
    EXPECT_TRUE(form.Label1->isEnabled());
    EXPECT_TRUE(form.Label9->isEnabled());
    EXPECT_TRUE(form.ComboBox1->isEnabled());
    EXPECT_TRUE(form.Button1->isEnabled());
    // These links need at least one row to work on, or, for Label10, a registered checker window
    // as well.
    for (qx::LinkLabel *w : {form.Label2, form.Label3, form.Label4, form.Label5, form.Label6, form.Label10})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_EQ(form.Label8->text(), QStringLiteral("Выбор поочередный сверху вниз при каждом обращении"));
}

TEST_F(ProxyWindowTest, UpdateButtonStateTable)
{
    TProxySwitcherList list(m_path);
    fill(list, 3);
    // One unticked proxy among ticked ones keeps both Label4 and Label5 enabled in all the cases
    // below; with a uniform list one of them would go grey.
    list.Proxy(2)->SetBool(0, false);
    TProxyListControllerForm form(&list);
    form.show();
    auto *sel = form.uList->selectionModel();
    struct Case {
        QList<int> rows;
        bool del, edit, selectAll;
    };
    // Deleting needs one row or more, editing exactly one, and selecting all is offered until the
    // three rows are all selected. The case with rows 0 and 2 tells "some" from "one" and from
    // "all".
    const Case cases[] = {{{}, false, false, true}, {{1}, true, true, true}, {{0, 2}, true, false, true},
                          {{0, 1, 2}, true, false, false}};
    for (const Case &c : cases) {
        sel->clearSelection();
        for (int r : c.rows) {
            sel->select(form.Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // NoUpdate moves the current row without touching the selection, so the rows picked so
            // far stay selected.
            sel->setCurrentIndex(form.Model()->index(r, 0), QItemSelectionModel::NoUpdate);
        }
        form.UpdateButtonState();
        EXPECT_EQ(form.Label2->isEnabled(), c.del) << c.rows.size();
        EXPECT_EQ(form.N4->isEnabled(), c.del);
        EXPECT_EQ(form.N13->isEnabled(), c.del);
        EXPECT_EQ(form.Label6->isEnabled(), c.edit) << c.rows.size();
        EXPECT_EQ(form.N3->isEnabled(), c.edit);
        EXPECT_EQ(form.Label3->isEnabled(), c.selectAll);
        EXPECT_TRUE(form.Label4->isEnabled()); // one proxy is not ticked
        EXPECT_TRUE(form.Label5->isEnabled());
        EXPECT_FALSE(form.Label10->isEnabled()); // no checker window registered
    }
}

TEST_F(ProxyWindowTest, CurrentProxyIsBoldWithImageOneAndUntickingGreysAndWrites)
{
    TProxySwitcherList list(m_path);
    fill(list, 3);
    // The default choice goes down the list in turn, so the second call lands on index 1. That
    // makes the middle row the current one, with an ordinary row above it to compare.
    list.GetNextProxy();
    ASSERT_EQ(list.GetNextProxy(), list.Proxy(1));
    TProxyListControllerForm form(&list);
    form.show();
    qx::ProxyListModel *m = form.Model();
    EXPECT_TRUE(m->data(m->index(1, 0), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(m->data(m->index(1, 0), qx::ProxyListModel::ImageIndexRole).toInt(), 1);
    EXPECT_FALSE(m->data(m->index(0, 0), Qt::FontRole).value<QFont>().bold());
    // The mask has eight stars although the password has six letters, so the column doesn't give
    // away its length. A proxy without a password shows an empty cell.
    EXPECT_EQ(m->data(m->index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("********"));
    EXPECT_EQ(m->data(m->index(0, 3), Qt::DisplayRole).toString(), QString());

    const QString id = list.Proxy(0)->ID;
    // Unticking through the model has to reach the file at once: the next line reads it in another
    // process, with no save in between. The proxy's ID is the name of its section.
    ASSERT_TRUE(m->setData(m->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(fileValue(id, "Active"), "0");
    EXPECT_EQ(m->data(m->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));

    // Choosing a mode does two things in one step: it stores the index in the general section and
    // changes the explanation under the box.
    form.ComboBox1->setCurrentIndex(2);
    EXPECT_EQ(fileValue("GeneralSectionInfo", "GetType"), "2");
    EXPECT_EQ(form.Label8->text(), QStringLiteral("Случайный, неповторяющийся выбор прокси сервера"));
}

TEST_F(ProxyWindowTest, DeletesExactlyTheSelectedRowsAfterTheQuestion)
{
    TProxySwitcherList list(m_path);
    fill(list, 5);
    // The IDs are taken before the deletion, because the rows that stay move up: old row 3 becomes
    // row 1.
    const QString keep1 = list.Proxy(1)->ID, keep3 = list.Proxy(3)->ID;
    TProxyListControllerForm form(&list);
    form.show();
    // Rows with gaps between them show whether the deletion allows for that shift. Removing 0, 2
    // and 4 one after another from the top by their old numbers would hit the wrong proxies.
    for (int r : {0, 2, 4})
        form.uList->selectionModel()->select(form.Model()->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.UpdateButtonState();
    QString asked;
    WhenModalShows([&](QWidget *w) {
        asked = qobject_cast<QMessageBox *>(w)->text();
        pressBoxButton(w, QMessageBox::Ok);
    });
    form.Label2Click();
    EXPECT_EQ(asked, QStringLiteral("Вы действительно хотите удалить [3] прокси серверов?"));
    EXPECT_EQ(form.Model()->rowCount(), 2);
    QStringList left = sections();
    // The general section holds settings, not a proxy, so it is taken out before the comparison.
    // What remains must match in order as well as in content.
    left.removeAll("GeneralSectionInfo");
    EXPECT_EQ(left, (QStringList{keep1, keep3}));
}

TEST_F(ProxyWindowTest, EditIntoADuplicateIsRefusedAndWritesNothing)
{
    TProxySwitcherList list(m_path);
    fill(list, 3);
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    TProxyListControllerForm form(&list);
    form.show();
    form.uList->selectionModel()->setCurrentIndex(form.Model()->index(0, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.UpdateButtonState();
    QString message;
    WhenModalShows([&](QWidget *w) {
        auto *dlg = qobject_cast<TProxyModiftForm *>(w);
        ASSERT_NE(dlg, nullptr);
        // The blanks around the host must not hide the duplicate: the text counts as h2, which is
        // listed with the same port.
        dlg->Host->setText(" h2 ");
        // The second handler is set inside the first, before OK is clicked, because the message
        // about the duplicate follows from that click.
        WhenModalShows([&](QWidget *box) {
            message = qobject_cast<QMessageBox *>(box)->text();
            pressBoxButton(box, QMessageBox::Ok);
        });
        dlg->Button2->click();
    });
    form.Label6Click();
    EXPECT_EQ(message, QStringLiteral("Элемент уже находится в списке"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The selection has moved from the edited row 0 to row 2, where the proxy that already has
    // this address stands.
    EXPECT_EQ(form.SelectedRows(), (QList<int>{2}));
}

TEST_F(ProxyWindowTest, GroupImportAddsTheLinesThatFitAndSkipsTheRest)
{
    TProxySwitcherList list(m_path);
    ASSERT_NE(list.AddNewProxy("1.1.1.1", "80", 2, "", "", true), nullptr);
    TProxyListControllerForm form(&list);
    form.show();
    const QString file = m_dir.filePath("list.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1.1.1.1:80\r\n2.2.2.2:3128\r\n\r\n3.3.3.3:8080:u:p\r\n4.4.4.4:1:2:3:4:5\r\n\x01:\x02:\xff:\xfe:x\r\n"
            "host:port\r\n");
    f.close();
    WhenModalShows([&](QWidget *w) {
        auto *dlg = qobject_cast<TAddNewProxyListForm *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->uList->text().contains("2.2.2.2:3128"));
        // The type chosen in the dialog applies to the whole group; the lines themselves carry
        // none. It is read back below as "2".
        dlg->ComboBox1->setCurrentIndex(2);
        dlg->Button2->click();
    });
    // The lines that name no proxy are named, and the others go in.
    qx::test::AnswerEveryBox boxes(QMessageBox::Yes);
    form.AddGroupFromFile(file);
    // The refused lines share one question instead of raising a box apiece. The count is asserted
    // first because the text is then taken by index.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Texts()[0].contains("\n4.4.4.4:1:2:3:4:5\n")) << boxes.Texts()[0].toStdString();
    EXPECT_TRUE(boxes.Texts()[0].contains("\nhost:port"));
    ASSERT_EQ(form.Model()->rowCount(), 3);
    EXPECT_EQ(list.Proxy(1)->Host, "2.2.2.2");
    EXPECT_EQ(list.Proxy(2)->User, "u");
    EXPECT_EQ(fileValue(list.Proxy(2)->ID, "Type"), "2");
    EXPECT_EQ(fileValue(list.Proxy(2)->ID, "Active"), "1");
    // Only the rows just added are selected: row 0 was there before.
    EXPECT_EQ(form.SelectedRows(), (QList<int>{1, 2}));
}

TEST_F(ProxyWindowTest, QuickAddFromSettingsEntry)
{
    TProxySwitcherList list(m_path);
    TProxyListControllerForm form(&list);
    form.show();
    // The entry holds host, port, user, password and type, parted by <:>. The blanks at its ends
    // do no harm: the last field, "2 ", still reads as type 2.
    form.SelectProxyOnMenu(" 5.5.5.5<:>1080<:>user<:>pw<:>2 ");
    ASSERT_EQ(form.Model()->rowCount(), 1);
    EXPECT_EQ(list.Proxy(0)->Type, 2);
    EXPECT_EQ(list.Proxy(0)->Pass, "pw");
    form.SelectProxyOnMenu("<:>1<:><:><:>0"); // no host: nothing
    EXPECT_EQ(form.Model()->rowCount(), 1);
}

TEST(ProxyDialogTest, EditDialogOkRule)
{
    struct Case {
        const char *host, *port;
        bool ok;
    };
    // The port must read as a signed 32-bit decimal number. Leading blanks and a sign pass; a
    // trailing blank, hexadecimal and a number that overflows do not, while 2147483647, the
    // largest that fits, does. The host only has to be non-empty.
    const Case cases[] = {{"h", "80", true},     {"h", "  +80", true}, {"h", "-1", true},   {"", "80", false},
                          {"h", "", false},      {"h", "80 ", false},  {"h", "0x50", false}, {"h", "99999999999", false},
                          {"h", "2147483647", true}};
    TProxyModiftForm dlg;
    // One dialog serves all cases, so OK has to come back after a refused pair as well as go away.
    // Setting the text is enough to refresh the button; nothing else is called.
    for (const Case &c : cases) {
        dlg.Host->setText(c.host);
        dlg.Port->setText(c.port);
        EXPECT_EQ(dlg.Button2->isEnabled(), c.ok) << c.host << "/" << c.port;
    }
    // Enter confirms (a disabled OK does nothing); it never throws the typed proxy away.
    EXPECT_TRUE(dlg.Button2->isDefault());
    EXPECT_FALSE(dlg.Button1->isDefault());
    EXPECT_EQ(dlg.Pass->echoMode(), QLineEdit::Password);
    dlg.SetProxyType(2);
    EXPECT_EQ(dlg.GetProxyType(), 2);
}

TEST(ProxyDialogTest, GroupDialogRemembersABlankSeparator)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("chproxyserv_p.ini");
    {
        // The first dialog is destroyed at the end of this block, so what the second one shows can
        // only come from the ini file.
        TAddNewProxyListForm dlg(nullptr, ini);
        // A lone blank is the hard case for an ini file, whose readers commonly trim values; it
        // must come back as one blank and not as an empty separator.
        dlg.Edit2->setText(" ");
        dlg.CheckBox1->setChecked(true);
        dlg.ComboBox1->setCurrentIndex(1);
        dlg.uList->setText("a 8080");
        // With the blank as separator this line reads as host a and port 8080, so OK accepts it
        // and the parameters are stored.
        dlg.Button2->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    TAddNewProxyListForm again(nullptr, ini);
    EXPECT_EQ(again.Delimiter(), " ");
    EXPECT_EQ(again.ProxyType(), 1);
    again.uList->setText("");
    EXPECT_FALSE(again.Button2->isEnabled()); // no text
}

// The example is a hint over the empty editor in the dialog's own field order; OK on lines that name no
// proxy server adds nothing and says so.
TEST(ProxyDialogTest, TheExampleIsAHintAndJunkLinesAreRefused)
{
    QTemporaryDir dir;
    TAddNewProxyListForm dlg(nullptr, dir.filePath("chproxyserv_p.ini"));
    dlg.show();
    // The field order is shown whole, not scrolled to its end (the field keeps 7 px beside its text).
    EXPECT_GE(dlg.Edit1->width() - dlg.Edit1->fontMetrics().horizontalAdvance(dlg.Edit1->text()), 7);
    EXPECT_TRUE(dlg.uList->text().isEmpty());
    EXPECT_TRUE(dlg.Placeholder()->isVisible());
    EXPECT_EQ(dlg.Placeholder()->text(), "host:port:username:password\nhost:port");
    // The hint is rebuilt from the separator as it changes, so it shows lines in the form the
    // dialog will accept. The colon is put back afterwards because the lines typed below use it.
    dlg.Edit2->setText(";");
    EXPECT_EQ(dlg.Placeholder()->text(), "host;port;username;password\nhost;port");
    dlg.Edit2->setText(":");
    EXPECT_FALSE(dlg.Button2->isEnabled()); // nothing typed

    qx::test::AnswerEveryBox boxes(QMessageBox::No);
    dlg.uList->setText("host:port:username:password\nhost:port\n");
    EXPECT_FALSE(dlg.Placeholder()->isVisible());
    dlg.Button2->click(); // the example typed in: no proxy at all
    EXPECT_TRUE(dlg.isVisible());
    // Blank lines are not counted as refused: the message for them, checked below, gets an empty
    // list where the first message names its two lines.
    dlg.uList->setText("  \n\n");
    dlg.Button2->click(); // blank lines only
    // One good line and one bad one lead to a question instead of a refusal. No adds nothing and
    // keeps the dialog open with its text, which the last click, answered Yes, uses again.
    dlg.uList->setText("host:port\n10.0.0.1:3128");
    dlg.Button2->click(); // "add the other 1?" No
    EXPECT_TRUE(dlg.isVisible());
    // The texts pile up in the order of the three clicks, so index 0 belongs to the typed example,
    // 1 to the blank lines and 2 to the mixed text.
    ASSERT_EQ(boxes.Count(), 3);
    EXPECT_EQ(boxes.Texts()[0], qx::NothingToAddText({{}, {"host:port:username:password", "host:port"}},
                                                     "host:port:username:password"));
    EXPECT_EQ(boxes.Texts()[1], qx::NothingToAddText({}, "host:port:username:password"));
    EXPECT_EQ(boxes.Texts()[2], qx::LinesLeftOutText({{"10.0.0.1:3128"}, {"host:port"}}));
    boxes.SetButton(QMessageBox::Yes);
    dlg.Button2->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(ProxyDialogTest, ExportOverwriteNeedsYesAndNoKeepsTheDialogOpen)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("proxylist.txt");
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    TSaveProxyListForm dlg;
    // Stands in for the file picker and returns a file that exists, which is what brings up the
    // overwrite question.
    dlg.ChooseFile = [&] { return target; };
    dlg.show();
    WhenModalShows([](QWidget *w) { pressBoxButton(w, QMessageBox::No); });
    dlg.Button2->click();
    EXPECT_TRUE(dlg.isVisible());
    // The chosen name stays after No; only the overwriting was turned down. The second click asks
    // again, and Yes closes the dialog as accepted.
    EXPECT_EQ(dlg.FFileName, target);
    WhenModalShows([](QWidget *w) { pressBoxButton(w, QMessageBox::Yes); });
    dlg.Button2->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.ComboBox1->count(), 8);
}

TEST_F(ProxyWindowTest, ColumnsFitTheDefaultWidth)
{
    TProxySwitcherList list(m_path);
    // A long host puts the width to the test: the columns must still fit the view, without a
    // horizontal scroll bar.
    ASSERT_NE(list.AddNewProxy(QStringLiteral("proxy-server-number-one.example.com"), "3128", 2, "username",
                               "secret", true),
              nullptr);
    TProxyListControllerForm form(&list);
    form.show();
    QHeaderView *header = form.uList->header();
    // The columns settle once the view has laid out its rows.
    EXPECT_TRUE(qx::test::WaitFor([&] {
        return header->length() <= form.uList->viewport()->width() && form.uList->horizontalScrollBar()->maximum() == 0;
    })) << header->length() << " > " << form.uList->viewport()->width();
    // Every column shows its whole caption.
    for (int column = 1; column < header->count(); ++column) {
        const QString caption = form.Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption)) << column;
    }
}

// A list whose stored password cannot be read back (the key of stored secrets is damaged): the row and
// the edit dialog say so with the cause, and an edit that leaves the password empty keeps it. A password
// that cannot be protected is never stored: adding such a proxy (one, from the settings' menu or in a
// group) or giving the listed one a new password ends with the program's message naming the proxy and
// the cause, and the list file stays as it was. With the key back, the stored password reads again.
TEST_F(ProxyWindowTest, APasswordThatCannotBeReadOrProtectedIsKeptAndSaid)
{
    QString id;
    {
        // The password is stored while the key still works, and this list is gone before the key
        // is damaged, so the later one has only the file to go by.
        TProxySwitcherList list(m_path);
        TProxySwitcherItem *p = list.AddNewProxy("h1", "80", 0, "u", "old-pw", true);
        ASSERT_NE(p, nullptr);
        id = p->ID;
    }
    qx::test::DamagedSecretKey damaged;
    const QString storedPass = fileValue(id, "Pass");
    // Makes sure the file holds the protected form. A password in plain text would read back
    // without the key, and the rest of the test would show nothing.
    ASSERT_TRUE(storedPass.startsWith("qxp1:"));
    // Compares raw bytes and not single keys, so a rewrite of any other part of the file shows
    // too.
    const auto fileBytes = [this] {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    TProxySwitcherList list(m_path, true);
    ASSERT_EQ(list.GetCount(), 1);
    TProxyListControllerForm form(&list);
    form.show();
    qx::ProxyListModel *m = form.Model();
    EXPECT_EQ(m->data(m->index(0, 3), Qt::DisplayRole).toString(), qx::str::opt_proxypassunreadable.Text());
    // The cause is taken from the cell's tooltip once and then expected word for word in the note
    // and in the messages below.
    const QString cause = m->data(m->index(0, 3), Qt::ToolTipRole).toString();
    EXPECT_TRUE(damaged.NamesTheDamage(cause)) << qPrintable(cause);

    // The edit dialog says why the password is empty; OK with it left empty keeps the stored one.
    form.uList->selectionModel()->setCurrentIndex(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form.UpdateButtonState();
    QString note, placeholder;
    bool noteShown = false;
    // The note and the hint are copied out while the dialog is up, since it is closed by the time
    // they are compared.
    WhenModalShows([&](QWidget *w) {
        auto *dlg = qobject_cast<TProxyModiftForm *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Pass->text(), "");
        noteShown = dlg->PassNote->isVisible();
        note = dlg->PassNote->text();
        placeholder = dlg->Pass->placeholderText();
        // The note wraps, so its height must be at least what its text needs at the current width;
        // otherwise the last lines would be cut off.
        EXPECT_GE(dlg->PassNote->height(), dlg->PassNote->heightForWidth(dlg->PassNote->width()));
        dlg->Port->setText("8080");
        dlg->Button2->click();
    });
    qx::test::AnswerMessageBoxes boxes;
    form.Label6Click();
    EXPECT_TRUE(noteShown);
    EXPECT_EQ(note, qx::Format(qx::str::stored_secret_unreadable, {qx::FormatArg::fromStr(cause)}));
    EXPECT_EQ(placeholder, qx::str::stored_secret_placeholder.Text());
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_EQ(fileValue(id, "Port"), "8080");
    // The stored text is the same to the letter: it was carried over as it stood, as it can be
    // neither read nor protected anew with the damaged key.
    EXPECT_EQ(fileValue(id, "Pass"), storedPass);
    // Taken after the port was changed, so the comparison below covers only the refused edit.
    const QByteArray before = fileBytes();

    // A new password cannot be protected: the proxy stays as it was.
    WhenModalShows([&](QWidget *w) {
        auto *dlg = qobject_cast<TProxyModiftForm *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->Host->setText("h9");
        dlg->Pass->setText("new-pw");
        dlg->Button2->click();
    });
    form.Label6Click();
    // The message names the proxy as typed: the new host h9 with port 8080 from the edit before.
    const QString notSaved = qx::Format(qx::str::proxypassnotsaved, {qx::FormatArg::fromStr("h9:8080"),
                                                                      qx::FormatArg::fromStr(cause)});
    EXPECT_EQ(boxes.Texts(), QStringList{notSaved});
    // The refusal undoes the whole edit in memory too. The host typed together with the password
    // is dropped, and the item still reports its old password as unreadable.
    EXPECT_EQ(list.Proxy(0)->Host, "h1");
    EXPECT_EQ(list.Proxy(0)->PasswordProblem(), cause);
    EXPECT_EQ(fileBytes(), before);

    // Nor is a new proxy with a password added: by hand, from the settings' menu, in a group (where the
    // one without a password goes in).
    boxes.Clear();
    // The same dialog class serves for adding. A new proxy has no stored password, so the note
    // about an unreadable one must not appear.
    WhenModalShows([&](QWidget *w) {
        auto *dlg = qobject_cast<TProxyModiftForm *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->PassNote->isVisible());
        dlg->Host->setText("h2");
        dlg->Port->setText("81");
        dlg->Pass->setText("pw2");
        dlg->Button2->click();
    });
    form.N1Click();
    form.SelectProxyOnMenu("h3<:>82<:>u<:>pw3<:>0");
    const QString file = m_dir.filePath("group.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only h5 comes without a password, so it alone can be stored. The other two are reported
    // together in one message with the count 2, while the single additions name their proxy.
    f.write("h4:83:u:p4\r\nh5:84\r\nh6:85:u:p6\r\n");
    f.close();
    WhenModalShows([&](QWidget *w) {
        auto *dlg = qobject_cast<TAddNewProxyListForm *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->Button2->click();
    });
    form.AddGroupFromFile(file);
    EXPECT_EQ(boxes.Texts(),
              (QStringList{qx::Format(qx::str::proxypassnotsaved, {qx::FormatArg::fromStr("h2:81"), qx::FormatArg::fromStr(cause)}),
                           qx::Format(qx::str::proxypassnotsaved, {qx::FormatArg::fromStr("h3:82"), qx::FormatArg::fromStr(cause)}),
                           qx::Format(qx::str::proxygrouppassnotsaved, {qx::FormatArg::fromInt(2), qx::FormatArg::fromStr(cause)})}));
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(list.Proxy(1)->Host, "h5");

    // The checker gets what it can check: the proxy whose password cannot be read is left out, said.
    QVector<qx::ProxyCheckEntry> checked;
    // The hook writes into a local of this test, so it is cleared right after use. Registering it
    // doesn't refresh the window, hence the call to UpdateButtonState before Label10 is checked.
    qx::SetProxyCheckerWindowHook([&](const QVector<qx::ProxyCheckEntry> &proxies) { checked = proxies; });
    boxes.Clear();
    form.UpdateButtonState();
    ASSERT_TRUE(form.Label10->isEnabled());
    emit form.Label10->Clicked();
    qx::SetProxyCheckerWindowHook(nullptr);
    // The 1 counts the proxies left out, here h1. h5 has no password to read and goes to the
    // checker.
    EXPECT_EQ(boxes.Texts(), QStringList{qx::Format(qx::str::proxycheckpassunreadable,
                                                    {qx::FormatArg::fromInt(1), qx::FormatArg::fromStr(cause)})});
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0].host, "h5");

    damaged.Restore();
    // A fresh list reads the file again with the key restored. The old password coming back shows
    // that the stored text came through both the accepted edit and the refused one.
    TProxySwitcherList again(m_path, true);
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.Proxy(0)->Pass, "old-pw");
    EXPECT_EQ(again.Proxy(0)->Port, "8080");
}

// A pasted group of hundreds comes in one insertion and one change of the selection, which then holds the
// rows selected before and the new ones; unticking all and deleting rows scattered through the list
// leave the file holding exactly what the window shows.
TEST_F(ProxyWindowTest, AGroupOfHundredsComesInOneStepAndTheFileFollows)
{
    TProxySwitcherList list(m_path);
    fill(list, 2);
    TProxyListControllerForm form(&list);
    form.show();
    // Row 0 is selected and row 1 is not, so the check below can tell a selection that was kept
    // from one that was replaced or spread over the old rows.
    form.uList->selectionModel()->select(form.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    int inserts = 0, changes = 0;
    QObject counting; // goes before the counters: the window outlives them
    QObject::connect(form.Model(), &QAbstractItemModel::rowsInserted, &counting, [&] { ++inserts; });
    QObject::connect(form.uList->selectionModel(), &QItemSelectionModel::selectionChanged, &counting, [&] { ++changes; });
    QString text = "h0:80\n"; // listed already
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("10.2.%1.%2:8080\n").arg(i / 100).arg(i % 100);
    WhenModalShows([&](QWidget *w) {
        auto *dlg = qobject_cast<TAddNewProxyListForm *>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->SetText(text);
        dlg->Button2->click();
    });
    form.N15->trigger();
    ASSERT_EQ(form.Model()->rowCount(), 302);
    EXPECT_EQ(inserts, 1);
    // One change for the whole group matters because the window's buttons depend on the selection:
    // a signal per row would mean 300 rounds of work.
    EXPECT_EQ(changes, 1);
    // Row 0 from before plus the new rows 2 to 301; row 1 stays out. With this many selected,
    // deleting is on and editing is off.
    QList<int> selected = {0};
    for (int r = 2; r < 302; ++r)
        selected << r;
    EXPECT_EQ(form.SelectedRows(), selected);
    EXPECT_TRUE(form.Label2->isEnabled());
    EXPECT_FALSE(form.Label6->isEnabled());

    form.N9->trigger();
    EXPECT_EQ(form.GetCheckedCount(), 0);
    EXPECT_FALSE(form.Label5->isEnabled());
    // One proxy from the middle of the group stands for the rest: unticking all must reach the
    // file, not only the window.
    EXPECT_EQ(fileValue(list.Proxy(150)->ID, "Active"), "0");

    // Picks rows 1, 4, 7 and so on to 301, which makes 101 separate ranges over columns 0 to 4.
    // After the deletion 201 rows remain.
    QItemSelection every3rd;
    for (int r = 1; r < 302; r += 3)
        every3rd.select(form.Model()->index(r, 0), form.Model()->index(r, 4));
    form.uList->selectionModel()->select(every3rd, QItemSelectionModel::ClearAndSelect);
    // The IDs of the rows that stay are collected before the deletion, while the row numbers still
    // match the selection.
    QStringList kept;
    for (int r = 0; r < 302; ++r)
        if (r % 3 != 1)
            kept << list.Proxy(r)->ID;
    qx::test::AnswerMessageBoxes yes(QMessageBox::Ok);
    form.Label2Click();
    ASSERT_EQ(form.Model()->rowCount(), kept.size());
    QStringList shown, inFile = sections();
    for (int r = 0; r < form.Model()->rowCount(); ++r)
        shown << list.Proxy(r)->ID;
    inFile.removeAll("GeneralSectionInfo");
    // The window and the file are each compared with the same ordered list, so a proxy that was
    // lost, left behind or moved in either one shows.
    EXPECT_EQ(shown, kept);
    EXPECT_EQ(inFile, kept);
}
