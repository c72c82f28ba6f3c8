// The window as a tab of the real main window: opened by its menu command, its three menu groups
// ("&Правка", "&Список URL", "&Показатели") enabled by the window's state and reaching its commands.
#include "MassCheckWindowFixture.h"
#include "audits/ui/masscheck/MassCheckDialogs.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>


// Drives the mass-check window through the main form's menu actions, not through its own slots.
// SetUp registers the window and builds a form without a tray; the test then triggers N152 to
// create the tab, opens a menu group before reading its items, and checks the effect in the
// window's model. One window lives through the whole test, so each stage relies on the rows and
// columns left by the one before.
class MassCheckWindowInMainWindow : public MassCheckWindowFixture {
protected:
    void SetUp() override
    {
        MassCheckWindowFixture::SetUp();
        // Set before the form is built, so that a lookup of this variable during construction
        // already finds the test's temporary directory.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qx::RegisterMassCheckWindow();
        m_form = std::make_unique<TQuorvexAppForm>(std::make_unique<qx::TNoAppTray>());
        // Swallows any address the form wants to open and reports success, so no browser starts.
        m_form->Hooks().openAddress = [](const QString &) { return true; };
    }
    void TearDown() override
    {
        // The form and its tabs go first, while the service is still registered and the base
        // fixture still stands.
        m_form.reset();
        qx::RegisterServiceFactory(qx::kServiceMassCheck, {});
        MassCheckWindowFixture::TearDown();
    }
    // Names here belong to the main form and differ from the window's own actions: URL7 here adds
    // URLs, while the window's URL7 starts a run.
    QAction *item(const char *name) const { return m_form->ServiceMenus->Item(QLatin1String(name)); }
    QMenu *group(const char *name) const { return m_form->findChild<QMenu *>(QLatin1String(name)); }
    QTemporaryDir m_runtime;
    std::unique_ptr<TQuorvexAppForm> m_form;
};

TEST_F(MassCheckWindowInMainWindow, TheThreeGroupsReachTheWindow)
{
    writeColumns({{"URL", 2, 0, 0}, {"Тиц", 0, 2, 1}, {"Скрытая", 1, 2, 2, false}});
    m_form->findChild<QAction *>("N152")->trigger();
    auto *window = m_form->findChild<TMassCheckParamsForm *>();
    ASSERT_NE(window, nullptr);
    // Loading runs in the background, and the item states below depend on it having finished.
    ASSERT_TRUE(qx::test::WaitFor([&] { return window->LoadState() == TServiceWindow::Loaded; }));
    EXPECT_EQ(m_form->GetActiveFormType(), qx::kServiceMassCheck);
    for (const char *g : {"N153", "URL6", "N163"})
        EXPECT_TRUE(group(g)->menuAction()->isVisible()) << g;

    // An empty list: adding works, the rest waits for rows.
    m_form->ServiceMenus->OpenGroup("URL6");
    EXPECT_TRUE(item("URL7")->isEnabled());
    EXPECT_TRUE(item("URL8")->isEnabled());
    EXPECT_FALSE(item("N160")->isEnabled());
    EXPECT_FALSE(item("URL9")->isEnabled());
    EXPECT_TRUE(item("URL12")->isEnabled());
    m_onDialog = [](QDialog *d) {
        auto *pages = qobject_cast<TAddPagesListForm *>(d);
        if (!pages)
            return int(QDialog::Rejected);
        pages->Memo1->setPlainText("http://s1.ru/\nhttp://s2.ru/");
        pages->Button1->click();
        return pages->result();
    };
    item("URL7")->trigger();
    ASSERT_EQ(window->Model()->rowCount(), 2);

    m_form->ServiceMenus->OpenGroup("N153");
    EXPECT_TRUE(item("URL3")->isEnabled()) << "select all";
    EXPECT_FALSE(item("URL2")->isEnabled()) << "no row focused";
    EXPECT_TRUE(item("URL5")->isEnabled());
    QMenu *columns = group("N154");
    ASSERT_NE(columns, nullptr);
    EXPECT_TRUE(item("N154")->isEnabled());
    // The hidden column is listed too: 3 + 1 + 1 = 5.
    EXPECT_EQ(columns->actions().size(), 5) << "three columns, a separator, the sort reset";
    item("URL3")->trigger();
    EXPECT_EQ(window->SelectedRows().size(), 2);
    item("N157")->trigger();
    EXPECT_TRUE(window->SelectedRows().isEmpty());

    // A run of the whole list from the main menu.
    m_form->ServiceMenus->OpenGroup("URL6");
    ASSERT_TRUE(item("N160")->isEnabled());
    item("N160")->trigger();
    QString text;
    TMassCheckParamsColumn *tic = window->Model()->Column(1);
    // Values are looked up by the column's identifier, not by its title or index. They are read
    // right after the trigger, so the run must be over when trigger() returns.
    ASSERT_TRUE(window->Model()->Row(1)->GetData(tic->Identifier(), tic->FType, text));
    EXPECT_EQ(text, "102");

    // "&Показатели": new, edit and delete lists with the hidden column after a separator.
    m_form->ServiceMenus->OpenGroup("N163");
    QMenu *edit = group("N167");
    ASSERT_NE(edit, nullptr);
    QStringList titles;
    for (QAction *a : edit->actions())
        titles << (a->isSeparator() ? "|" : a->text());
    EXPECT_EQ(titles, QStringList({"URL", "Тиц", "|", "Скрытая"}));
    m_onDialog = [](QDialog *d) {
        auto *dialog = qobject_cast<TAddNewMassCheckParamForm *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->Edit1->setText("PR");
        dialog->ComboBox2->setCurrentIndex(8);
        dialog->Button1->click();
        return dialog->result();
    };
    item("N164")->trigger();
    EXPECT_EQ(window->Model()->columnCount(), 4);
    m_form->ServiceMenus->OpenGroup("N163");
    QMenu *remove = group("N166");
    m_answer = true;
    // The entries follow the column order, so index 1 is the second column; m_answer has already
    // agreed to the deletion.
    remove->actions().value(1)->trigger(); // "Тиц"
    EXPECT_EQ(window->Model()->columnCount(), 3);
    // The run's "102" was this row's only value, so nothing is left once its column goes.
    EXPECT_EQ(window->Model()->Row(1)->ValueCount(), 0);
    EXPECT_TRUE(item("URL13")->isChecked());
    item("URL13")->trigger();
    EXPECT_FALSE(m_form->MenuOptions().URL13);

    // Closing the tab writes the window file.
    delete window;
    EXPECT_EQ(qx::LiveWorkers(), 0);
    const TMemIniFile ini(m_mc + "ut_dt.ini");
    // The "0" comes from unticking URL13 above; the empty default would expose an entry that was
    // never written.
    EXPECT_EQ(ini.ReadString("G", "URLAutoSizeColumn", ""), "0");
}
