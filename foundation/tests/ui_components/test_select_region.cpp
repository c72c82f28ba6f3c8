// The region picker: the filter table, keys, the OK rule and the synonyms constructor.
#include "foundation/core/ValList.h"
#include "foundation/ui/components/SelectRegionForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Tests the picker at two levels: the bare filter function over a table of names, then the form
// driven through its edit box, keys and OK handler. The filter answers with indexes into the rows
// it was given, so names are looked up in that same vector. On the form, the filter text decides
// which rows are visible and which one is focused, and OK acts on the focused row, with Tag and
// the dialog result showing whether it was accepted.
std::vector<qx::TIElementReg> pickRows(const QStringList &names)
{
    std::vector<qx::TIElementReg> rows;
    for (const QString &n : names)
        rows.push_back({n, QStringLiteral("c_") + n, 0});
    return rows;
}

QStringList visibleNames(const std::vector<qx::TIElementReg> &rows, const qx::RegionFilterResult &r)
{
    QStringList out;
    for (int i : r.visible)
        out << rows[size_t(i)].Name;
    return out;
}

TEST(SelectRegionFilter, Table)
{
    // The order matters: "мо" matches four names and none is two letters long, so the first
    // visible one, "Москва", is chosen, while "МОС" picks "Мос" from second place by its length.
    // Case and outer spaces do not count.
    const auto rows = pickRows({"Москва", "Мос", "Мосальск", "Минск", "москворецкий", "Киев"});
    struct Case {
        const char *filter;
        QStringList visible;
        const char *chosen; // "" none
    } cases[] = {
        {"", {"Москва", "Мос", "Мосальск", "Минск", "москворецкий", "Киев"}, "Москва"},
        {"мо", {"Москва", "Мос", "Мосальск", "москворецкий"}, "Москва"},
        // a name exactly as long as the filter wins over the first visible one
        {"МОС", {"Москва", "Мос", "Мосальск", "москворецкий"}, "Мос"},
        {"  москв ", {"Москва", "москворецкий"}, "Москва"},
        {"минск", {"Минск"}, "Минск"},
        {"х", {}, ""},
    };
    for (const Case &c : cases) {
        const qx::RegionFilterResult r = qx::FilterRegionRows(rows, QString::fromUtf8(c.filter));
        EXPECT_EQ(visibleNames(rows, r), c.visible) << c.filter;
        // A negative index means no row is chosen; it is turned into an empty name before it could
        // be used as a subscript.
        EXPECT_EQ(r.chosen < 0 ? QString() : rows[size_t(r.chosen)].Name, QString::fromUtf8(c.chosen)) << c.filter;
    }
}

TEST(SelectRegionForm, TypingFiltersAndFocuses)
{
    // The last argument is the index of the row focused at the start: 3 is "Киев".
    TSelectRegionForm form(nullptr, pickRows({"Москва", "Мос", "Минск", "Киев"}), 3);
    ASSERT_TRUE(form.FocusedRow());
    EXPECT_EQ(form.FocusedRow()->Name, "Киев");
    EXPECT_TRUE(form.Button2()->isEnabled());
    form.Edit1()->setText(QStringLiteral("мос"));
    EXPECT_EQ(form.VisibleCount(), 2);
    // The focused "Киев" is filtered out, so focus moves to the name as long as the filter.
    EXPECT_EQ(form.FocusedRow()->Name, "Мос");
    // Down and Up walk the visible rows and are swallowed; other keys are not.
    QTest::keyClick(form.Edit1(), Qt::Key_Up);
    EXPECT_EQ(form.FocusedRow()->Name, "Москва");
    // Up on the first visible row stays there and does not wrap round to the last.
    QTest::keyClick(form.Edit1(), Qt::Key_Up);
    EXPECT_EQ(form.FocusedRow()->Name, "Москва");
    QTest::keyClick(form.Edit1(), Qt::Key_Down);
    EXPECT_EQ(form.FocusedRow()->Name, "Мос");
    EXPECT_FALSE(form.Edit1KeyDown(Qt::Key_Left));
    EXPECT_EQ(form.Edit1()->text(), "мос");
    // Nothing visible: nothing focused, OK disabled.
    form.Edit1()->setText(QStringLiteral("zz"));
    EXPECT_EQ(form.FocusedRow(), nullptr);
    EXPECT_FALSE(form.Button2()->isEnabled());
    // The handler is called directly, past the disabled button, and must itself do nothing without
    // a focused row.
    form.Button2Click();
    EXPECT_EQ(form.Tag, 0);
}

TEST(SelectRegionForm, OkFollowsTheAcceptCheck)
{
    TSelectRegionForm form(nullptr, pickRows({"Москва", "Минск"}), 1);
    int asked = 0;
    bool agree = false;
    // The check captures agree by reference, so the same form is refused on the first click and
    // accepted on the second.
    form.SetAcceptCheck([&](const qx::TIElementReg &row) {
        ++asked;
        EXPECT_EQ(row.Code, "c_Минск");
        return agree;
    });
    form.Button2Click();
    EXPECT_EQ(form.Tag, 0);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    agree = true;
    form.Button2Click();
    // One question for each click: a refusal is not remembered, and accepting does not ask twice.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form.Tag, 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(SelectRegionForm, SynonymsOfAValueList)
{
    TValList list;
    // The string given to AddVal becomes the row's Code and the data its Name; the form's third
    // argument is matched to the Name to set the focus.
    list.AddVal(QStringLiteral("0"))->SetData("дом");
    list.AddVal(QStringLiteral("1"))->SetData("здание");
    list.AddVal(QStringLiteral("2"))->SetData("жилище");
    TSelectRegionForm form(nullptr, &list, QStringLiteral("здание"));
    EXPECT_EQ(form.windowTitle(), "Синонимы для [здание]");
    EXPECT_TRUE(form.uList()->isColumnHidden(1));
    ASSERT_EQ(form.Rows().size(), 3u);
    EXPECT_EQ(form.Rows()[2].Code, "2");
    ASSERT_TRUE(form.FocusedRow());
    EXPECT_EQ(form.FocusedRow()->Name, "здание");

    // An object that is not a TValList gives an empty form, even though a word to focus is passed.
    TObject other;
    TSelectRegionForm empty(nullptr, &other, QStringLiteral("дом"));
    EXPECT_TRUE(empty.Rows().empty());
    EXPECT_EQ(empty.FocusedRow(), nullptr);
}

} // namespace
