// The completion dialog, the power countdown and the window's completion menu, driven through their
// real widgets offscreen.
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/ClickLabel.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapNewCompleteAction.h"
#include "sitemap/lib/SiteMapWindowModel.h"
#include "sitemap/ui/SiteMapCompliteActionParamsForm.h"
#include "sitemap/ui/SiteMapDesktopServices.h"
#include "sitemap/ui/SiteMapFormNew.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders first, because QFile::open does not make them. WriteOnly then
// creates the file, or empties one already there, and the destructor of f closes it. The tests
// need only that the path exists, so nothing is written.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// QAbstractButton::click() does nothing on a disabled button, so clicking Button1 yields an
// accepted dialog only if the dialog's rule has enabled it.
void click(QAbstractButton *b) { b->click(); }

// Each test gets its own instance and so its own temporary folder, removed with the fixture.
// m_list is only a path ending in a slash: SetUp does not create that folder.
class CompletionDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_list = m_dir.path() + "/projects/list/";
        m_wav = m_dir.path() + "/done.wav";
        touch(m_wav);
        touch(m_dir.path() + "/report.txt");
    }
    QTemporaryDir m_dir;
    QString m_list, m_wav;
};

} // namespace

TEST_F(CompletionDialog, ShowsThePageOfItsCodeAndEnablesOkByItsRule)
{
    // One row: the dialog code, the edits to make, and whether Button1 must then be enabled. The
    // same path can be right for one code and wrong for another: m_dir itself is refused for code
    // 2 and accepted for code 3, and report.txt the other way round.
    struct Case {
        int code;
        std::function<void(TSiteMapCompliteActionParamsForm &)> set;
        bool ok;
    } cases[] = {
        {1, [](auto &d) { d.RadioButton1->setChecked(true); }, true},
        {1, [](auto &d) { d.RadioButton2->setChecked(true); d.ComboBox2->setEditText("/no/such.wav"); }, false},
        {1, [this](auto &d) { d.RadioButton2->setChecked(true); d.ComboBox2->setEditText(m_wav); }, true},
        {2, [](auto &d) { d.ComboBox3->setEditText("/no/such.txt"); }, false},
        {2, [this](auto &d) { d.ComboBox3->setEditText(m_dir.path() + "/report.txt"); }, true},
        {2, [this](auto &d) { d.ComboBox3->setEditText(m_dir.path()); }, false},
        {3, [this](auto &d) { d.ComboBox3->setEditText(m_dir.path()); }, true},
        {3, [this](auto &d) { d.ComboBox3->setEditText(m_dir.path() + "/report.txt"); }, false},
        {9, [](auto &d) { d.CheckBox3->setChecked(false); d.ComboBox5->setEditText("/no/such.wav"); }, true},
        {9, [](auto &d) { d.CheckBox3->setChecked(true); d.ComboBox5->setEditText("/no/such.wav"); }, false},
        {9, [this](auto &d) { d.CheckBox3->setChecked(true); d.ComboBox5->setEditText(m_wav); }, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        TSiteMapCompliteActionParamsForm d(c.code, m_list);
        d.show();
        // The edits come after construction and show(), so the button has to follow changes in the
        // widgets and not just reflect the starting state.
        c.set(d);
        EXPECT_EQ(d.Button1->isEnabled(), c.ok) << "case " << n;
        // Codes 2 and 3 share TabSheet2. The loop below requires this page's tab to be visible and
        // the others hidden.
        QWidget *page = c.code == 1 ? d.TabSheet1 : (c.code == 9 ? d.TabSheet3 : d.TabSheet2);
        for (int i = 0; i < d.PageControl1->count(); ++i)
            EXPECT_EQ(d.PageControl1->isTabVisible(i), d.PageControl1->widget(i) == page) << "case " << n;
        ++n;
    }
}

TEST_F(CompletionDialog, KeepsItsSettingsPreviewsBeepsAndBrowses)
{
    // The three dialogs below all write into the same s, so each block starts from what the
    // previous one stored and SaveParams gets the sum of them.
    TSiteMapItemsNew list(m_dir.path() + "/");
    TSiteMapNewCompleteAction &s = list.CompleteAction();
    s.BeepKind = 12345; // not a kind of the list: shown as the default one
    {
        TSiteMapCompliteActionParamsForm d(1, m_list);
        QList<int> beeps;
        // Records the kind instead of making a sound.
        d.Hooks.beep = [&](int kind) { beeps << kind; };
        d.Hooks.chooseFile = [this](const QString &filter) {
            EXPECT_EQ(filter, "Wav files (*.wav)");
            return m_wav;
        };
        d.LoadFrom(s);
        d.show();
        EXPECT_TRUE(d.RadioButton1->isChecked());
        EXPECT_EQ(d.ComboBox1->currentIndex(), 0);
        // The signal is emitted by hand because setCurrentIndex does not emit activated, which Qt
        // keeps for a choice by the user. Entry 2 must preview kind 32.
        d.ComboBox1->activated(2);
        EXPECT_EQ(beeps, QList<int>{32});
        // Changes the selection without a user's choice; entry 4 is then stored as kind 64.
        d.ComboBox1->setCurrentIndex(4);
        d.StoreTo(s);
        EXPECT_EQ(s.BeepKind, 64);
        EXPECT_EQ(s.MediaFileWav, ""); // the file only when "Файл" is chosen
        // One click on the label must do three things: ask chooseFile, switch to RadioButton2 and
        // put the returned path into ComboBox2.
        d.Label3->clicked();
        EXPECT_TRUE(d.RadioButton2->isChecked());
        EXPECT_EQ(d.ComboBox2->currentText(), m_wav);
        click(d.Button1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        d.StoreTo(s);
        // With a file chosen, -1 replaces the 64 stored earlier, so the kind and the file are not
        // both in force.
        EXPECT_EQ(s.BeepKind, -1);
        EXPECT_EQ(s.MediaFileWav, m_wav);
    }
    {
        TSiteMapCompliteActionParamsForm d(3, m_list);
        d.Hooks.chooseFolder = [this] { return m_dir.path(); };
        d.LoadFrom(s);
        d.Label5->clicked();
        EXPECT_EQ(d.ComboBox3->currentText(), m_dir.path() + "/"); // a chosen folder ends with its separator
        // The stored value is not the index: entry 2 gives OpenDirType 7.
        d.ComboBox4->setCurrentIndex(2);
        d.StoreTo(s);
        EXPECT_EQ(s.DirName, m_dir.path() + "/");
        EXPECT_EQ(s.OpenDirType, 7);
    }
    {
        TSiteMapCompliteActionParamsForm d(9, m_list);
        d.LoadFrom(s);
        // Nothing above touched these two settings, so the checks show their defaults. CheckBox2
        // is left alone and must come back as true after the reload.
        EXPECT_TRUE(d.CheckBox1->isChecked());
        EXPECT_TRUE(d.CheckBox2->isChecked());
        d.CheckBox1->setChecked(false);
        d.CheckBox4->setChecked(true);
        d.StoreTo(s);
    }
    ASSERT_TRUE(s.SaveParams());
    // A second object on the same folder, so the values checked below have to come from disk and
    // not from the memory of list.
    TSiteMapItemsNew again(m_dir.path() + "/");
    const TSiteMapNewCompleteAction &r = again.CompleteAction();
    EXPECT_EQ(r.BeepKind, -1);
    EXPECT_EQ(r.MediaFileWav, m_wav);
    EXPECT_EQ(r.DirName, m_dir.path() + "/");
    EXPECT_EQ(r.OpenDirType, 7);
    EXPECT_FALSE(r.CreateSiteMapFiles);
    EXPECT_TRUE(r.UploadFilesToServer);
    EXPECT_TRUE(r.PowerOffSystem);
}

TEST_F(CompletionDialog, HistoriesKeepTwelveNewestFirst)
{
    for (int code : {1, 2, 3, 9}) {
        QStringList expected;
        // Fourteen rounds go two past the limit of twelve, so the oldest two entries must drop
        // out.
        for (int i = 1; i <= 14; ++i) {
            const QString entry = QStringLiteral("%1/entry%2-%3").arg(m_dir.path()).arg(code).arg(i);
            touch(entry + ".wav");
            QDir().mkpath(entry + "d");
            // A new dialog each round, so its entries can only come from what earlier accepted
            // dialogs kept.
            TSiteMapCompliteActionParamsForm d(code, m_list);
            const QString text = code == 3 ? entry + "d" : entry + ".wav";
            QComboBox *box = code == 1 ? d.ComboBox2 : (code == 9 ? d.ComboBox5 : d.ComboBox3);
            if (code == 1)
                d.RadioButton2->setChecked(true);
            // Round 1 finds 0 entries, round 13 finds 12, and round 14 still finds 12 although 13
            // were accepted.
            EXPECT_EQ(box->count(), std::min(i - 1, 12)) << code;
            box->setEditText(text);
            click(d.Button1);
            ASSERT_EQ(d.result(), QDialog::Accepted) << code << " " << i;
            expected.prepend(text);
        }
        // An entry already there moves to the top.
        TSiteMapCompliteActionParamsForm d(code, m_list);
        QComboBox *box = code == 1 ? d.ComboBox2 : (code == 9 ? d.ComboBox5 : d.ComboBox3);
        if (code == 1)
            d.RadioButton2->setChecked(true);
        // expected[0] is entry 14, so expected[5] is entry 9. The file then has to read 9, 14, 13,
        // 12, 11, 10, 8 and on down to 3: still twelve lines, with 9 not repeated.
        box->setEditText(expected[5]);
        click(d.Button1);
        expected.move(5, 0);
        QFile f(qx::CompletionHistoryFile(m_list, code));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << code;
        // Takes either line ending and drops the empty piece after the last one.
        QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(lines, expected.mid(0, 12)) << code;
    }
    // The names are spelled out because the check above asks CompletionHistoryFile for the path
    // and would not notice a changed name. Codes 2 and 3 share ComboBox3 but keep separate files.
    EXPECT_TRUE(QFile::exists(m_list + "vexlorscan_compl_act_m.inc"));
    EXPECT_TRUE(QFile::exists(m_list + "vexlorscan_compl_act_rfd2.inc"));
    EXPECT_TRUE(QFile::exists(m_list + "vexlorscan_compl_act_rfd3.inc"));
    EXPECT_TRUE(QFile::exists(m_list + "vexlorscan_compl_act_am.inc"));
}

TEST(SitemapPowerCountdown, CancelSetsNothingOffAndTheEndAsksOnce)
{
    QWidget owner;
    TSiteMapDesktopServices desktop(&owner);
    QList<int> requests;
    // Replaces the real power request, so running the test only records the code.
    desktop.requestPower = [&](int code, QString *) {
        requests << code;
        return true;
    };
    int cancelled = 0;
    desktop.Power(5, [&] { ++cancelled; });
    // Power returns while the countdown is still open, so the form can be inspected and clicked
    // here.
    ASSERT_NE(desktop.Countdown(), nullptr);
    EXPECT_EQ(desktop.Countdown()->SecondsLeft(), 60);
    EXPECT_TRUE(desktop.Countdown()->isVisible());
    click(desktop.Countdown()->Button1);
    // Waits because the form need not be gone as soon as click returns.
    ASSERT_TRUE(qx::test::WaitFor([&] { return desktop.Countdown() == nullptr; }));
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(requests.isEmpty());

    // Has to be set before Power starts the next countdown; one second keeps the wait short.
    desktop.CountdownSeconds = 1;
    desktop.Power(6, [&] { ++cancelled; });
    ASSERT_TRUE(qx::test::WaitFor([&] { return desktop.Countdown() == nullptr; }));
    // Just the 6: the cancelled 5 never reached requestPower, and the finished countdown asked
    // once without calling the cancel callback.
    EXPECT_EQ(requests, QList<int>{6});
    EXPECT_EQ(cancelled, 1);
}

TEST(SitemapCompletionEnglish, DialogAndCountdownShowNoRussianText)
{
    // Declared before the forms so that they are built in English, and kept alive until the test
    // ends.
    const qx::test::Language language(TLacaleAppObject::English);
    QTemporaryDir dir;
    QStringList texts;
    for (int code : {1, 2, 3, 9}) {
        TSiteMapCompliteActionParamsForm d(code, dir.path() + "/");
        for (int i = 0; i < d.PageControl1->count(); ++i)
            if (d.PageControl1->isTabVisible(i))
                texts << d.PageControl1->tabText(i);
        QStringList captions = qx::test::WidgetCaptions(&d);
        texts << captions;
    }
    TSiteMapPowerCountdownForm countdown(5, 60);
    texts << qx::test::WidgetCaptions(&countdown);
    // Comparing with an empty list makes a failure print the offending texts.
    EXPECT_EQ(qx::test::RussianOf(texts), QStringList());
}

TEST(SitemapCompletionWindow, TheCompletionMenuAsksForTheChainsSettingsAndKeepsThem)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    QDir().mkpath(root + "projects/sitemap");
    int answer = QDialog::Rejected;
    int choice = 9;
    TSiteMapFormNew::THooks hooks;
    hooks.message = [](const QString &, bool) { return true; };
    // Stands in for the modal loop, which would block the test. It captures answer by reference,
    // so the same hook cancels on the first run and accepts on the second.
    hooks.execDialog = [&](QDialog *dialog) {
        auto *d = qobject_cast<TSiteMapCompliteActionParamsForm *>(dialog);
        EXPECT_NE(d, nullptr);
        if (!d)
            return 0;
        // Both runs make these edits, so the cancelled one shows that changed widgets alone store
        // nothing.
        d->CheckBox2->setChecked(false);
        d->CheckBox4->setChecked(true);
        if (answer == QDialog::Accepted)
            click(d->Button1);
        else
            click(d->Button2);
        return d->result();
    };
    hooks.popup = [&](QMenu *menu, const QPoint &) -> QAction * {
        // Separators are skipped because their empty data would also convert to 0.
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->data().toInt() == choice)
                return a;
        return nullptr;
    };
    TSiteMapFormNew window(nullptr, hooks, root);
    window.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return !window.LoaderRunning(); }));
    qx::ClickLabel *label = nullptr;
    // The isValid test matters: a label with no Tag property would also convert to 0 and be taken
    // for the wanted one.
    for (qx::ClickLabel *l : window.findChildren<qx::ClickLabel *>())
        if (l->property("Tag").isValid() && l->property("Tag").toInt() == 0)
            label = l;
    ASSERT_NE(label, nullptr);

    label->clicked();
    TMemIniFile before(root + "projects/sitemap/mUlList.ini");
    EXPECT_EQ(before.ReadString("DEFOPTLIST", "PowerOffSystem", ""), ""); // cancelled: nothing stored
    EXPECT_NE(label->text(), GetCompliteActionDescription(9));

    answer = QDialog::Accepted;
    label->clicked();
    EXPECT_EQ(label->text(), GetCompliteActionDescription(9));
    TMemIniFile after(root + "projects/sitemap/mUlList.ini");
    // The empty default tells a missing key apart from a stored "0".
    EXPECT_EQ(after.ReadString("DEFOPTLIST", "PowerOffSystem", ""), "1");
    EXPECT_EQ(after.ReadString("DEFOPTLIST", "UploadFilesToServer", ""), "0");
    EXPECT_NE(window.DesktopServices(), nullptr);
}
