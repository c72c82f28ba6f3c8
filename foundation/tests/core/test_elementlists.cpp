/*
 * Exercises how a TElementsListx owns, numbers and frees its items. Each test fills a list with
 * Item objects, which add to a shared counter when destroyed, so the counter shows how many were
 * freed. The Index values read back through the list show whether an operation renumbered what was
 * left. Items are created with plain new and freed by the list, never by the tests.
 */
#include "foundation/core/ElementLists.h"

#include <gtest/gtest.h>

namespace {
struct Item : TElementItemList {
    QX_OBJECT(Item, TElementItemList)
public:
    Item(TElementsListx *owner, int *deaths, int index = 0) : TElementItemList(owner), m_deaths(deaths)
    {
        // Set after the base constructor has run, so the item starts with the number the test
        // chose.
        Index = index;
    }
    ~Item() override { ++*m_deaths; }
    // Not owned. The counter must outlive the list, so tests declare it first: locals are
    // destroyed in reverse order.
    int *m_deaths;
};

std::vector<int> indexes(const TElementsListx &list)
{
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list.GetItem(i)->Index);
    return out;
}
} // namespace

TEST(ElementLists, CreationDoesNotAddAndAddDoesNotRenumber)
{
    int deaths = 0;
    TElementsListx list;
    auto *item = new Item(&list, &deaths, 7);
    EXPECT_EQ(item->GetOwner(), &list);
    EXPECT_EQ(item->ID, "");
    EXPECT_EQ(list.GetCount(), 0);
    list.AddItem(item);
    list.AddItem(new Item(&list, &deaths, 7));
    // An item made without an owner can be added too.
    list.AddItem(new Item(nullptr, &deaths, 7));
    EXPECT_EQ(indexes(list), (std::vector<int>{7, 7, 7}));
    list.UpdateIndex();
    EXPECT_EQ(indexes(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.GetItem(-1), nullptr);
    EXPECT_EQ(list.GetItem(3), nullptr);
}

TEST(ElementLists, DeleteRenumbersOnlyOnRequest)
{
    for (bool renumber : {false, true}) {
        int deaths = 0;
        TElementsListx list;
        for (int i = 0; i < 3; ++i)
            list.AddItem(new Item(&list, &deaths, i));
        list.DeleteItem(1, renumber);
        EXPECT_EQ(deaths, 1);
        // Without renumbering, the survivors keep 0 and 2, leaving a gap where 1 was.
        EXPECT_EQ(indexes(list), renumber ? (std::vector<int>{0, 1}) : (std::vector<int>{0, 2}));
    }
}

TEST(ElementLists, OutOfRangeDeleteStillRenumbersWhenAsked)
{
    int deaths = 0;
    TElementsListx list;
    list.AddItem(new Item(&list, &deaths, 5));
    // Position 3 is past the single item, so nothing is freed, yet its Index still goes from 5 to
    // 0.
    list.DeleteItem(3, true);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(indexes(list), (std::vector<int>{0}));
}

TEST(ElementLists, ClearFreesEveryItemOnce)
{
    int deaths = 0;
    {
        TElementsListx list;
        // Clearing an empty list must be harmless.
        list.Clear();
        for (int i = 0; i < 4; ++i)
            list.AddItem(new Item(nullptr, &deaths));
        list.Clear();
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(list.GetCount(), 0);
        // Left in the list on purpose: the fifth death can only come from the list's destructor.
        list.AddItem(new Item(nullptr, &deaths));
    }
    EXPECT_EQ(deaths, 5);
}

// Many items freed at once keep the others in order and renumber them, each freed once; runs of rows
// come out sorted and merged.
TEST(ElementLists, DeletingManyAtOnce)
{
    struct Case {
        // Positions may come unsorted, repeated or out of range: in {9, 0, 5, 5, -1, 10} only 0, 5
        // and 9 count, so three items die.
        QList<int32_t> gone;
        std::vector<int> left; // by the index each had before
        int deaths;
    } cases[] = {
        {{0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
        {{9, 0, 5, 5, -1, 10}, {1, 2, 3, 4, 6, 7, 8}, 3},
        {{}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 10},
    };
    for (const Case &c : cases) {
        int deaths = 0;
        TElementsListx list;
        for (int i = 0; i < 10; ++i) {
            auto *item = new Item(&list, &deaths, i);
            // The ID keeps the original position, since Index is rewritten by the deletion.
            item->ID = QString::number(i);
            list.AddItem(item);
        }
        list.DeleteItems(c.gone);
        EXPECT_EQ(deaths, c.deaths);
        std::vector<int> left, numbers;
        for (int i = 0; i < list.GetCount(); ++i) {
            left.push_back(list.GetItem(i)->ID.toInt());
            numbers.push_back(i);
        }
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(indexes(list), numbers);
    }
}
