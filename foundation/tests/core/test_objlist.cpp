/*
 * Checks the pointer list, the string lists and the owning object list: how they grow, what they
 * do with bad indexes and nulls, and who deletes what. The pointer list tests store small integers
 * cast to pointers, which they compare but never dereference. Growth depends on the exact number
 * of changes made so far, so an extra Add in those tests shifts the capacities expected after it.
 * The object list tests use real objects that count their own destruction, which makes ownership
 * visible.
 */
#include "foundation/core/ObjList.h"
#include "foundation/core/StringLists.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

std::vector<intptr_t> contents(const TObjList &list)
{
    std::vector<intptr_t> out;
    for (uint32_t i = 0; i < list.Count(); ++i)
        out.push_back(reinterpret_cast<intptr_t>(list.GetItem(i)));
    return out;
}

// P(0) is a null pointer, which the sorting test uses to put empty entries into a list.
void *P(intptr_t v) { return reinterpret_cast<void *>(v); }

} // namespace

TEST(ObjList, GrowsInStepsOf32AndCompactsAfter128Changes)
{
    TObjList list;
    EXPECT_EQ(list.Capacity(), 16u);
    for (int i = 1; i <= 16; ++i)
        list.Add(P(i));
    EXPECT_EQ(list.Capacity(), 16u);
    list.Add(P(17));
    // A full list grows by 32: 16 becomes 48 with the 17th item and 80 with the 49th.
    EXPECT_EQ(list.Capacity(), 48u);
    for (int i = 18; i <= 49; ++i)
        list.Add(P(i));
    EXPECT_EQ(list.Capacity(), 80u);
    for (int i = 50; i <= 128; ++i)
        list.Add(P(i));
    EXPECT_EQ(list.ChangeCounter(), 128u);
    // The change after the 128th compacts the list and sets the counter back to 0. By plain growth
    // the capacity would be 144 by now; compaction brings it to a multiple of 32, which for 129
    // items is 160.
    list.Add(P(129));
    EXPECT_EQ(list.Count(), 129u);
    EXPECT_EQ(list.Capacity(), 160u);
    EXPECT_EQ(list.ChangeCounter(), 0u);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 64u);
}

TEST(ObjList, CompactionCanLeaveNoFreeSlot)
{
    TObjList list;
    for (int i = 0; i < 96; ++i)
        list.Add(P(i + 1));
    // 96 items had grown the list to 112 slots. Recreate cuts that to exactly 96, so the next Add
    // has to grow the list again before it can store anything.
    list.Recreate();
    EXPECT_EQ(list.Capacity(), 96u);
    list.Add(P(97));
    EXPECT_EQ(list.Capacity(), 128u);
}

TEST(ObjList, BadIndexesAreIgnored)
{
    TObjList list;
    EXPECT_EQ(list.GetItem(0), nullptr);
    list.Add(P(1));
    list.Add(P(2));
    EXPECT_EQ(list.GetItem(2), nullptr);
    // This is the largest 32-bit index; a bounds check that adds 1 to it would wrap to 0 and let
    // it through.
    EXPECT_EQ(list.GetItem(uint32_t(-1)), nullptr);
    list.SetItem(2, P(9));
    list.Delete(2);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{1, 2}));
    list.Add(P(3));
    list.Delete(0);
    EXPECT_EQ(contents(list), (std::vector<intptr_t>{2, 3}));
    // Three adds and one delete count; the SetItem and Delete calls with a bad index do not.
    EXPECT_EQ(list.ChangeCounter(), 4u);
}

TEST(ObjList, MoveItem)
{
    struct Case {
        int from, to;
        std::vector<intptr_t> expected;
    };
    // A target of -1 or past the end means the last place, while a source out of range changes
    // nothing. The target is the item's index after the move: from 0 to 1 turns 1, 2, 3 into 2, 1,
    // 3.
    const Case cases[] = {
        {0, -1, {2, 3, 1}}, {2, 0, {3, 1, 2}}, {0, 5, {2, 3, 1}},
        {3, 0, {1, 2, 3}},  {-1, 0, {1, 2, 3}}, {1, 1, {1, 2, 3}}, {0, 1, {2, 1, 3}},
    };
    for (const Case &c : cases) {
        m_TObjList list;
        for (int i = 1; i <= 3; ++i)
            list.Add(P(i));
        list.MoveItem(c.from, c.to);
        EXPECT_EQ(contents(list), c.expected) << "from " << c.from << " to " << c.to;
    }
}

TEST(ObjList, ShortDataStopsAtNullEntries)
{
    // The callback gets the later entry first and returns true when it belongs before the earlier
    // one, which gives ascending order.
    auto less = [](void *later, void *earlier) {
        return reinterpret_cast<intptr_t>(later) < reinterpret_cast<intptr_t>(earlier);
    };
    TObjList a;
    for (intptr_t v : {3, 1, 2})
        a.Add(P(v));
    a.ShortData(less);
    EXPECT_EQ(contents(a), (std::vector<intptr_t>{1, 2, 3}));

    // Nulls are not compared: by value 0 is less than 1, so sorting them too would bring them to
    // the front.
    TObjList b;
    for (intptr_t v : {3, 1, 0, 0})
        b.Add(P(v));
    b.ShortData(less);
    EXPECT_EQ(contents(b), (std::vector<intptr_t>{1, 3, 0, 0}));

    TObjList c;
    c.Add(P(2));
    c.Add(P(1));
    c.ShortData(nullptr);
    EXPECT_EQ(contents(c), (std::vector<intptr_t>{2, 1}));
}

TEST(ObjStringList, FindStringLowerCasesOnlyTheNeedle)
{
    TObjStringList list;
    list.Add("abc");
    EXPECT_TRUE(list.FindString("ABC"));
    EXPECT_FALSE(list.FindStringOriginal("ABC"));

    TObjStringList upper;
    upper.Add("ABC");
    // Only the text searched for is lowered, so a stored "ABC" is compared with "abc" and missed.
    // Entries must be stored in lower case for FindString to find them.
    EXPECT_FALSE(upper.FindString("ABC"));
    EXPECT_TRUE(upper.FindStringOriginal("ABC"));

    TObjStringList cyr;
    cyr.Add(QString::fromUtf8("привет"));
    EXPECT_TRUE(cyr.FindString(QString::fromUtf8("ПРИВЕТ")));
}

TEST(ObjStringList, ItemsAndBadIndexes)
{
    TObjStringList list;
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.GetItem(1), "b");
    EXPECT_EQ(list.GetItem(2), "");
    EXPECT_EQ(list.GetItem(-1), "");
    list.SetItem(5, "x");
    list.SetItem(0, "z");
    list.Delete(7);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0), "z");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ObjStringListX, ConcurrentAddsAreAllKept)
{
    TObjStringListX list;
    // The threads wait on this flag so that they start together and their calls really overlap.
    std::atomic<bool> go{false};
    auto adder = [&](int base) {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 1000; ++i)
            list.Add(QString::number(base + i));
    };
    std::thread t1(adder, 0), t2(adder, 100000);
    // A reader taking snapshots while the list grows never sees a half-grown list.
    std::thread reader([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 200; ++i) {
            const QStringList snap = list.Snapshot();
            // The adders never add an empty string, so one in a snapshot would mean it was taken
            // halfway through a change.
            for (const QString &s : snap)
                ASSERT_FALSE(s.isEmpty());
        }
    });
    go = true;
    // All three threads hold references to locals of this test, so they must be joined before it
    // returns; the count is final only after both adders are done.
    t1.join();
    t2.join();
    reader.join();
    EXPECT_EQ(list.Count(), 2000);
}

namespace {
// Adds one to the caller's counter when destroyed. The counter must outlive the object, so the
// tests declare it before the list that owns such objects.
struct Counted : TObject {
    QX_OBJECT(Counted, TObject)
public:
    explicit Counted(int *deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }
    int *m_deaths;
};
struct Derived : Counted {
    QX_OBJECT(Derived, Counted)
public:
    using Counted::Counted;
};
} // namespace

TEST(ObjectsList, OwnsItsObjectsAndRefusesNull)
{
    int deaths = 0;
    {
        TObjectsList list;
        list.Add(nullptr);
        EXPECT_EQ(list.Count(), 0);
        auto *a = new Counted(&deaths);
        list.Add(a);
        list.Add(new Counted(&deaths));
        // A null is refused here as well, so the slot keeps its object and nothing is deleted.
        list.SetItem(0, nullptr);
        EXPECT_EQ(list.GetItem(0), a);
        auto *b = new Counted(&deaths);
        list.SetItem(0, b); // `a` is the caller's again
        EXPECT_EQ(deaths, 0);
        delete a;
        EXPECT_EQ(deaths, 1);
        // Unlike SetItem, Delete destroys the object it takes out. The third death, that of b,
        // comes from the list's destructor at the end of the block.
        list.Delete(1);
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(list.GetItem(5), nullptr);
    }
    EXPECT_EQ(deaths, 3);
}

TEST(ObjectsList, FindObjectTestsClassMembership)
{
    int deaths = 0;
    TObjectsList list;
    list.Add(new Counted(&deaths));
    // This object is never added, and being on the stack it must not be, since the list would
    // delete it. It is found because its class inherits from that of a listed object; the reverse,
    // a Counted looked up among Derived objects, fails.
    Derived derived(&deaths);
    EXPECT_TRUE(list.FindObject(&derived));
    EXPECT_FALSE(list.FindObject(nullptr));

    TObjectsList onlyDerived;
    onlyDerived.Add(new Derived(&deaths));
    Counted base(&deaths);
    EXPECT_FALSE(onlyDerived.FindObject(&base));
    TObject plain;
    EXPECT_FALSE(onlyDerived.FindObject(&plain));
}
