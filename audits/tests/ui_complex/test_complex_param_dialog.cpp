// The parameter dialog through its widgets: the enabling rules, new and changed items in the set's
// file, the cache identifier and its user option (never for an empty text; released when the item no
// longer uses it), refused names, the font alone without a rebuild, and the script editor.
#include "ComplexWindowFixture.h"
#include "audits/complex/ComplexStrings.h"
#include "audits/complex/ComplexWindowLogic.h"
#include "audits/ui/complex/AddNewParamInComplexAnalizForm.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "web/cache/CashClass.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>

namespace {

// Computes the expected identifier with the system's md5sum, independently of the code under test.
// The text travels as $0, so the shell does not interpret it, and printf %s adds no newline that
// would change the digest. The first field is the digest; it is raised to upper case to match the
// program. Needs sh and md5sum on the path.
QString md5sum(const QString &text)
{
    QProcess p;
    p.start("sh", {"-c", "printf %s \"$0\" | md5sum", text});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).section(' ', 0, 0).toUpper();
}

} // namespace

// Every test starts from an open window with two items in two sections, one numeric and one not.
class ComplexParamDialog : public ComplexWindowFixture {
protected:
    void SetUp() override
    {
        ComplexWindowFixture::SetUp();
        writeItems({{"Яндекс ТиЦ", "Figures", true, 2}, {"IP сайта", "Info", false, 2}});
        open();
    }
    // Without a name the dialog creates an item; with one it edits the window's own item object.
    // The dialog is given the window, so it must be gone before TearDown; a local variable in the
    // test ensures that.
    std::unique_ptr<TAddNewParamInComplexAnalizForm> dialog(const char *item = nullptr)
    {
        TComplexCheckItem *edited = item ? m_window->Items().GetComplexItem(QString::fromUtf8(item), -1) : nullptr;
        return std::make_unique<TAddNewParamInComplexAnalizForm>(m_window.get(), edited);
    }
    // The operation is an index in the list, and for the catalogue items used here it is also the
    // id that gets saved. A section may be a new name, such as "Scripts", that the tree does not
    // have yet.
    static void fill(TAddNewParamInComplexAnalizForm &d, const char *name, const char *section, int operation)
    {
        d.Edit1->setText(QString::fromUtf8(name));
        d.ComboBox1->setCurrentText(QString::fromUtf8(section));
        d.ComboBox2->setCurrentIndex(operation);
    }
    // Null when the cache has no option for the identifier; the tests use this to see whether it
    // was released.
    TCashOptItem *option(const QString &identifier) { return m_cache->GetOptItemByIdentify(identifier); }
};

TEST_F(ComplexParamDialog, NewCatalogueItemWithoutScriptOrCache)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), qx::str::fc_dlg_new.Text());
    EXPECT_TRUE(d->RadioButton1->isChecked());
    EXPECT_EQ(d->ComboBox2->currentIndex(), 1) << "script preselected";
    EXPECT_EQ(d->Label8->text(), md5sum(""));
    EXPECT_EQ(d->ComboBox1->count(), 2) << "the tree's sections";
    EXPECT_FALSE(d->OKButton->isEnabled());
    EXPECT_EQ(d->Label5->text(), qx::str::fc_dlg_script_unset.Text());

    // A catalogue operation needs neither script nor cache, so both controls go off and OK works
    // without them.
    fill(*d, "Индекс", "Figures", 9);
    EXPECT_FALSE(d->Button1->isEnabled());
    EXPECT_FALSE(d->CheckBox1->isEnabled());
    EXPECT_TRUE(d->OKButton->isEnabled());
    // Changing the kind refills the list and puts the choice back to 1, so operation 9 has to be
    // selected again after returning to the first kind.
    d->RadioButton2->setChecked(true);
    EXPECT_EQ(d->ComboBox2->currentIndex(), 1) << "the kind reloads the list";
    d->RadioButton1->setChecked(true);
    d->ComboBox2->setCurrentIndex(9);
    d->OKButton->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(itemsValue("Индекс", "Action"), "9");
    EXPECT_EQ(itemsValue("Индекс", "Checked"), "1");
    EXPECT_EQ(itemsValue("Индекс", "Cash"), "");
    // The new item appears at the end of its section in the open window, without loading the set
    // again.
    EXPECT_EQ(paramTexts(), (QStringList{"[Figures]", "Яндекс ТиЦ", "Индекс", "[Info]", "IP сайта"}));
    EXPECT_TRUE(TMemIniFile(m_tmp.path() + "/PosWND.ini").SectionExists("AddComplexParamWND")) << "placement kept";

    // A taken name: the message, the dialog stays.
    auto again = dialog();
    fill(*again, "IP сайта", "Info", 3);
    again->OKButton->click();
    // value(0) gives an empty string when no message arrived, so the check fails cleanly where
    // at(0) would stop the program.
    EXPECT_EQ(m_messages.value(0), qx::str::fc_dlg_name_exists.Text().replace("%s", "IP сайта"));
    EXPECT_NE(again->result(), QDialog::Accepted);
}

TEST_F(ComplexParamDialog, CachedScriptItemAndItsOption)
{
    auto d = dialog();
    fill(*d, "Мой скрипт", "Scripts", 1);
    EXPECT_FALSE(d->OKButton->isEnabled()) << "no script yet";
    // Hands the script over directly, without the editor; that alone is enough to enable OK.
    d->SetScriptBuffer("begin end.");
    EXPECT_EQ(d->Label5->text(), qx::str::fc_dlg_script_set.Text());
    EXPECT_EQ(d->Button1->text(), qx::str::fc_dlg_change_script.Text());
    EXPECT_TRUE(d->OKButton->isEnabled());
    d->CheckBox1->setChecked(true);
    EXPECT_TRUE(d->Edit2->isEnabled());
    EXPECT_FALSE(d->OKButton->isEnabled()) << "an empty cache text would share one option";
    d->Edit2->setText("my-cache");
    EXPECT_EQ(d->Label8->text(), md5sum("my-cache"));
    // Zero, a negative number and a non-number each block OK, although name, script and cache text
    // are all valid by now.
    for (const char *days : {"0", "-1", "ab"}) {
        d->Edit3->setText(days);
        EXPECT_FALSE(d->OKButton->isEnabled()) << days;
    }
    d->Edit3->setText("5");
    d->OKButton->click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    const QString id = md5sum("my-cache");
    // The file keeps the identifier, not the text typed into the dialog.
    EXPECT_EQ(itemsValue("Мой скрипт", "Cash"), id);
    EXPECT_EQ(itemsValue("Мой скрипт", "CashDays"), "5");
    EXPECT_NE(option(id), nullptr);
    TComplexCheckItem *item = m_window->Items().GetComplexItem("Мой скрипт", -1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->FScript, "begin end.");

    // Open it again: the dialog shows the item; switch to a catalogue operation.
    auto edit = dialog("Мой скрипт");
    EXPECT_EQ(edit->windowTitle(), qx::str::fc_dlg_edit.Text());
    EXPECT_TRUE(edit->CheckBox1->isChecked());
    EXPECT_EQ(edit->Label8->text(), id);
    EXPECT_EQ(edit->Edit3->text(), "5");
    // Leaving the script operation must clear three things together: the saved identifier, the
    // script in the item and the option in the cache. The item pointer fetched earlier stays
    // usable because editing changes that same object.
    edit->ComboBox2->setCurrentIndex(3);
    edit->OKButton->click();
    ASSERT_EQ(edit->result(), QDialog::Accepted);
    EXPECT_EQ(itemsValue("Мой скрипт", "Cash"), "");
    EXPECT_TRUE(item->FScript.isEmpty());
    EXPECT_EQ(option(id), nullptr) << "the old option would answer for a later item of that text";
}

TEST_F(ComplexParamDialog, DeletingACachedItemKeepsASharedOption)
{
    // The same cache text gives both items the same identifier and therefore a single option,
    // which may go only with its last user.
    const QString id = qx::ComplexCacheIdentifier("shared");
    for (const char *name : {"One", "Two"}) {
        auto d = dialog();
        fill(*d, name, "Scripts", 1);
        d->SetScriptBuffer("begin end.");
        d->CheckBox1->setChecked(true);
        d->Edit2->setText("shared");
        d->OKButton->click();
        ASSERT_EQ(d->result(), QDialog::Accepted);
    }
    ASSERT_NE(option(id), nullptr);
    m_window->uList->setCurrentIndex(paramIndex("One"));
    // Menu states depend on the focused row, so they are refreshed after moving the focus and
    // before the delete command fires.
    m_window->UpdateMenus();
    m_window->findChild<QAction *>("N13")->trigger();
    EXPECT_EQ(itemsValue("One", "Name"), "<none>");
    EXPECT_NE(option(id), nullptr) << "Two still uses it";
    m_window->uList->setCurrentIndex(paramIndex("Two"));
    m_window->UpdateMenus();
    m_window->findChild<QAction *>("N13")->trigger();
    EXPECT_EQ(option(id), nullptr);
}

TEST_F(ComplexParamDialog, RenameAndFontWithoutRebuild)
{
    auto d = dialog("IP сайта");
    // The item was saved as not numeric with id 2, which shows as the second radio button and list
    // index 2.
    EXPECT_TRUE(d->RadioButton2->isChecked());
    EXPECT_EQ(d->ComboBox2->currentIndex(), 2);
    d->Edit1->setText("Яндекс ТиЦ");
    // A refused name leaves the dialog usable: the same object is corrected and confirmed below.
    d->OKButton->click();
    EXPECT_NE(d->result(), QDialog::Accepted) << "another item's name";
    d->Edit1->setText("IP адрес");
    qx::MassCheckFont font;
    font.name = "Serif";
    font.size = 11;
    font.style = 1;
    d->SetNameFont(font);
    const QModelIndex before = paramIndex("IP сайта");
    // A persistent index follows its row through changes but turns invalid when the row is removed
    // or the model is reset. Staying valid therefore proves that the row was updated in place.
    QPersistentModelIndex kept(before);
    d->OKButton->click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(kept.isValid()) << "the section did not change: no rebuild";
    EXPECT_EQ(kept.data().toString(), "IP адрес");
    EXPECT_TRUE(kept.data(Qt::FontRole).value<QFont>().bold());
    // Of the two action fields only the one for the item's kind is filled; the numeric one stays
    // 0.
    EXPECT_EQ(itemsValue("IP адрес", "Action"), "0");
    EXPECT_EQ(itemsValue("IP адрес", "StringAction"), "2");
}

TEST_F(ComplexParamDialog, ScriptFromTheEditorOnlyWhenCompiled)
{
    // Opening a file for writing does not create missing folders, so the folder comes first. The
    // template is the text the editor starts with, and the buffer check below looks for it.
    QDir().mkpath(m_tmp.path() + "/projects/full_c_analiz");
    QFile tpl(m_tmp.path() + "/" + QString::fromLatin1(qx::kTemplateSiteParamScript));
    ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
    tpl.write("begin\r\n  Writeln('t');\r\nend.\r\n");
    tpl.close();
    auto d = dialog();
    bool compile = true;
    bool acted = false;
    // The click on Button1 returns only after the editor closes, so the editor has to be operated
    // from a timer that fires meanwhile.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        qx::TScriptRedactorForm *f = qx::TScriptRedactorForm::CurrentScriptRedactorForm();
        // Acts once per opening: later ticks are ignored until the test resets the flag, as are
        // ticks before the editor is visible.
        if (acted || !f || !f->isVisible())
            return;
        acted = true;
        // Answers the editor's questions with Ok, since a real message box would wait for a user.
        f->Askers().Ask = [](QWidget *, const QString &, QMessageBox::StandardButtons, QMessageBox::Icon) {
            return QMessageBox::Ok;
        };
        if (compile)
            f->Action(QStringLiteral("CompileAction"))->trigger();
        f->close();
    });
    poll.start(5);
    d->Button1->click();
    EXPECT_TRUE(acted);
    EXPECT_TRUE(d->ScriptBuffer().contains("Writeln('t')")) << d->ScriptBuffer().toStdString();
    const QString compiled = d->ScriptBuffer();
    // Second round with the same dialog: the editor is closed without compiling, and the earlier
    // script must survive.
    acted = false;
    compile = false;
    d->Button1->click();
    EXPECT_TRUE(acted);
    EXPECT_EQ(d->ScriptBuffer(), compiled) << "closed without a compiled script: the buffer stays";
}
