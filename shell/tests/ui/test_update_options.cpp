// The update-options dialog: offered columns by owner kind, the buttons, the settings written on close.
#include "foundation/ini/IniFile.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/UpdateMonitorParamsOptionsForm.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Form = TUpdateMonitorParamsOptionsForm;

// Gives each test three columns to offer and an ini file in a folder of its own, so settings
// written by one test cannot reach another.
class UpdateOptions : public ::testing::Test {
protected:
    QString ini() const { return dir.filePath(QStringLiteral("dataparam.ini")); }
    // Just their addresses matter. They serve as opaque column handles that ChosenColumns() hands
    // back.
    int a = 0, b = 0, c = 0;
    // The third value decides which owners get a column: Site with 0 goes to the site kinds,
    // Position with 2 to the position monitor, PR with 1 to both. The last value says whether the
    // column is visible.
    QList<Form::TOfferedColumn> columns{{"Site", &a, 0, true}, {"PR", &b, 1, false}, {"Position", &c, 2, true}};
    QTemporaryDir dir;
};

// Returns the captions in row order, so a comparison also checks the sequence.
QStringList listTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TEST_F(UpdateOptions, OfferedColumnsFollowTheOwner)
{
    // One row per owner kind. The site map is offered no columns at all, and the mass check is the
    // one kind whose section box is off.
    const struct {
        int type;
        QStringList offered;
        bool sectionBox;
        QString sitesBox;
    } cases[] = {
        {qx::kServiceParamsMonitor, {"Site", "PR"}, true, "Только выделенные сайты"},
        {qx::kServicePositionMonitor, {"PR", "Position"}, true, "Только выделенные запросы"},
        {qx::kServiceMassCheck, {"Site", "PR"}, false, "Только выделенные сайты"},
        {qx::kServiceSiteMap, {}, true, "Только выделенные сайты"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.type);
        Form form(nullptr, k.type, columns, ini());
        EXPECT_EQ(listTexts(form.ListBox1), k.offered);
        EXPECT_EQ(form.CheckBox1->isEnabled(), k.sectionBox);
        EXPECT_EQ(form.CheckBox2->text(), k.sitesBox);
        EXPECT_EQ(form.Button2->isEnabled(), !k.offered.isEmpty()); // the visible columns come selected
    }
}

TEST_F(UpdateOptions, OkNeedsASelectionAndHandsOverTheColumns)
{
    Form form(nullptr, qx::kServiceParamsMonitor, columns, ini());
    // Clearing the selection turns off OK and the clearing label itself, while Label1, which
    // selects, comes on.
    form.Label2Click();
    EXPECT_FALSE(form.Button2->isEnabled());
    EXPECT_FALSE(form.Label2->isEnabled());
    EXPECT_TRUE(form.Label1->isEnabled());
    // Called directly, past the greyed button: with nothing selected the method must leave the tag
    // and the result alone.
    form.Button2Click();
    EXPECT_EQ(form.Tag(), 0);
    EXPECT_EQ(form.result(), 0);

    // Selects all offered columns, so PR is handed over as well although it is not a visible one.
    // The handles come in offered order.
    form.Label1Click();
    form.Button2Click();
    EXPECT_EQ(form.Tag(), 1);
    EXPECT_EQ(form.ChosenColumns(), (QList<void *>{&a, &b}));
}

TEST_F(UpdateOptions, CancelStillWritesBothBoxes)
{
    {
        Form form(nullptr, qx::kServicePositionMonitor, columns, ini());
        // There is no ini file yet, so both boxes show their default, which is on.
        EXPECT_TRUE(form.CheckBox1->isChecked());
        EXPECT_TRUE(form.CheckBox2->isChecked());
        // Only one box is changed, so the file must end up with two different values, 0 and 1.
        form.CheckBox1->setChecked(false);
        form.Button1->click();
        EXPECT_EQ(form.Tag(), 0);
    }
    TMemIniFile file(ini());
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(file.ReadInteger("SelectExParamsMonitorPr", "OnlySelSection", -1), 0);
    EXPECT_EQ(file.ReadInteger("SelectExParamsMonitorPr", "OnlySelURLS", -1), 1);
    EXPECT_EQ(file.ReadInteger("SelectExParamsMonitorPr", "HWndPosT", -1), 0);
    // A new dialog over the same file shows that the value is read back as well as written.
    Form again(nullptr, qx::kServicePositionMonitor, columns, ini());
    EXPECT_FALSE(again.CheckBox1->isChecked());
}

TEST_F(UpdateOptions, CaptionsFollowTheInterfaceLanguage)
{
    using qx::test::Ru;
    // Both languages are crossed with two owner kinds, because the caption of CheckBox2 depends on
    // both.
    const struct {
        bool english;
        int type;
        QString title, sitesBox;
    } cases[] = {
        {true, qx::kServiceParamsMonitor, "Update options", "Only the selected sites"},
        {true, qx::kServicePositionMonitor, "Update options", "Only the selected queries"},
        {false, qx::kServiceParamsMonitor, Ru("Параметры обновления"), Ru("Только выделенные сайты")},
        {false, qx::kServicePositionMonitor, Ru("Параметры обновления"), Ru("Только выделенные запросы")},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.type);
        // Must come before the form, so that the form is built under this language.
        const qx::test::Language language(k.english ? TLacaleAppObject::English : TLacaleAppObject::Russian);
        Form form(nullptr, k.type, columns, ini());
        EXPECT_EQ(form.windowTitle(), k.title);
        EXPECT_EQ(form.CheckBox2->text(), k.sitesBox);
        EXPECT_FALSE(listTexts(form.ListBox1).isEmpty());
        // PR is offered to both kinds in the table, so this check fits all its rows.
        EXPECT_TRUE(listTexts(form.ListBox1).contains(QStringLiteral("PR"))); // the owner's captions stay
        if (k.english) {
            EXPECT_EQ(qx::test::RussianOf(qx::test::WidgetCaptions(&form)), QStringList());
            EXPECT_EQ(form.Label2->text(), QStringLiteral("Clear all"));
        } else {
            EXPECT_EQ(form.Label2->text(), Ru("Отменить все"));
        }
    }
}

} // namespace
