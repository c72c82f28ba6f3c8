/*
 * Checks that texts from a language file under a projects folder reach the widgets of a live
 * window and the program-wide strings. The window tests on LanguageFolder put language.en.bin into
 * a temporary folder, record English there unless Russian is to stay, build a TLacaleAppObject
 * over the folder, register it with SetLacaleAppObject and call LoadFormLanguage. The order
 * matters, because LoadFormLanguage is given only the window and has to find the language through
 * the registered object. The SetPropertyItem test works one level lower and feeds single keys to a
 * window of its own, while the last test drives the dialog that records the choice.
 */
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/ui/locale/SelectFirstStartLanguageForm.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString ru(const char *utf8) { return QString::fromUtf8(utf8); }

// A small window built like the thread runner window: the names the language file knows.
struct RunnerWindow {
    // Must stay the first member: the initialisers below run in declaration order and pass
    // window.get() as the parent. The raw pointers own nothing, since Qt deletes the children
    // together with the window.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QGroupBox *group = new QGroupBox(ru("Сканирование страниц"), window.get());
    QTreeWidget *list = new QTreeWidget(group);
    QLabel *traffic = new QLabel(ru("Учтено трафика: <B>0 байт</B>"), window.get());
    QPushButton *button = new QPushButton(ru("&Прервать"), window.get());

    RunnerWindow()
    {
        // The keys of a section address widgets by object name, so trafText.Caption lands on the
        // label named below. The window's own name selects the section itself.
        window->setObjectName("ThreadsListActionForm");
        window->setWindowTitle(ru("Выполнение.."));
        group->setObjectName("GroupBox1");
        list->setObjectName("uList");
        list->setHeaderLabels({ru("Поток"), ru("Страница"), ru("Прогресс"), ru("Действие")});
        traffic->setObjectName("trafText");
        button->setObjectName("Button1");
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(group);
        layout->addWidget(traffic);
        layout->addWidget(button);
        (new QVBoxLayout(group))->addWidget(list);
    }
};

// Gives each test a fresh projects folder that is removed together with dir. The path in projects
// ends with a slash because the tests append relative names to it directly.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        projects = dir.path() + "/projects/";
        QDir().mkpath(projects + "list");
    }
    void TearDown() override
    {
        // The registered object is a local of the test body and is already destroyed when this
        // runs, so the global pointer has to be cleared. The program-wide strings outlive a test
        // as well, hence the reset after it.
        SetLacaleAppObject(nullptr);
        qx::ProgramStrings::ResetAll();
    }
    // Replaces a file below projects; its folder must exist already, because opening a QFile
    // creates no folders. A failed ASSERT leaves only this helper, not the calling test. The file
    // is closed when f goes out of scope, so the bytes are on disk for the next reader.
    void write(const QString &relative, const QByteArray &bytes)
    {
        QFile f(projects + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir dir;
    QString projects;
};

} // namespace

// The shipped English file turns a window and the program-wide strings to English.
TEST_F(LanguageFolder, ShippedEnglishFileSwitchesWindow)
{
    QFile::copy(QString(QX_SOURCE_DIR) + "/projects/list/language.en.bin", projects + "list/language.en.bin");
    // The choice is stored before the locale object is built over the same folder, which is how
    // that object comes to use English. RussianLeavesWindowAlone leaves out this one step and
    // keeps the Russian texts.
    ASSERT_TRUE(TLacaleAppObject::SaveLanguageSelection(projects, TLacaleAppObject::English));
    TLacaleAppObject locale(projects);
    SetLacaleAppObject(&locale);
    // Needed for the checks on qx::str and qx::ProgramStrings below. The tests that look only at
    // window texts do without it.
    locale.SetConstantValues();

    RunnerWindow w;
    LoadFormLanguage(w.window.get());
    w.window->show();

    EXPECT_EQ(w.window->windowTitle(), "Processing...");
    EXPECT_EQ(w.group->title(), "Scanning pages");
    EXPECT_EQ(w.list->headerItem()->text(0), "Thread");
    EXPECT_EQ(w.list->headerItem()->text(3), "Action");
    EXPECT_EQ(w.traffic->text(), "Traffic counted: <B>0 bytes</B>");
    EXPECT_EQ(w.button->text(), "&Abort");
    EXPECT_EQ(QString(qx::str::dowaitingfor), "Waiting...");
    EXPECT_EQ(qx::str::sColumnEnginesAction[0], "No operation");

    // Every string known here has its English text in the shipped file, and takes it.
    const TMemIniFile *file = locale.LanguageFile();
    ASSERT_NE(file, nullptr);
    for (const QString &key : qx::ProgramStrings::Keys()) {
        // Checked before reading, because ReadString would return the default "" for an absent key
        // and hide the gap behind a plain text mismatch.
        ASSERT_TRUE(file->ValueExists("Const_List", key)) << key.toStdString();
        // The raw file value goes through the same read conversion as the program's strings, since
        // stored texts can hold escapes such as [/n] for a line break.
        EXPECT_EQ(qx::ProgramStrings::Text(key),
                  TLacaleAppObject::CorrectStringForRead(file->ReadString("Const_List", key, "")))
            << key.toStdString();
    }
}

// The English file is in place but no language has been selected, so the file's mere presence must
// not translate anything.
TEST_F(LanguageFolder, RussianLeavesWindowAlone)
{
    QFile::copy(QString(QX_SOURCE_DIR) + "/projects/list/language.en.bin", projects + "list/language.en.bin");
    TLacaleAppObject locale(projects);
    SetLacaleAppObject(&locale);
    RunnerWindow w;
    LoadFormLanguage(w.window.get());
    EXPECT_EQ(w.window->windowTitle(), ru("Выполнение.."));
    EXPECT_EQ(w.button->text(), ru("&Прервать"));
}

// A window named after its class takes the section of its component name.
TEST_F(LanguageFolder, ClassNamedWindowFindsComponentSection)
{
    QFile::copy(QString(QX_SOURCE_DIR) + "/projects/list/language.en.bin", projects + "list/language.en.bin");
    ASSERT_TRUE(TLacaleAppObject::SaveLanguageSelection(projects, TLacaleAppObject::English));
    TLacaleAppObject locale(projects);
    SetLacaleAppObject(&locale);
    RunnerWindow w;
    // Differs from the name set by RunnerWindow only in the leading T, so the English button text
    // can appear only if the section is found without that letter.
    w.window->setObjectName("TThreadsListActionForm");
    LoadFormLanguage(w.window.get());
    EXPECT_EQ(w.button->text(), "&Abort");
}

// Keys that the section may hold, applied one at a time to a window with many kinds of widgets.
TEST(SetPropertyItem, PathsOntoWidgets)
{
    QWidget window;
    window.setObjectName("TestForm");
    auto *button = new QPushButton("b", &window);
    button->setObjectName("Button1");
    auto *label = new QLabel("l", &window);
    label->setObjectName("Label1");
    auto *tree = new QTreeWidget(&window);
    tree->setObjectName("uList");
    tree->setHeaderLabels({"a", "b", "c", "d"});
    // Items[n] counts the tree depth first, not just the top level: n0 is 0, its child n1 is 1 and
    // n2 is 2. Items[1] must therefore reach the child.
    auto *top = new QTreeWidgetItem(tree, {"n0"});
    new QTreeWidgetItem(top, {"n1"});
    new QTreeWidgetItem(tree, {"n2"});
    auto *combo = new QComboBox(&window);
    combo->setObjectName("ComboBox1");
    combo->addItems({"x", "y"});
    // Index 1 has to survive the replacement of the list: the new items are one, two, three, so
    // itemText(2) plus currentText() reads "threetwo".
    combo->setCurrentIndex(1);
    auto *status = new QStatusBar(&window);
    status->setObjectName("StatusBar1");
    auto *panel0 = new QLabel("p0", status);
    auto *panel1 = new QLabel("p1", status);
    // The order of adding gives the panel numbers, so panel1 answers to Panels[1] and Panels[2] is
    // out of range.
    status->addWidget(panel0);
    status->addWidget(panel1);
    auto *tabs = new QTabWidget(&window);
    auto *page = new QWidget;
    page->setObjectName("TabSheet1");
    tabs->addTab(page, "t");
    auto *menu = new QMenu("m", &window);
    menu->setObjectName("File1");
    auto *action = new QAction("a", &window);
    action->setObjectName("N16");
    auto *radios = new QGroupBox("g", &window);
    radios->setObjectName("RadioGroup1");
    auto *r0 = new QRadioButton("r0", radios);
    auto *r1 = new QRadioButton("r1", radios);
    auto *list = new QListWidget(&window);
    list->setObjectName("ListBox1");
    list->addItems({"i0", "i1"});

    // Each row holds a key, its value, the expected return of SetPropertyItem, and a widget text
    // to read back. The rows share one window and run in order, so later rows rely on earlier
    // ones: "button1.Caption" is refused for its letter case and must still find the "OK" set by
    // the second row. Refused rows also cover indexes out of range or not numeric, unknown names,
    // and properties such as Enabled, ObjectName and StyleSheet.
    struct Case { const char *key, *value; bool applied; std::function<QString()> read; const char *expected; } cases[] = {
        {"Caption", "Title", true, [&] { return window.windowTitle(); }, "Title"},
        {" Button1 . Caption ", "OK", true, [&] { return button->text(); }, "OK"},
        {"Button1.Hint", "Tip", true, [&] { return button->toolTip(); }, "Tip"},
        {"Label1.Caption", "two\r\nlines", true, [&] { return label->text(); }, "two\nlines"},
        {"uList.Header.Columns[1].Text", "Col", true, [&] { return tree->headerItem()->text(1); }, "Col"},
        {"uList.Header.Columns[9].Text", "No", false, [&] { return tree->headerItem()->text(3); }, "d"},
        {"uList.Header.Columns[x].Text", "No", false, [&] { return tree->headerItem()->text(0); }, "a"},
        {"uList.Items[1].Text", "child", true, [&] { return top->child(0)->text(0); }, "child"},
        {"uList.Items[7].Text", "No", false, [&] { return top->text(0); }, "n0"},
        {"ComboBox1.Items.Text", "one\r\ntwo\r\nthree", true, [&] { return combo->itemText(2) + combo->currentText(); }, "threetwo"},
        {"StatusBar1.Panels[1].Text", "ready", true, [&] { return panel1->text(); }, "ready"},
        {"StatusBar1.Panels[2].Text", "No", false, [&] { return panel0->text(); }, "p0"},
        {"TabSheet1.Caption", "Page", true, [&] { return tabs->tabText(0); }, "Page"},
        {"File1.Caption", "&File", true, [&] { return menu->title(); }, "&File"},
        {"N16.Caption", "Help", true, [&] { return action->text(); }, "Help"},
        {"RadioGroup1.Items.Text", "A\nB", true, [&] { return r0->text() + r1->text(); }, "AB"},
        {"ListBox1.Items[0].Text", "first", true, [&] { return list->item(0)->text(); }, "first"},
        {"Button1.Enabled", "0", false, [&] { return QString::number(button->isEnabled()); }, "1"},
        {"Button1.ObjectName", "Renamed", false, [&] { return button->objectName(); }, "Button1"},
        {"Button1.StyleSheet", "color: red", false, [&] { return button->styleSheet(); }, ""},
        {"Button1.StatusTip", "status", true, [&] { return button->statusTip(); }, "status"},
        {"button1.Caption", "case counts", false, [&] { return button->text(); }, "OK"},
        {"Missing.Caption", "x", false, [&] { return window.windowTitle(); }, "Title"},
        {".Caption", "x", false, [&] { return window.windowTitle(); }, "Title"},
        {"Label1.Font.Name", "x", false, [&] { return label->text(); }, "two\nlines"},
    };
    for (const auto &c : cases) {
        // Both halves matter: the return value tells whether the key was applied, and the
        // read-back proves that a refused key left the widget as it was.
        EXPECT_EQ(qx::SetPropertyItem(&window, c.key, c.value), c.applied) << c.key;
        EXPECT_EQ(c.read(), QString::fromUtf8(c.expected)) << c.key;
    }
}

// Valid lines stand before and after the malformed ones. Caption and trafText.Caption must both
// take effect, which shows that a bad line is skipped without ending the section. The value -1
// leaves the button's text alone.
TEST_F(LanguageFolder, DamagedSectionIsProcessedToItsEnd)
{
    QByteArray file = "[ThreadsListActionForm]\n"
                      "Caption=New\n"
                      "Button1.Caption=-1\n"
                      "no equals sign here\n"
                      "uList.Header.Columns[99999999999].Text=x\n"
                      "uList.Items.Items.Items=x\n"
                      "....=x\n"
                      "GroupBox1.Title.Title.Title=x\n"
                      "trafText.Caption=Two[/n]words\n";
    // Ten characters over the limit. The group title must keep its Russian text, so an overlong
    // value is dropped whole and not cut to length.
    file += "GroupBox1.Caption=" + QByteArray(TLacaleAppObject::kMaxTextLength + 10, 'z') + "\n";
    write("list/language.en.bin", file);
    ASSERT_TRUE(TLacaleAppObject::SaveLanguageSelection(projects, TLacaleAppObject::English));
    TLacaleAppObject locale(projects);
    SetLacaleAppObject(&locale);
    RunnerWindow w;
    LoadFormLanguage(w.window.get());
    EXPECT_EQ(w.window->windowTitle(), "New");
    EXPECT_EQ(w.button->text(), ru("&Прервать"));
    EXPECT_EQ(w.traffic->text(), "Two\nwords");
    EXPECT_EQ(w.group->title(), ru("Сканирование страниц"));
}

TEST_F(LanguageFolder, FirstStartWindowRecordsChoiceOnlyOnOk)
{
    {
        TSelectFirstStartLanguageForm form(projects);
        EXPECT_EQ(form.windowTitle(), "Select Language");
        EXPECT_TRUE(form.RadioButton1->isChecked());
        // exec() blocks in its own event loop, so the rejection is queued beforehand and delivered
        // once that loop runs.
        QTimer::singleShot(0, &form, &QDialog::reject);
        form.exec();
    }
    // A cancelled dialog must leave no selection file behind, although RadioButton1 was already
    // checked.
    EXPECT_FALSE(QFile::exists(TLacaleAppObject::SelectionFilePath(projects)));

    TSelectFirstStartLanguageForm form(projects);
    form.RadioButton2->setChecked(true);
    QTimer::singleShot(0, form.Button1, &QPushButton::click);
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_TRUE(form.Saved());
    // A new object built over the folder reads the choice back, so this checks what was stored and
    // not what the dialog still holds.
    EXPECT_EQ(TLacaleAppObject(projects).Language(), TLacaleAppObject::English);
}
