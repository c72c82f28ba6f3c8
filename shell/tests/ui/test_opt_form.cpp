// The settings window driven offscreen over a store on a temporary data root: the pages' enable rules,
// page moves, the OK/Cancel life cycle against the file, and the lists with their commands. Dialogs and
// questions go through the window's hooks; the service windows are fakes.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/SecretKeyDamage.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ini/IniFile.h"
#include "foundation/ui/helpers/FieldMark.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/services/ServiceTypes.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsStrings.h"
#include "shell/ui/ModifyCashParamForm.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/OptFormStrings.h"
#include "shell/ui/ServiceWindow.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"
#include "web/proxy/ProxySwitcher.h"
#include "web/proxy/ProxyWindowHooks.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/proxy/ProxyModiftForm.h"
#include "web/ui/proxy/ProxyStrings.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace qx;

namespace {

// Stands in for an open service window. It records the command names sent to it, so a test can
// tell what an OK passed on, and it owns a proxy list whose address a test can compare. Its type
// decides which request of the fixture's serviceWindow hook finds it.
class OptFormFakeService : public TServiceWindow {
public:
    OptFormFakeService(int type, const QString &proxyFile) : m_type(type), m_list(proxyFile) {}
    int ServiceType() const override { return m_type; }
    bool RunCommand(const QString &method, int) override
    {
        // The int argument is dropped and success is reported whatever the name, so the settings
        // window never meets a failing command here. Names are kept in call order, repeats
        // included, which lets a test prove that a command was sent exactly once.
        commands << method;
        return true;
    }
    TProxySwitcherList *ServiceProxyList() override { return &m_list; }
    QStringList commands;

private:
    int m_type;
    TProxySwitcherList m_list;
};

// Sends a left press and release straight to the widget. sendEvent is synchronous, so the handlers
// have run when this returns and a caller can check the result at once. pos is in the widget's own
// coordinates, which is why tree clicks go to the viewport: item rectangles are measured there.
// The release carries NoButton as the held buttons, because Qt no longer counts the button being
// released.
void clickAt(QWidget *w, QPoint pos)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here.
// Tests for which the difference matters also ask QFile::exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One value of dataparam.ini as Python's configparser and crudini read it.
QString pythonValue(const QString &file, const QString &section, const QString &key)
{
    QProcess p;
    // Interpolation is off so that a percent sign in a value is read as it stands, and
    // optionxform=str keeps the case of keys, which configparser would otherwise lower. A missing
    // section or key makes the script fail with nothing on standard output, so the caller gets an
    // empty string and its comparison fails.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
                            "c.optionxform=str\nc.read(sys.argv[1],encoding='utf-8')\nprint(c[sys.argv[2]][sys.argv[3]])"),
             file, section, key});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Has the same signature as pythonValue, so one loop can run the same checks through pointers to
// both. crudini is looked up on the PATH; if it cannot start, the result is an empty string and
// the comparison fails rather than being skipped.
QString crudiniValue(const QString &file, const QString &section, const QString &key)
{
    QProcess p;
    p.start(QStringLiteral("crudini"), {QStringLiteral("--get"), file, section, key});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Each test gets its own temporary root, store, cache and window. The order of the members
// matters: they are destroyed in reverse, so the window goes before the cache and the store it was
// given, and the temporary folder goes last.
class OptFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders exist before the cache and the window are built on this root. No "units"
        // folder is made under redactor, and UnitFolders depends on that: it first checks the page
        // without the folder and then creates it.
        QDir().mkpath(m_root.path() + "/projects/cash");
        QDir().mkpath(m_root.path() + "/projects/redactor");
        m_ini = m_root.path() + "/dataparam.ini";
        m_store = std::make_unique<TSettingsStore>(m_ini);
        // The variable list is one object for the whole process, while the store is new for each
        // test. A test that changes a variable must therefore put it back, or the tests after it
        // start from the changed value.
        TVariableListClass::Global().DeclareIn(*m_store);
        m_cache = std::make_unique<TCashClass>(m_root.path() + "/projects/cash/");
        makeForm();
    }
    void TearDown() override
    {
        // The window goes first because it works on the store and the cache. The proxy window hook
        // is global and may hold a lambda that captured a finished test's locals by reference, so
        // it is cleared before the next test could call it.
        m_form.reset();
        SetProxyListWindowHook(nullptr);
    }
    // Also serves as a restart in the middle of a test: reset m_form, build a new m_store over the
    // same file, then call this. The window must be reset first, since the old one still refers to
    // the old store. The hooks belong to the window, so each new window needs them set again.
    // LoadAll comes last, when the cache and hooks are in place.
    void makeForm()
    {
        m_form = std::make_unique<TOptForm>(*m_store, m_root.path());
        m_form->SetCache(m_cache.get());
        auto &h = m_form->Hooks();
        h.message = [this](const QString &t) { m_messages << t; };
        // m_answer is read when the question is asked, not when the hook is set, so a test can
        // change it between two commands to play a user who first refuses and then agrees.
        h.ask = [this](const QString &q) {
            m_questions << q;
            return m_answer;
        };
        // Each call takes one prepared row from the front of the queue, as if the user had typed
        // it and pressed OK. With the queue empty the hook returns false, which stands for a
        // cancelled dialog and leaves the row as it was.
        h.editProxy = [this](TProxyRow &row) {
            if (m_proxyAnswers.isEmpty())
                return false;
            row = m_proxyAnswers.takeFirst();
            return true;
        };
        // Answers with the fake just when the type matches. Otherwise it returns null, which tells
        // the settings window that no such service window is open.
        h.serviceWindow = [this](int type) -> TServiceWindow * {
            return m_service && m_service->ServiceType() == type ? m_service.get() : nullptr;
        };
        m_form->LoadAll();
    }
    template <typename T = QWidget>
    T *control(const char *name)
    {
        // A name that belongs to another kind of widget gives null, since qobject_cast checks the
        // real class. Callers use the result directly, so the type given must fit the control.
        return qobject_cast<T *>(m_form->Control(QString::fromLatin1(name)));
    }
    // Uses click() and not setChecked(), so the box reacts as it does to a user: clicked is
    // emitted along with toggled, and a disabled box does not change at all.
    void click(const char *box) { control<QCheckBox>(box)->click(); }
    // isEnabled is also false when a parent is disabled, so this tells whether the user could
    // really use the control, however the page switched it off.
    bool on(const char *name) { return m_form->Control(QString::fromLatin1(name))->isEnabled(); }

    QTemporaryDir m_root;
    QString m_ini;
    std::unique_ptr<TSettingsStore> m_store;
    std::unique_ptr<TCashClass> m_cache;
    std::unique_ptr<TOptForm> m_form;
    std::unique_ptr<OptFormFakeService> m_service;
    QStringList m_messages, m_questions;
    QList<TProxyRow> m_proxyAnswers;
    bool m_answer = true;
};

} // namespace

TEST_F(OptFormTest, EnableRules)
{
    // Page 9: the multi-thread box switches the engine-update box off and the thread count on.
    m_form->ShowOptionsForm(9, true);
    EXPECT_TRUE(on("CheckBox36"));
    EXPECT_FALSE(on("ComboBox6"));
    click("CheckBox89");
    EXPECT_FALSE(on("CheckBox36"));
    EXPECT_TRUE(on("ComboBox6"));
    click("CheckBox89");
    EXPECT_TRUE(on("CheckBox36"));
    EXPECT_FALSE(on("ComboBox6"));

    // Page 10: the three proxy boxes follow "use the proxy list".
    m_form->ShowOptionsForm(10, true);
    for (const char *box : {"CheckBox46", "CheckBox44", "CheckBox45"})
        EXPECT_FALSE(on(box)) << box;
    click("CheckBox42");
    for (const char *box : {"CheckBox46", "CheckBox44", "CheckBox45"})
        EXPECT_TRUE(on(box)) << box;

    // Page 13: ONLY_PREDICT disables IGNORE_PREDICT; USE_PREDICT_BY_SUFFIX stays enabled.
    m_form->ShowOptionsForm(13, true);
    // The later click on this box is meant to turn morphology off. Had it started unchecked, that
    // click would turn it on and the checks after it would test the opposite rule.
    ASSERT_TRUE(control<QCheckBox>("CheckBox60")->isChecked());
    // Checked before CheckBox12 is touched so that both directions show. CheckBox12 on: CheckBox56
    // is disabled, and although still checked it no longer blocks CheckBox57. CheckBox12 off:
    // CheckBox56 is enabled again with its check kept, so CheckBox57 is disabled.
    control<QCheckBox>("CheckBox56")->setChecked(true);
    click("CheckBox12");
    EXPECT_FALSE(on("CheckBox56"));
    EXPECT_TRUE(on("CheckBox57"));
    click("CheckBox12");
    EXPECT_TRUE(on("CheckBox56"));
    EXPECT_FALSE(on("CheckBox57")); // IGNORE_PREDICT checked and enabled
    // Morphology off: the whole group and the normal-form box go.
    click("CheckBox60");
    for (const char *box : {"CheckBox61", "CheckBox1", "CheckBox12", "CheckBox57", "CheckBox58", "CheckBox59",
                            "CheckBox66", "Edit6"})
        EXPECT_FALSE(on(box)) << box;

    // The English interface keeps "words without Russian letters" disabled.
    EXPECT_TRUE(on("CheckBox65"));
    m_form->SetRussianInterface(false);
    EXPECT_FALSE(on("CheckBox65"));

    // Page 5: cache unchecked disables the list, "Изменить" and "Удалить".
    m_cache->AddNewOptionUser("Script option", "scriptopt", 5);
    // The window fills its list on LoadAll, so the option added to the cache appears after this
    // reload. It comes last, hence the index count - 1. It must be a user option: for a built-in
    // one Label19 stays disabled, as CacheOptions checks.
    m_form->LoadAll();
    m_form->ShowOptionsForm(5, true);
    m_form->CashList->setCurrentItem(m_form->CashList->topLevelItem(m_form->CashList->topLevelItemCount() - 1));
    EXPECT_TRUE(on("Label30"));
    EXPECT_TRUE(on("Label19"));
    if (m_form->CheckBox9->isChecked())
        m_form->CheckBox9->click();
    EXPECT_FALSE(m_form->CashList->isEnabled());
    EXPECT_FALSE(on("Label30"));
    EXPECT_FALSE(on("Label19"));
}

TEST_F(OptFormTest, TreeReleaseSwitchesOnlyOverAnEntry)
{
    // The size leaves free space under the last tree entry, which the empty point needs; the
    // ASSERT on itemAt confirms it before the click. The window must also be shown, so that the
    // tree has a layout to take item positions from.
    m_form->resize(900, 600);
    m_form->show();
    QTreeWidget *tree = m_form->opttree;
    m_form->ShowOptionsForm(4, true);
    const QPoint empty(5, tree->viewport()->height() - 3);
    ASSERT_EQ(tree->itemAt(empty), nullptr);
    clickAt(tree->viewport(), empty);
    EXPECT_EQ(m_form->CurrentPage(), 4);
    // MatchExactly without the recursive flag searches top-level entries. value(0) turns an empty
    // result into null, which the ASSERT catches before the pointer is used.
    QTreeWidgetItem *cache = tree->findItems(QStringLiteral("Кэш"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(cache);
    clickAt(tree->viewport(), tree->visualItemRect(cache).center());
    EXPECT_EQ(m_form->CurrentPage(), 5);
    // The "Сервисы" links switch too.
    clickAt(m_form->Control(QStringLiteral("ServiceLink11")), QPoint(2, 2));
    EXPECT_EQ(m_form->CurrentPage(), 11);
    m_form->hide();
}

TEST_F(OptFormTest, UnknownPageOpensTheFirstPageAndCancelCloses)
{
    m_form->ShowOptionsForm(5, true);
    // Start values that no correct run leaves behind: if the callback never ran, page would still
    // be -1 and entry empty, and the checks below would fail.
    int page = -1;
    QString entry;
    // Must be set up before ShowOptionsForm, because with false as second argument that call runs
    // the window modally and returns after it has closed. What the window shows is therefore
    // captured inside the callback, and the click on Cancel is what lets the call return.
    test::WhenModalShows([&](QWidget *) {
        page = m_form->CurrentPage();
        entry = m_form->opttree->currentItem() ? m_form->opttree->currentItem()->text(0) : QString();
        m_form->Button1->click();
    });
    m_form->ShowOptionsForm(15, false);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(entry, QStringLiteral("Общие"));
    EXPECT_TRUE(m_form->CloseFlag());
    EXPECT_FALSE(m_form->isVisible());
}

TEST_F(OptFormTest, OkSavesWhatTheWidgetsSetCancelAndRefusedOkLeaveTheFileAlone)
{
    // Saving first gives a complete file to compare with, so "untouched" can later be checked byte
    // for byte instead of key by key.
    ASSERT_EQ(m_store->SaveAll(), TSettingsStore::SaveResult::Saved);
    const QByteArray before = readAll(m_ini);

    // Cancel: the edits go, the file stays byte for byte.
    control<QLineEdit>("Edit1")->setText("2500");
    click("CheckBox27");
    // Edits go into the store as they are typed, while the file is written on OK. That is why
    // Cancel has to bring the old values back: here 2500 is already in the store and the field
    // must return to 15000.
    EXPECT_EQ(m_store->Value(SettingId::ConnectData_TimeOut), "2500"); // seen at once
    m_form->Button1->click();
    EXPECT_EQ(readAll(m_ini), before);
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "15000");
    EXPECT_TRUE(control<QCheckBox>("CheckBox27")->isChecked());

    // A refused OK: page 3, the message, the focus on the time-out, the file untouched, the edits kept.
    m_form->show();
    // A widget has focus just while its window is active, so the focus check below needs this
    // window made active first.
    QApplication::setActiveWindow(m_form.get());
    // 99 is one below the lower bound of 100. The valid 7 put into ComboBox6 next is kept through
    // the refused OK and is the ThreadsCount that both readers find in the file after the accepted
    // one.
    control<QLineEdit>("Edit1")->setText("99");
    control<QComboBox>("ComboBox6")->setEditText("7");
    // OK is pressed from page 0, so that arriving on page 3 proves the refusal itself moved the
    // window to the field at fault.
    m_form->ShowOptionsForm(0, true);
    m_form->Button2->click();
    EXPECT_EQ(m_form->CurrentPage(), 3);
    // Named by its caption with its range, as every other field (it named the key "TimeOut", and no
    // upper bound).
    EXPECT_TRUE(m_messages.value(0).contains(QStringLiteral("\"Время ожидания соединения (мсек)\"")) &&
                m_messages.value(0).contains(QStringLiteral("100")) && m_messages.value(0).contains(QStringLiteral("600000")))
        << m_messages.value(0).toStdString();
    EXPECT_TRUE(test::WaitFor([&] { return control<QLineEdit>("Edit1")->hasFocus(); }));
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(readAll(m_ini), before);
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "99");

    // OK: both readers see the values set through the widgets.
    control<QLineEdit>("Edit1")->setText("100");
    control<QComboBox>("ComboBox1")->setCurrentIndex(1);
    click("CheckBox85");
    control<QLineEdit>("Edit12")->setText("mylogin");
    // Created just before this OK, so the recorded commands come from it alone and the earlier
    // Cancel and refused OK cannot add to them.
    m_service = std::make_unique<OptFormFakeService>(kServiceSiteMap, QString());
    m_form->Button2->click();
    EXPECT_TRUE(m_form->CloseFlag());
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_service->commands, QStringList{"AssignServiceParams"});
    // Two parsers independent of the store read the file, so a mistake shared by the program's own
    // writer and reader cannot hide. Flags are stored as 1, and the combo box as its text rather
    // than its index.
    for (auto read : {&pythonValue, &crudiniValue}) {
        EXPECT_EQ(read(m_ini, "ConnectData", "TimeOut"), "100");
        EXPECT_EQ(read(m_ini, "ConnectData", "Method"), "POST");
        EXPECT_EQ(read(m_ini, "XMLAPIEnginesD", "yandex_usexmlapi"), "1");
        EXPECT_EQ(read(m_ini, "XMLAPIEnginesD", "yandex_login"), "mylogin");
        EXPECT_EQ(read(m_ini, "FullSeoAnalizMonitorParams", "ThreadsCount"), "7");
    }

    // A restart reads them back.
    m_form.reset();
    m_store = std::make_unique<TSettingsStore>(m_ini);
    makeForm();
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), "100");
    EXPECT_EQ(control<QComboBox>("ComboBox1")->currentText(), "POST");
    EXPECT_TRUE(control<QCheckBox>("CheckBox85")->isChecked());
}

// Every whole-number setting typed into its field: a value its readers cannot use (below its range,
// letters, nothing, a number past every range) is refused on OK, in either language, by the real
// message box naming the field, the value and the range; the window stays open on the setting's page
// with the field marked and focused, and dataparam.ini stays as it was. Then values within the ranges
// are saved.
TEST_F(OptFormTest, WholeNumbersOutsideTheirRangesAreRefusedOnOk)
{
    // This test uses windows of its own without the fixture's hooks, so the message boxes are the
    // real ones and AnswerMessageBoxes has to close them. The fixture's window would otherwise
    // share the same store.
    m_form.reset();
    ASSERT_EQ(m_store->SaveAll(), TSettingsStore::SaveResult::Saved);
    const QByteArray before = readAll(m_ini);
    // The site monitor's threads -4 and delay -100, as the message says them.
    const struct {
        int language;
        const char *control, *typed, *message;
    } exact[] = {
        {TLacaleAppObject::Russian, "ComboBox6", "-4",
         "Значение \"-4\" поля \"Количество одновременных потоков\" не подходит: нужно целое число от 1 до 1000."},
        {TLacaleAppObject::Russian, "Edit4", "-100",
         "Значение \"-100\" поля \"Задержка перед соединением с внешним ресурсом для получения данных\" не "
         "подходит: нужно целое число от 0 до 2147483647."},
        {TLacaleAppObject::English, "ComboBox6", "",
         "The field \"Number of simultaneous threads\" is empty: it takes a whole number from 1 to 1000."},
        {TLacaleAppObject::English, "Edit4", "x",
         "The value \"x\" of the field \"Delay before connecting to an external resource for data\" cannot be "
         "used: it takes a whole number from 0 to 2147483647."},
    };
    for (const int language : {TLacaleAppObject::Russian, TLacaleAppObject::English}) {
        // These live for one pass of the loop. The language is chosen before the window is built,
        // and since locals are destroyed in reverse, the window is gone before the language is set
        // back.
        test::Language chosen(language);
        test::AnswerMessageBoxes boxes;
        TOptForm form(*m_store, m_root.path());
        form.SetCache(m_cache.get());
        form.LoadAll();
        form.show();
        QApplication::setActiveWindow(&form);
        // The fields that a ticked box opens.
        for (const char *box : {"CheckBox89", "CheckBox90", "CheckBox39"})
            qobject_cast<QCheckBox *>(form.Control(box))->click();
        // A combo box is typed into through its inner line edit, so both kinds of field can be
        // driven the same way. The result is null for a control that is neither, or for a combo
        // box that cannot be edited; the schema loop asserts against that before typing.
        const auto lineOf = [&form](const QString &control) {
            auto *combo = qobject_cast<QComboBox *>(form.Control(control));
            return combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(form.Control(control));
        };
        // Types `text` into the field and presses OK on another page; the message shown.
        const auto okWith = [&](const QString &control, const QString &text) {
            QLineEdit *edit = lineOf(control);
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, text);
            EXPECT_EQ(edit->text(), text);
            form.ShowOptionsForm(0, true);
            boxes.Clear();
            form.Button2->click();
            EXPECT_EQ(boxes.Texts().size(), 1) << control.toStdString() << " " << text.toStdString();
            return boxes.Texts().value(0);
        };
        int refused = 0;
        // The schema drives the loop, so a new whole-number setting is covered without a change
        // here. It must have a control that lineOf can handle and a label named after the control
        // with "Label" added.
        for (const SettingDef &def : SettingsSchema()) {
            if (def.kind != SettingKind::Whole)
                continue;
            const QString control = QString::fromLatin1(def.control);
            QWidget *field = form.Control(control);
            ASSERT_NE(lineOf(control), nullptr) << def.control;
            // Put back after this field's bad values. If the field stayed wrong, the next field's
            // OK could be refused because of this one and name the wrong caption.
            const QString kept = lineOf(control)->text();
            auto *label = form.findChild<QLabel *>(control + QStringLiteral("Label"));
            ASSERT_NE(label, nullptr) << def.control;
            // The ampersand marks a keyboard shortcut in a label and is not part of the caption,
            // which the message shows without it.
            const QString caption = QString(label->text()).remove(QLatin1Char('&'));
            // -1, a letter, nothing, a number past every range, and just past each end of its own range.
            QStringList typedValues = {QStringLiteral("-1"), QStringLiteral("x"), QString(), QStringLiteral("99999999999")};
            // Skipped for a minimum of 0, since -1 is already in the list. For the thread count, 1
            // to 1000, these two steps add "0" and "1001". The bounds are widened to qint64 first,
            // so stepping past one at the end of the int range cannot overflow.
            if (def.range.min != 0)
                typedValues << QString::number(qint64(def.range.min) - 1);
            if (def.range.max != kWholeMax)
                typedValues << QString::number(qint64(def.range.max) + 1);
            for (const QString &typed : typedValues) {
                const std::string what = control.toStdString() + " \"" + typed.toStdString() + "\"";
                const QString message = okWith(control, typed);
                EXPECT_TRUE(form.isVisible()) << what;
                EXPECT_TRUE(field->isVisible()) << what << ": its page and sub-page shown";
                EXPECT_TRUE(FieldMarkedRefused(field)) << what;
                EXPECT_EQ(field->toolTip(), message) << what;
                // For a combo box the focus may sit on its inner line edit, so a focused child of
                // the field counts as well.
                EXPECT_TRUE(form.focusWidget() == field || field->isAncestorOf(form.focusWidget())) << what;
                EXPECT_EQ(readAll(m_ini), before) << what;
                EXPECT_EQ(test::HasCyrillic(message), language == TLacaleAppObject::Russian) << what;
                EXPECT_TRUE(message.contains(u'"' + caption + u'"')) << what << ": " << message.toStdString();
                EXPECT_TRUE(typed.isEmpty() || message.contains(u'"' + typed + u'"')) << what;
                EXPECT_TRUE(message.contains(QString::number(def.range.min)) &&
                            message.contains(QString::number(def.range.max))) << what;
                ++refused;
            }
            lineOf(control)->setText(kept);
            EXPECT_FALSE(FieldMarkedRefused(field)) << def.control << ": a change takes the mark away";
        }
        // Guards against a loop that passes because it found nothing to check: at least fifteen
        // settings, each with the four values that are tried for all of them, makes 60 refusals in
        // each language.
        EXPECT_GE(refused, 15 * 4);
        for (const auto &e : exact)
            if (e.language == language) {
                EXPECT_EQ(okWith(QString::fromLatin1(e.control), QString::fromUtf8(e.typed)), QString::fromUtf8(e.message));
                EXPECT_EQ(form.CurrentPage(), 9);
                // A valid value goes in so that the next refusal, or the final OK, does not
                // stumble over this field. It also prepares the end of the pass: both fields are
                // left holding "2".
                lineOf(QString::fromLatin1(e.control))->setText(QStringLiteral("2"));
            }
        EXPECT_EQ(readAll(m_ini), before);

        // Within the ranges: saved, the window closed.
        QTest::keyClicks(lineOf(QStringLiteral("ComboBox6")), QStringLiteral("0"));
        boxes.Clear();
        form.Button2->click();
        EXPECT_EQ(boxes.Texts(), QStringList());
        EXPECT_FALSE(form.isVisible());
        // Read through a new ini object, so the check sees what reached the disk and not what the
        // store still holds in memory.
        TMemIniFile written(m_ini);
        EXPECT_EQ(written.ReadString("FullSeoAnalizMonitorParams", "ThreadsCount", ""), "20");
        EXPECT_EQ(written.ReadString("FullSeoAnalizMonitorParams", "SleepConnect", ""), "2");
        // The next language starts from the file as it was.
        ASSERT_TRUE(SaveFileAtomic(m_ini, before));
        // The store is shared by both passes and still holds 20 and 2. Putting the file back is
        // not enough; the store must read it again.
        m_store->LoadAll();
    }
}

TEST_F(OptFormTest, CloseBoxRevertsOnce)
{
    m_form->ShowOptionsForm(0, true);
    m_form->show();
    click("CheckBox28");
    m_form->close();
    EXPECT_TRUE(m_form->CloseFlag());
    EXPECT_TRUE(control<QCheckBox>("CheckBox28")->isChecked());
    // Nothing has been saved in this test, so the file may not exist at all. Either that or a file
    // without the key shows that closing wrote nothing of the edit.
    EXPECT_FALSE(QFile::exists(m_ini) && readAll(m_ini).contains("ShowQuickStartP"));
}

TEST_F(OptFormTest, MimeList)
{
    struct Case {
        const char *typed;
        QStringList after;
        const char *message;
    };
    // The rows run in order on one list, so each "after" includes what earlier rows added. Text is
    // trimmed and lower-cased before it is compared: "Text/HTML" becomes "text/html", which is
    // already there, and three spaces count as no value.
    const Case cases[] = {
        {"text/html", {"text/html"}, nullptr},
        {"Text/HTML", {"text/html"}, "Элемент уже находится в списке"},
        {" text/plain ", {"text/html", "text/plain"}, nullptr},
        {"   ", {"text/html", "text/plain"}, "Укажите значение.."},
    };
    for (const Case &c : cases) {
        m_messages.clear();
        m_form->Edit2->setText(QString::fromUtf8(c.typed));
        m_form->AddMimeType();
        QStringList items;
        for (int i = 0; i < m_form->CheckListBox1->count(); ++i)
            items << m_form->CheckListBox1->item(i)->text();
        EXPECT_EQ(items, c.after) << c.typed;
        EXPECT_EQ(m_messages.value(0), c.message ? QString::fromUtf8(c.message) : QString()) << c.typed;
    }
    // Nothing checked: the page says every type is accepted, as the client then does.
    EXPECT_FALSE(m_form->MimeAnyNote->isHidden());
    m_form->CheckAllMime(true);
    EXPECT_TRUE(m_form->MimeAnyNote->isHidden());
    EXPECT_EQ(m_store->GetMimeTypesList(), (QStringList{"text/html", "text/plain"}));
    m_form->CheckListBox1->setCurrentRow(1);
    m_form->DeleteMimeType();
    // Row 1 was the last row, so after its deletion the selection moves to the row before it and
    // another delete would still have an entry to act on.
    EXPECT_EQ(m_form->CheckListBox1->currentRow(), 0);
    EXPECT_EQ(m_store->GetMimeTypesList(), QStringList{"text/html"});
}

TEST_F(OptFormTest, ProxyListDuplicatesDeleteAndPasswords)
{
    // Host and type together identify a row; the port does not. The second row differs from the
    // first in type and is accepted. The third repeats a.example with type 0 and is refused
    // despite its new port 82, so four attempts give three rows and one message.
    m_proxyAnswers = {{"a.example", "80", "u", "secret", 0}, {"a.example", "81", "", "", 1},
                      {"a.example", "82", "", "", 0}, {"b.example", "3128", "", "", 0}};
    for (int i = 0; i < 4; ++i)
        m_form->AddProxy();
    ASSERT_EQ(m_form->ProxyList->topLevelItemCount(), 3);
    EXPECT_EQ(m_messages, QStringList{"Элемент уже находится в списке"});
    // The table shows a fixed mask in place of the password, while the store holds the real one,
    // as the next check confirms.
    EXPECT_EQ(m_form->ProxyList->topLevelItem(0)->text(3), "********");
    EXPECT_EQ(m_store->ProxyList().value(0).password, "secret");

    // Editing b into a's host and type is refused; into its own host and type accepted.
    m_messages.clear();
    m_form->ProxyList->setCurrentItem(m_form->ProxyList->topLevelItem(2));
    m_proxyAnswers = {{"a.example", "1", "", "", 1}};
    m_form->EditProxy();
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_store->ProxyList().value(2).host, "b.example");
    m_form->ProxyList->setCurrentItem(m_form->ProxyList->topLevelItem(2));
    // Here host and type stay the row's own and the port changes. It is accepted because the
    // edited row is not counted as a duplicate of itself, so the number of messages remains 1.
    m_proxyAnswers = {{"b.example", "9999", "", "", 0}};
    m_form->EditProxy();
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_store->ProxyList().value(2).port, "9999");

    // Delete three selected: the question holds 3; Cancel keeps them.
    m_form->ProxyList->selectAll();
    // The refused run must come first, while there are still three rows to keep. The same
    // selection then serves the confirmed run.
    m_answer = false;
    m_form->DeleteProxies();
    EXPECT_EQ(m_questions.value(0), "Вы действительно хотите удалить [3] серверов?");
    EXPECT_EQ(m_store->ProxyList().size(), 3);
    m_answer = true;
    m_form->DeleteProxies();
    EXPECT_TRUE(m_store->ProxyList().isEmpty());
    EXPECT_FALSE(on("Label60"));
    EXPECT_FALSE(on("Label25"));
}

TEST_F(OptFormTest, ExportNamesLinesAndMode)
{
    // Chosen for the edges of the line format. A colon inside a password is written as it is, an
    // empty login and password leave their separators, as in "h2:81::", and the type is not
    // written at all: the 2 does not appear.
    const QVector<TProxyRow> rows = {{"h1", "80", "u", "p:w", 0}, {"h2", "81", "", "", 2}};
    struct Case {
        const char *name;
        const char *written;
    };
    // The extension is recognised in any case, so "list.TXT" keeps its name. Another extension is
    // not replaced but gets ".txt" after it, which is why the function returns the name it really
    // wrote.
    for (const Case &c : {Case{"list.TXT", "list.TXT"}, Case{"list.csv", "list.csv.txt"}, Case{"plain", "plain.txt"}}) {
        const QString target = m_root.path() + "/" + c.name;
        const QString written = TOptForm::WriteProxyExport(target, rows);
        EXPECT_EQ(written, m_root.path() + "/" + c.written);
        EXPECT_EQ(readAll(written), "h1:80:u:p:w\r\nh2:81::\r\n");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &st), 0);
        // The export holds passwords in plain text, so just the owner may read or write it. The
        // mask 0777 removes the file-type bits from st_mode before the comparison.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
    }
}

// An export over an older one on a disk that cannot take it: the older export stays whole (it was
// truncated in place before) and the window names the file and the system's cause.
TEST_F(OptFormTest, AnExportTheDiskCannotTakeLeavesTheOldFile)
{
    // Twenty lines of 35 or 36 characters make 710 bytes, well over the limit of 100 set below, so
    // the write is certain to fail.
    QVector<TProxyRow> rows;
    for (int i = 0; i < 20; ++i)
        rows.append({QStringLiteral("proxy%1.example").arg(i), "3128", "user", "password", 0});
    m_store->SetProxyList(rows);
    const QString path = m_root.path() + "/proxies.txt";
    ASSERT_TRUE(qx::SaveFileAtomic(path, "old:1::\r\n", nullptr, qx::FileAccess::OwnerOnly));
    m_form->Hooks().exportFileName = [&] { return path; };
    m_messages.clear();
    {
        // The limit lasts just for this block. It has to be lifted before the second export, which
        // checks that the same command succeeds once there is room.
        qx::test::ScopedFileSizeLimit full(100);
        m_form->ExportProxies();
    }
    EXPECT_EQ(readAll(path), "old:1::\r\n");
    EXPECT_EQ(m_messages, QStringList{"Файл " + path + " не сохранён: " + QString::fromLocal8Bit(strerror(EFBIG))});
    // Looks for anything left over from the failed write: a second file beside the export whose
    // name also starts with "proxies" would appear in this list.
    EXPECT_EQ(QDir(m_root.path()).entryList({"proxies*"}, QDir::Files | QDir::Hidden), QStringList{"proxies.txt"});
    m_messages.clear();
    m_form->ExportProxies();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(readAll(path).startsWith("proxy0.example:3128:user:password\r\n"));
}

TEST_F(OptFormTest, CacheOptions)
{
    m_cache->AddNewOptionUser("Script option", "scriptopt", 5);
    m_form->LoadAll();
    QTreeWidget *list = m_form->CashList;
    ASSERT_GE(list->topLevelItemCount(), 2);
    if (!m_form->CheckBox9->isChecked())
        m_form->CheckBox9->click();

    // A built-in option: no delete; its days and use flag change, its name does not.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_FALSE(on("Label19"));
    // Called directly although its label is disabled. No question may appear, which shows that the
    // command itself refuses a built-in option and does not rely on the label being off.
    m_form->DeleteCashOption();
    EXPECT_TRUE(m_questions.isEmpty());
    // The identifier is kept as item data in column 0. It is the reliable way to find the option
    // in the cache afterwards, since the caption is text the dialog may try to change.
    const QString builtInId = list->topLevelItem(0)->data(0, Qt::UserRole).toString();
    bool nameEditable = true;
    // Plays a user who changes all three fields and presses OK, even the name that is not editable
    // here. The new name must then be ignored, while the days and the use flag reach the cache
    // with SaveAll.
    m_form->Hooks().editCash = [&](bool &use, int &days, QString &name, bool editable) {
        nameEditable = editable;
        use = false;
        days = 42;
        name = "renamed";
        return true;
    };
    m_form->EditCashOption();
    EXPECT_FALSE(nameEditable);
    ASSERT_TRUE(m_form->SaveAll());
    EXPECT_EQ(m_cache->GetOptItemByIdentify(builtInId)->DaySave(), 42);
    EXPECT_FALSE(m_cache->GetOptItemByIdentify(builtInId)->Use());
    EXPECT_NE(m_cache->GetOptItemByIdentify(builtInId)->Caption(), "renamed");

    // The script option is deleted at once after the question.
    list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    EXPECT_TRUE(on("Label19"));
    // Unlike the edit above, this needs no SaveAll: the option is gone from the cache as soon as
    // the question is answered.
    m_form->DeleteCashOption();
    EXPECT_TRUE(m_questions.value(0).contains("[Script option]"));
    EXPECT_EQ(m_cache->GetOptItemByIdentify("scriptopt"), nullptr);
}

TEST(ModifyCashParamForm, OkRule)
{
    // The arguments are the days as typed, whether a name is required, and the name. An empty name
    // matters just when one is required, and spaces count as empty. Days must be a number of at
    // least 1, so "0" and "x" are refused.
    EXPECT_TRUE(TModifyCashParamForm::CanConfirm("5", false, ""));
    EXPECT_FALSE(TModifyCashParamForm::CanConfirm("5", true, "  "));
    EXPECT_TRUE(TModifyCashParamForm::CanConfirm("5", true, "x"));
    EXPECT_FALSE(TModifyCashParamForm::CanConfirm("0", false, ""));
    EXPECT_FALSE(TModifyCashParamForm::CanConfirm("x", false, ""));
    TModifyCashParamForm dialog;
    // An enabled Edit2 is what makes the name required in the dialog, so the OK button stays off
    // until a name is typed.
    dialog.Edit2->setEnabled(true);
    dialog.show();
    EXPECT_FALSE(dialog.Button2->isEnabled());
    dialog.Edit2->setText("name");
    EXPECT_TRUE(dialog.Button2->isEnabled());
    EXPECT_EQ(dialog.UpDown1->minimum(), 1);
    EXPECT_EQ(dialog.UpDown1->maximum(), 100);
}

TEST_F(OptFormTest, VariableEditSeenAtOnceCancelRestoresOnlyFileKeys)
{
    ASSERT_GE(m_form->uList->topLevelItemCount(), 2);
    const QString first = m_form->uList->topLevelItem(0)->text(0);
    const QString second = m_form->uList->topLevelItem(1)->text(0);
    // The variables outlive this test, so their first values are noted. The first is restored by
    // Cancel, as part of what is tested; the second is put back by hand at the end.
    const QString original = TVariableListClass::Global().GetVarValue(first);
    TVariableElement secondOriginal;
    ASSERT_TRUE(TVariableListClass::Global().GetVar(1, secondOriginal));
    // The file knows the first variable only.
    {
        // The inner block closes the file, and so writes out its buffer, before LoadAll reads it.
        // WriteOnly replaces the whole content, which leaves the first variable's value as the
        // single key.
        QFile f(m_ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[AppVariablesList]\n%1_val=%2\n").arg(first, original).toUtf8());
    }
    m_form->LoadAll();

    m_form->Hooks().editVariable = [](TProgramVariable &var) {
        var.value = "NEW";
        return true;
    };
    for (int row : {0, 1}) {
        m_form->uList->setCurrentItem(m_form->uList->topLevelItem(row));
        m_form->EditVariable();
    }
    EXPECT_EQ(TVariableListClass::Global().GetVarValue(first), "NEW");
    EXPECT_EQ(TVariableListClass::Global().GetVarValue(second), "NEW");
    m_form->Button1->click();
    EXPECT_EQ(TVariableListClass::Global().GetVarValue(first), original);
    // Cancel works by reading the file again, and the file has no key for the second variable.
    // There is nothing to restore it from, so the edited value remains.
    EXPECT_EQ(TVariableListClass::Global().GetVarValue(second), "NEW");
    TVariableListClass::Global().ModifyVar(1, second, secondOriginal.Value, secondOriginal.Description);
}

TEST_F(OptFormTest, UnitFolders)
{
    m_form->ShowOptionsForm(7, true);
    m_form->ComboBox3->setEditText("$AppScriptsPath$\\");
    // The text names a folder through a variable, and the add button stays off while that folder
    // does not exist. The units folder made next is the one the variable leads to.
    EXPECT_FALSE(on("BitBtn3"));
    QDir().mkpath(m_root.path() + "/projects/redactor/units");
    // The check runs when the text changes. Setting the same text again would not count as a
    // change, so the field is emptied first to have the new folder noticed.
    m_form->ComboBox3->setEditText(QString());
    m_form->ComboBox3->setEditText("$AppScriptsPath$\\");
    EXPECT_TRUE(on("BitBtn3"));
    m_form->AddUnitFolder();
    // The entry is stored as typed, with the variable in it and not the path it stands for.
    EXPECT_EQ(m_store->UsesList(), QStringList{"$AppScriptsPath$\\"});
    EXPECT_TRUE(m_form->ComboBox3->currentText().isEmpty());

    const QString other = m_root.path() + "/projects/";
    m_form->ComboBox3->setEditText(other);
    m_form->AddUnitFolder();
    ASSERT_EQ(m_form->ListBox1->count(), 2);
    // The last entry cannot move down, the first not up.
    EXPECT_FALSE(on("BitBtn2"));
    EXPECT_TRUE(on("BitBtn1"));
    // The folder just added is current in row 1. Moving it up gives other, then the variable's
    // folder, and the selection follows it to row 0, so the buttons swap their states. The delete
    // after that removes this moved entry, and the remaining one becomes current.
    control<QPushButton>("BitBtn1")->click();
    EXPECT_EQ(m_store->UsesList(), (QStringList{other, "$AppScriptsPath$\\"}));
    EXPECT_FALSE(on("BitBtn1"));
    EXPECT_TRUE(on("BitBtn2"));
    m_form->DeleteUnitFolder();
    EXPECT_EQ(m_store->UsesList(), QStringList{"$AppScriptsPath$\\"});
    EXPECT_EQ(m_form->ListBox1->currentRow(), 0);
}

TEST_F(OptFormTest, ProxyMenuOnAnEmptyListHasThreeEntries)
{
    QMenu menu;
    // Without any proxies the menu still says something: a disabled entry takes the place of the
    // rows, followed by a separator and one command. The object names identify the entries
    // independently of the language.
    m_form->CreateProxyMenu(QString(), &menu, {});
    const QList<QAction *> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->objectName(), "no_p");
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->objectName(), "psh");
}

TEST_F(OptFormTest, ServiceProxyButtonUsesTheOpenWindowsList)
{
    TProxySwitcherList *shown = nullptr;
    // The hook replaces the proxy list window and notes which list it was asked to show.
    SetProxyListWindowHook([&](TProxySwitcherList &list) { shown = &list; });
    m_service = std::make_unique<OptFormFakeService>(kServiceParamsMonitor, m_root.path() + "/mon.ini");
    control<QPushButton>("Button4")->click();
    EXPECT_EQ(shown, m_service->ServiceProxyList());
    // Without such a window: a fresh list, opened and freed.
    shown = nullptr;
    // The fake open here is of another type, so the serviceWindow hook answers null for this
    // button. The list noted in shown is already freed when the click returns, so its address may
    // be compared but must not be followed.
    control<QPushButton>("Button6")->click();
    EXPECT_NE(shown, nullptr);
    EXPECT_NE(shown, m_service->ServiceProxyList());
}

TEST_F(OptFormTest, BadFileOpensWithDefaults)
{
    QFile f(m_ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each value is one its setting cannot use: a word for a number, "yes" for a flag, 77 for a
    // choice out of a short list. The window must open with the defaults instead, such as index 2
    // in ComboBox5.
    QByteArray text = "[FullSeoAnalizMonitorParams]\nThreadsCount=many\nUseMultiThredsData=yes\n"
                      "[PascalScriptRedactor]\nSelectCurrentBlockColor=red\n[Synonimizer]\nsyngettype=77\n"
                      "[ProxyList]\n";
    for (int i = 0; i < 500; ++i)
        text += QByteArray::number(i) + "=h" + QByteArray::number(i) + "(:|:)80(:|:)(:|:)(:|:)x\n";
    f.write(text);
    // Closed by hand because f lives until the end of the test, while makeForm below must already
    // find the whole text on disk.
    f.close();
    makeForm();
    EXPECT_EQ(m_form->ProxyList->topLevelItemCount(), 500);
    EXPECT_FALSE(control<QCheckBox>("CheckBox89")->isChecked());
    EXPECT_EQ(control<QComboBox>("ComboBox5")->currentIndex(), 2);
    EXPECT_EQ(m_form->ProxyList->topLevelItem(0)->text(4), "HTTP");
}

TEST_F(OptFormTest, ColoursLinksCheckerAndSynonymizerNotice)
{
    // A colour picked for "Цвет линии" becomes the setting; a cancelled pick changes nothing.
    std::optional<int> answer = 0x00FF00;
    int offered = -1;
    m_form->Hooks().pickColour = [&](int colour) {
        offered = colour;
        return answer;
    };
    clickAt(m_form->Control("Label34"), QPoint(1, 1));
    EXPECT_EQ(offered, 255);
    EXPECT_EQ(m_store->Value(SettingId::PascalScriptRedactor_SelectCurrentBlockColor), "65280");
    answer.reset();
    clickAt(m_form->Control("Panel2"), QPoint(1, 1));
    EXPECT_EQ(m_store->Value(SettingId::Synonimizer_hgl1foreground), "5329233");

    QStringList opened;
    m_form->Hooks().openAddress = [&](const QString &a) { opened << a; };
    clickAt(m_form->Control("Label22"), QPoint(1, 1));
    EXPECT_EQ(opened, QStringList{qobject_cast<QLabel *>(m_form->Control("Label22"))->text()});

    // "Проверить список серверов" hands every row to the checker.
    QVector<ProxyCheckEntry> checked;
    SetProxyCheckerWindowHook([&](const QVector<ProxyCheckEntry> &e) { checked = e; });
    m_proxyAnswers = {{"h1", "80", "u", "pw", 2}};
    m_form->AddProxy();
    m_form->CheckProxies();
    // TearDown clears the proxy list hook but not this one, which captured a local by reference,
    // so it is removed as soon as it has done its work.
    SetProxyCheckerWindowHook(nullptr);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked[0].password, "pw");
    EXPECT_EQ(checked[0].type, 2);

    // OK tells an open synonymizer to re-read its highlighting.
    m_service = std::make_unique<OptFormFakeService>(kServiceSynonimizer, QString());
    ASSERT_TRUE(m_form->SaveAll());
    EXPECT_EQ(m_service->commands, QStringList{"DoLoadOptionsHigl"});
}

TEST_F(OptFormTest, CodeTemplatesPage)
{
    auto *list = m_form->ListRedactorWordsReplaced;
    // The spaces around the name are there to be trimmed. The hook returns the current content of
    // this variable, so a later assignment changes the next answer.
    std::optional<QString> name = QStringLiteral("  Begin block ");
    m_form->Hooks().askText = [&](const QString &caption, const QString &prompt) {
        EXPECT_EQ(caption, QStringLiteral("Укажите название"));
        EXPECT_EQ(prompt, QStringLiteral("Укажите имя параметра"));
        return name;
    };
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(on("Label37"));
    m_form->AddTemplate();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Begin block"));
    EXPECT_EQ(m_form->Edit3->text(), QStringLiteral("select_word"));
    // a second new template would share "select_word": refused
    name = QStringLiteral("Other");
    m_form->AddTemplate();
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(m_messages.takeLast(), QStringLiteral("Элемент уже находится в списке"));

    m_form->Memo1->setText(QStringLiteral("begin\r\n  "));
    // Lines and columns count from 0, so this is the end of the second line, behind its two
    // spaces. The marker goes in there and "end;" follows on a new line, which gives "begin", "
    // [cursor]" and "end;", with CR LF between them.
    m_form->Memo1->setCursorPosition(1, 2);
    m_form->InsertCursorMarker();
    m_form->Memo1->append(QStringLiteral("\r\nend;"));
    // A template without a word could not be triggered, so its apply command is off while the
    // field is empty. The spaces in " be " are trimmed, as the lookup of "be" below shows.
    m_form->Edit3->setText(QString());
    EXPECT_FALSE(on("Label38"));
    m_form->Edit3->setText(QStringLiteral(" be "));
    m_form->CheckBox22->setChecked(true);
    ASSERT_TRUE(on("Label38"));
    m_form->ApplyTemplate();
    EXPECT_EQ(m_messages.takeLast(), QStringLiteral("Информация сохранена!"));
    // The tick in the list sets Enabled straight away, without another ApplyTemplate; the lookup
    // after it already sees the change.
    list->currentItem()->setCheckState(Qt::Checked);
    const TReplaceDataItem *t = m_form->ReplacedList().FindItem(QStringLiteral("be"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Text, QStringLiteral("begin\r\n  [cursor]\r\nend;"));
    EXPECT_TRUE(t->Enabled && t->AddEmptyLine);

    // OK writes Data.bin; Cancel after an edit brings the saved list back
    ASSERT_TRUE(m_form->SaveAll());
    const QString file = m_root.path() + "/projects/redactor/replacedlist/Data.bin";
    ASSERT_TRUE(QFile::exists(file));
    // Row 0 is already current, and choosing it again would signal nothing. Going through -1 makes
    // it a real change, so the editor fields are filled from the saved template again.
    list->setCurrentRow(-1);
    list->setCurrentRow(0);
    EXPECT_EQ(m_form->Edit3->text(), QStringLiteral("be"));
    m_form->DeleteTemplate();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(m_form->Edit3->text().isEmpty());
    m_form->LoadAll();   // what Cancel does
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
}

TEST_F(OptFormTest, TreeAndCacheTableShowTheirTextsWhole)
{
    m_form->show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return m_form->isVisible(); }));
    // (the base class's sizeHintForColumn is the public one)
    QAbstractItemView *tree = m_form->opttree;
    EXPECT_GE(m_form->opttree->columnWidth(0), tree->sizeHintForColumn(0));
    // A wide enough column is not enough: the visible area must hold it too, or the entries would
    // be cut off until the tree is scrolled sideways.
    EXPECT_GE(tree->viewport()->width(), tree->sizeHintForColumn(0));
    auto *cache = m_form->findChild<QTreeWidget *>(QStringLiteral("CashList"));
    ASSERT_NE(cache, nullptr);
    EXPECT_GE(cache->columnWidth(0), static_cast<QAbstractItemView *>(cache)->sizeHintForColumn(0));
}

// The update server's address (updates, engine update dates, dictionaries) is typed on the general page
// beside the update check: Cancel drops it, OK keeps it in dataparam.ini's endpoints, an empty field
// means no server.
TEST_F(OptFormTest, UpdateServerAddressOnTheGeneralPage)
{
    auto *edit = control<QLineEdit>("EditUpdateServer");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(m_form->PageControl1->widget(0)->isAncestorOf(edit));
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(m_store->Endpoint("UpdateServer"), QString());

    // The spaces are trimmed on the way into the store, which has the address at once, before OK.
    // Cancel then has something to undo in both the field and the store.
    edit->setText("  https://updates.example.org  ");
    EXPECT_EQ(m_store->Endpoint("UpdateServer"), "https://updates.example.org");
    m_form->Button1->click();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(m_store->Endpoint("UpdateServer"), QString());

    edit->setText("http://127.0.0.1:8080");
    m_form->Button2->click();
    for (auto read : {&pythonValue, &crudiniValue})
        EXPECT_EQ(read(m_ini, "Endpoints", "UpdateServer"), "http://127.0.0.1:8080");
    m_form.reset();
    m_store = std::make_unique<TSettingsStore>(m_ini);
    makeForm();
    EXPECT_EQ(control<QLineEdit>("EditUpdateServer")->text(), "http://127.0.0.1:8080");
    EXPECT_EQ(m_store->Endpoint("UpdateServer"), "http://127.0.0.1:8080");

    control<QLineEdit>("EditUpdateServer")->clear();
    m_form->Button2->click();
    // Clearing the field removes the key from the file altogether and does not leave it with an
    // empty value.
    EXPECT_FALSE(readAll(m_ini).contains("UpdateServer"));
    m_store = std::make_unique<TSettingsStore>(m_ini);
    m_store->LoadAll();
    EXPECT_EQ(m_store->Endpoint("UpdateServer"), QString());
}

// Stored secrets that cannot be read back (the key of stored secrets is damaged), in the real window with
// its real dialogs and message box: the XML API key and a proxy row say why where they are shown; an
// edit of the row that leaves its password empty, and a delete of another row, keep the stored password
// through OK; a password typed anew that cannot be protected makes OK fail with the cause and leaves the
// file as it was. With the key back, everything stored reads as before.
TEST_F(OptFormTest, SecretsThatCannotBeReadAreSaidAndKept)
{
    m_form.reset();
    // Points the configuration folder into the temporary root, so the key used for stored secrets
    // is made and damaged there and not in the user's own configuration. The variable holds for
    // the whole process and is unset at the end.
    qputenv("XDG_CONFIG_HOME", (m_root.path() + "/config").toUtf8());
    {
        // A separate store writes the secrets while the key is still good. m_store first reads
        // them later, through form.LoadAll, when the key is already damaged.
        TSettingsStore owner(m_ini);
        owner.SetValue(SettingId::XMLAPIEnginesD_yandex_key, "the-key");
        owner.SetProxyList({{"p.host", "3128", "u", "the-pw", 0}, {"q.host", "80", "", "", 0}});
        ASSERT_EQ(owner.SaveAll(), TSettingsStore::SaveResult::Saved);
    }
    {
        // Declared first in the block and so destroyed last: the key stays damaged until the
        // window is gone and is good again when the store after the block reads the file.
        qx::test::DamagedSecretKey damaged;
        qx::test::AnswerMessageBoxes boxes;
        TOptForm form(*m_store, m_root.path());
        form.SetCache(m_cache.get());
        form.LoadAll();
        form.show();
        form.ShowOptionsForm(14, true);
        auto *key = qobject_cast<QLineEdit *>(form.Control("Edit13"));
        auto *keyNote = form.findChild<QLabel *>("Edit13Note");
        ASSERT_TRUE(key && keyNote);
        const QString keyProblem = m_store->SecretProblemOf("Edit13");
        EXPECT_TRUE(damaged.NamesTheDamage(keyProblem)) << qPrintable(keyProblem);
        EXPECT_EQ(key->text(), "");
        EXPECT_TRUE(keyNote->isVisible());
        EXPECT_EQ(keyNote->text(), qx::Format(qx::str::stored_secret_unreadable, {qx::FormatArg::fromStr(keyProblem)}));

        form.ShowOptionsForm(4, true);
        const QString cause = m_store->ProxyList().value(0).passwordProblem;
        EXPECT_TRUE(damaged.NamesTheDamage(cause)) << qPrintable(cause);
        EXPECT_EQ(form.ProxyList->topLevelItem(0)->text(3), qx::str::opt_proxypassunreadable.Text());
        EXPECT_EQ(form.ProxyList->topLevelItem(0)->toolTip(3), cause);
        // Neither checked nor exported without its password: both say why.
        QVector<ProxyCheckEntry> checked;
        SetProxyCheckerWindowHook([&](const QVector<ProxyCheckEntry> &proxies) { checked = proxies; });
        form.CheckProxies();
        SetProxyCheckerWindowHook(nullptr);
        // The two commands treat an unreadable row differently. The checker leaves p.host out and
        // still gets q.host, while the export refuses as a whole and creates no file.
        ASSERT_EQ(checked.size(), 1);
        EXPECT_EQ(checked[0].host, "q.host");
        const QString exported = m_root.path() + "/export.txt";
        form.Hooks().exportFileName = [&] { return exported; };
        form.ExportProxies();
        EXPECT_FALSE(QFile::exists(exported));
        EXPECT_EQ(boxes.Texts(),
                  (QStringList{qx::Format(qx::str::proxycheckpassunreadable, {qx::FormatArg::fromInt(1), qx::FormatArg::fromStr(cause)}),
                               qx::Format(qx::str::opt_exportpassunreadable, {qx::FormatArg::fromStr("p.host"), qx::FormatArg::fromStr(cause)})}));
        boxes.Clear();
        // The edit dialog says why; its host changed, the password left empty.
        form.ProxyList->setCurrentItem(form.ProxyList->topLevelItem(0));
        QString note;
        // Has to be set before EditProxy, which does not return while its dialog is open. The
        // empty password field means that the stored password is to be kept, although it cannot be
        // shown.
        qx::test::WhenModalShows([&](QWidget *w) {
            auto *dialog = qobject_cast<TProxyModiftForm *>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->PassNote->isVisible());
            note = dialog->PassNote->text();
            dialog->Host->setText("p2.host");
            dialog->Button2->click();
        });
        form.EditProxy();
        EXPECT_EQ(note, qx::Format(qx::str::stored_secret_unreadable, {qx::FormatArg::fromStr(cause)}));
        EXPECT_EQ(form.ProxyList->topLevelItem(0)->text(0), "p2.host");
        EXPECT_EQ(form.ProxyList->topLevelItem(0)->toolTip(3), cause);
        // The other row deleted (after the question).
        form.ProxyList->clearSelection();
        form.ProxyList->topLevelItem(1)->setSelected(true);
        form.DeleteProxies();
        ASSERT_EQ(form.ProxyList->topLevelItemCount(), 1);
        // This OK succeeds although the key is damaged: an unreadable password that was not
        // retyped is carried over in its stored form, so nothing has to be protected anew.
        form.Button2->click();
        EXPECT_FALSE(form.isVisible());
        ASSERT_EQ(boxes.Texts().size(), 1); // the delete's question
        const QByteArray saved = readAll(m_ini);

        // A password typed anew cannot be protected: OK says why and stays; the file is as it was.
        form.LoadAll();
        form.show();
        form.ShowOptionsForm(4, true);
        form.ProxyList->setCurrentItem(form.ProxyList->topLevelItem(0));
        qx::test::WhenModalShows([&](QWidget *w) {
            auto *dialog = qobject_cast<TProxyModiftForm *>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->Pass->setText("new-pw");
            dialog->Button2->click();
        });
        form.EditProxy();
        boxes.Clear();
        form.Button2->click();
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].contains("p2.host") && damaged.NamesTheDamage(boxes.Texts()[0]))
            << qPrintable(boxes.Texts()[0]);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(readAll(m_ini), saved);
        // Cancel drops the password that could not be saved, so the file keeps the row as the
        // earlier OK wrote it.
        form.Button1->click();
    }
    TSettingsStore owner(m_ini);
    owner.LoadAll();
    EXPECT_EQ(owner.Value(SettingId::XMLAPIEnginesD_yandex_key), "the-key");
    ASSERT_EQ(owner.ProxyList().size(), 1);
    // The edited host and the old password together show that the row was really changed while its
    // secret went through the damaged period unharmed.
    EXPECT_EQ(owner.ProxyList()[0], (TProxyRow{"p2.host", "3128", "u", "the-pw", 0}));
    qunsetenv("XDG_CONFIG_HOME");
}

// The pages' titles and the tree's entries are Russian: English words only as names ("SiteMap", "XML
// API"), never for a Russian word ("Script редактор").
TEST(OptFormTexts, PageTitlesUseEnglishOnlyForNames)
{
    // The expression below matches single runs of Latin letters, so "XML API" is met as two words
    // and each needs its own entry here.
    const QStringList names = {"SiteMap", "XML", "API"};
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]+"));
    for (const TProgramStringTable *table : {&qx::str::opt_pages, &qx::str::opt_tree})
        for (int i = 0; i < table->Count(); ++i)
            for (auto it = latin.globalMatch((*table)[i]); it.hasNext();) {
                const QString word = it.next().captured();
                EXPECT_TRUE(names.contains(word)) << word.toStdString() << " in " << (*table)[i].toStdString();
            }
}
