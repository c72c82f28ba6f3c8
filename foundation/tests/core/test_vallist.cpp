/*
 * Checks TValList, an ordered list of TVal entries that are reached by key or by position and can
 * carry plain values, objects or further lists. Each test builds its own lists, changes them and
 * reads the result back, often through the three helpers below. Much of it concerns bookkeeping
 * and ownership: a value's stored Position has to follow its place, Owner names the list that
 * answers for it, and an object is destroyed once or left alone. Tracked counts destructor runs,
 * so a missed or repeated free shows as a wrong number.
 */
#include "foundation/core/StringLists.h"
#include "foundation/core/ValList.h"

#include <cfloat>
#include <gtest/gtest.h>

namespace {
QStringList keys(const TValList &list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetVal(i)->Key;
    return out;
}
QStringList texts(const TValList &list)
{
    QStringList out;
    for (int i = 0; i < list.GetCount(); ++i)
        out << list.GetVal(i)->AsString();
    return out;
}
// A value stores its own index, so every insertion, removal or reordering has to renumber the
// values behind it; a stale number shows up here.
void expectPositionsMatch(const TValList &list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetVal(i)->Position, i);
}

// Adds one to the test's counter when destroyed. The counter is borrowed by pointer and must
// outlive the object.
struct Tracked : TObject {
    explicit Tracked(int *deaths) : m_deaths(deaths) {}
    ~Tracked() override { ++*m_deaths; }
    int *m_deaths;
};
} // namespace

// An empty key is replaced by the current count as text, with no search for an existing value of
// that key. After "0" is deleted the count is 1 again, so the next value is a second "1", and
// lookup by key returns the earlier of the two.
TEST(ValList, EmptyKeyAppendsTheCountAsKey)
{
    TValList list;
    EXPECT_EQ(list.GetZVal("")->Key, "0");
    EXPECT_EQ(list.GetZVal("")->Key, "1");
    TVal *first1 = list.GetVal("1");
    list.GetVal("0")->Delete();
    TVal *second1 = list.GetZVal("");
    EXPECT_EQ(second1->Key, "1");
    EXPECT_NE(first1, second1);
    EXPECT_EQ(list.GetVal("1"), first1);
    expectPositionsMatch(list);
}

TEST(ValList, GetZValFindsOrCreatesAndDuplicatesAppend)
{
    TValList list;
    TVal *a = list.GetZVal("a");
    EXPECT_EQ(list.GetZVal("a"), a);
    EXPECT_EQ(list.GetCount(), 1);
    list.GetZVal("missing"); // reading creates
    EXPECT_EQ(list.GetCount(), 2);
    // Keys are case-sensitive, and GetVal, unlike GetZVal, creates nothing.
    EXPECT_EQ(list.GetVal("A"), nullptr);

    TValList dup;
    dup.Duplicates = true;
    EXPECT_NE(dup.GetZVal("a"), dup.GetZVal("a"));
    EXPECT_EQ(keys(dup), (QStringList{"a", "a"}));
}

// A null value removes the first entry of the key and adds none when the key is missing; a real
// value takes over the place of the old one.
TEST(ValList, SetZVal)
{
    TValList list;
    list.SetZVal("k", nullptr);
    EXPECT_EQ(list.GetCount(), 0);

    TValList two;
    two.Duplicates = true;
    two.GetZVal("k")->SetData(QStringLiteral("first"));
    two.GetZVal("k")->SetData(QStringLiteral("second"));
    // Turning the flag off does not merge what is already there: both "k" values remain until
    // SetZVal removes the first.
    two.Duplicates = false;
    two.SetZVal("k", nullptr);
    EXPECT_EQ(texts(two), QStringList{"second"});

    TValList repl;
    repl.GetZVal("a");
    repl.GetZVal("k")->SetData(int32_t(5));
    repl.GetZVal("b");
    // Made without an owner, the value is adopted by the list. It keeps its own key, so position 1
    // is afterwards found as "z" and no longer as "k".
    auto *v = new TVal(nullptr);
    v->Key = "z";
    v->SetData(QStringLiteral("new"));
    repl.SetZVal("k", v);
    EXPECT_EQ(repl.GetVal(1), v);
    EXPECT_EQ(v->Owner, &repl);
    EXPECT_EQ(repl.GetVal("k"), nullptr);
    EXPECT_EQ(repl.GetVal("z"), v);
    expectPositionsMatch(repl);
}

TEST(ValList, Conversions)
{
    TValList list;
    TVal *v = list.GetZVal("v");
    struct Case {
        std::function<void(TVal *)> set;
        bool asBool;
        int32_t asInt;
        QString asString;
    };
    // Integers from text allow leading but not trailing blanks, and one past the 32-bit maximum
    // gives 0. Floating values round halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, 0.5
    // gives 0 yet still counts as true. A 64-bit value keeps its low 32 bits, so 0x100000002
    // becomes 2. The text "0.0" is true, while the character '0' and the integer -5 are false.
    const Case cases[] = {
        {[](TVal *x) { x->SetData(int32_t(-5)); }, false, -5, "-5"},
        {[](TVal *x) { x->SetData(QStringLiteral("0.0")); }, true, 0, "0.0"},
        {[](TVal *x) { x->SetData(QChar('0')); }, false, 0, "0"},
        {[](TVal *x) { x->SetData(QStringLiteral(" 42")); }, true, 42, " 42"},
        {[](TVal *x) { x->SetData(QStringLiteral("42 ")); }, true, 0, "42 "},
        {[](TVal *x) { x->SetData(QStringLiteral("2147483648")); }, true, 0, "2147483648"},
        {[](TVal *x) { x->SetData(QStringLiteral("-2147483648")); }, true, INT32_MIN, "-2147483648"},
        {[](TVal *x) { x->SetData(2.5L); }, true, 2, "2.5"},
        {[](TVal *x) { x->SetData(3.5L); }, true, 4, "3.5"},
        {[](TVal *x) { x->SetData(0.5L); }, true, 0, "0.5"},
        {[](TVal *x) { x->SetData(true); }, true, 1, "1"},
        {[](TVal *x) { x->SetData(false); }, false, 0, "0"},
        {[](TVal *x) { x->SetData(int64_t(0x100000002LL)); }, true, 2, "4294967298"},
        {[](TVal *x) { x->SetData(QString()); }, false, 0, ""},
    };
    // The same value is reused for every row, so SetData also has to replace the kind left by the
    // row before.
    for (const Case &c : cases) {
        c.set(v);
        EXPECT_EQ(v->AsBoolean(), c.asBool) << c.asString.toStdString();
        EXPECT_EQ(v->AsInteger(), c.asInt) << c.asString.toStdString();
        EXPECT_EQ(v->AsString(), c.asString);
    }
    v->SetData(true);
    EXPECT_EQ(v->AsChar(), QChar('1'));
    // An integer is not turned into a digit: 3 gives the null character, whereas true gives '1'.
    v->SetData(int32_t(3));
    EXPECT_EQ(v->AsChar(), QChar(0));
    v->SetData(QStringLiteral("2147483647"));
    EXPECT_EQ(v->AsInt64(), 2147483647);
    v->SetData(1e10L);
    EXPECT_EQ(v->AsInt64(), 10000000000LL);
    const long double fine = 1.0L + LDBL_EPSILON; // more precision than a double holds
    v->SetData(fine);
    EXPECT_EQ(v->AsExtended(), fine);
    v->SetData(QStringLiteral("7"));
    EXPECT_EQ(v->AsExtended(), 7.0L);
}

// An object's text is built from hexadecimal digits and a colon, in the style of PtrToHex.
// FindValueData matches that text, but DataExists does not count it as data.
TEST(ValList, ObjectValuesHaveAnIdentifyingText)
{
    TValList list;
    TVal *v = list.GetZVal("o");
    auto *nested = new TValList;
    v->SetData(static_cast<TObject *>(nested));
    const QString id = v->AsString();
    EXPECT_TRUE(id.contains(':'));
    for (QChar c : id)
        EXPECT_TRUE(c == ':' || c.isDigit() || (c >= 'A' && c <= 'F')) << id.toStdString();
    EXPECT_EQ(list.FindValueData(id), v);
    EXPECT_FALSE(list.DataExists(id));
    EXPECT_EQ(PtrToHex(nullptr), "0000:00000000");
    // A value that holds no list cannot be asked for a sublist; this throws instead of creating
    // one.
    EXPECT_THROW(list.GetZVal("plain")->GetSubList("x"), std::exception);
    nested->GetZVal("x")->SetData(int32_t(1));
    EXPECT_EQ(v->GetSubList("x")->AsInteger(), 1);
}

TEST(ValList, SortComparesTextCaseInsensitively)
{
    TValList list;
    for (const char *s : {"b", "A", "c"})
        list.GetZVal(QString::fromUtf8(s).toLower() + "k")->SetData(QString::fromUtf8(s));
    // The first argument chooses whether keys are rewritten as positions, the second whether the
    // order is descending. With false the keys travel with their values.
    list.Sort(false, false);
    EXPECT_EQ(texts(list), (QStringList{"A", "b", "c"}));
    EXPECT_EQ(keys(list), (QStringList{"ak", "bk", "ck"}));
    list.Sort(true, true);
    EXPECT_EQ(texts(list), (QStringList{"c", "b", "A"}));
    EXPECT_EQ(keys(list), (QStringList{"0", "1", "2"}));
    list.GetVal("1")->Delete();
    EXPECT_EQ(texts(list), (QStringList{"c", "A"}));
    expectPositionsMatch(list);

    TValList numbers;
    for (int n : {9, 10})
        numbers.GetZVal("")->SetData(int32_t(n));
    // Numbers are compared as text too: "10" comes before "9" because '1' precedes '9'.
    numbers.Sort(false, false);
    EXPECT_EQ(texts(numbers), (QStringList{"10", "9"}));
}

// Equal texts (in any case) keep their order both ways, as the exchange of neighbours kept them.
TEST(ValList, SortKeepsTheOrderOfEqualTexts)
{
    struct Case {
        QStringList input;
        bool descending;
        QStringList keysAfter;
    };
    // Keys are the input positions. Ascending, the three a's stay 1, 2, 5 and the b's 0, 3;
    // descending reverses the groups but not the order inside them. Letters compare by code after
    // case folding, not by alphabet, so "ё" (U+0451) lands after "ж" (U+0436).
    const Case cases[] = {
        {{"b", "A", "a", "B", "c", "a"}, false, {"1", "2", "5", "0", "3", "4"}},
        {{"b", "A", "a", "B", "c", "a"}, true, {"4", "0", "3", "1", "2", "5"}},
        {{"x"}, false, {"0"}},
        {{}, false, {}},
        {{"ё", "е", "Ё", "ж"}, false, {"1", "3", "0", "2"}},
    };
    for (const Case &c : cases) {
        TValList list;
        for (int i = 0; i < c.input.size(); ++i)
            list.GetZVal(QString::number(i))->SetData(c.input[i]);
        list.Sort(false, c.descending);
        EXPECT_EQ(keys(list), c.keysAfter) << c.input.join(',').toStdString() << " " << c.descending;
        expectPositionsMatch(list);
    }
}

TEST(ValList, CursorWalks)
{
    TValList list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.RandomVal(), nullptr);
    EXPECT_EQ(list.Cursor, -1);
    TVal *a = list.GetZVal("a");
    EXPECT_EQ(list.RandomVal(), a);
    TVal *b = list.GetZVal("b");
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Next(), b);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Lost(), b);
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(list.Prev(), nullptr);

    TObjStringList out;
    list.WriteToStrings(&out);
    EXPECT_EQ(out.Count(), 2);

    int seen = 0;
    // The callback returns whether to go on; it says no at once, so one of the two values is
    // visited.
    list.FetchList([&](TVal *) { return ++seen < 1; });
    EXPECT_EQ(seen, 1);
}

TEST(ValList, ListsOfLists)
{
    TValList list;
    TValList *x1 = list.AddValList("x");
    TValList *x2 = list.AddValList("x");
    EXPECT_NE(x1, x2);
    EXPECT_EQ(list.GetList("x"), x2);
    delete x1; // dropped by the list, still the caller's
    EXPECT_EQ(list.GetLists("x"), x2);
    EXPECT_EQ(list.GetList("missing"), nullptr);
    list.GetZVal("text");
    EXPECT_EQ(list.GetList("text"), nullptr);
    // GetLists creates where GetList returns null; the empty key appends a new list.
    TValList *fresh = list.GetLists("");
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(list.FirstList(), x2);
    EXPECT_EQ(list.NextList(), nullptr); // "text" is not a list: the loop stops there
}

TEST(ValList, FreeingNestedListsAndOwnedObjects)
{
    int deaths = 0;
    {
        TValList root;
        TValList *level1 = root.AddValList("1");
        TValList *level2 = level1->AddValList("2");
        TValList *level3 = level2->AddValList("3");
        level3->GetZVal("owned")->SetData(static_cast<TObject *>(new Tracked(&deaths)));
        level3->GetZVal("owned")->OwnsObject = true;
        // Lives on the stack, so the list must not delete it. It is destroyed before root, which
        // Clear has emptied by then.
        Tracked notOwned(&deaths);
        root.GetZVal("borrowed")->SetData(static_cast<TObject *>(&notOwned));
        root.Clear();
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 2); // the borrowed object died with its scope
}

TEST(ValList, MergedValuesAreFreedOnce)
{
    int deaths = 0;
    auto *a = new TValList;
    auto *b = new TValList;
    b->GetZVal("x")->SetData(static_cast<TObject *>(new Tracked(&deaths)));
    b->GetZVal("x")->OwnsObject = true;
    b->GetZVal("y");
    a->GetZVal("first");
    // The values now belong to a, but b still points at them. ClearNoFree has to empty b before it
    // is deleted, or the values would be freed twice.
    a->MargeList(b);
    EXPECT_EQ(keys(*a), (QStringList{"first", "x", "y"}));
    EXPECT_EQ(a->GetVal("x")->Owner, a);
    expectPositionsMatch(*a);
    b->ClearNoFree();
    delete b;
    EXPECT_EQ(deaths, 0);
    delete a;
    EXPECT_EQ(deaths, 1);
}

TEST(ValList, SharedListLivesUntilItsLastHolderFreesIt)
{
    int deaths = 0;
    auto *root = new TValList;
    TValList *shared = root->AddValList("a");
    shared->GetZVal("owned")->SetData(static_cast<TObject *>(new Tracked(&deaths)));
    shared->GetZVal("owned")->OwnsObject = true;
    // AddValList made the first holder and each Share adds one, giving 3. Removing a value that
    // holds the list gives up one hold.
    root->GetZVal("b")->SetData(static_cast<TObject *>(shared->Share()));
    root->GetZVal("c")->SetData(static_cast<TObject *>(shared->Share()));
    EXPECT_EQ(shared->Holders(), 3);
    root->DeleteVal(0); // "a" goes: "b" and "c" still see the list
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(root->GetList("c"), shared);
    EXPECT_EQ(shared->GetCount(), 1);
    root->GetVal("b")->Delete();
    EXPECT_EQ(shared->Holders(), 1);
    delete root; // the last holder deletes it (ASan reports a double or missing free)
    EXPECT_EQ(deaths, 1);
}

TEST(ValList, MoveAndMixKeepEveryValue)
{
    TValList list;
    for (int i = 0; i < 5; ++i)
        list.GetZVal(QString::number(i))->SetData(int32_t(i));
    // Move takes a target position, not a step, and -1 means the end. That is why Move(1) below
    // brings the last value to index 1.
    list.GetVal(0)->Move(-1);
    EXPECT_EQ(texts(list), (QStringList{"1", "2", "3", "4", "0"}));
    list.GetVal(4)->Move(1);
    EXPECT_EQ(texts(list), (QStringList{"1", "0", "2", "3", "4"}));
    // The shuffled order is unpredictable, so the texts are sorted before comparing; keys must
    // still match their own values.
    list.MixerList();
    QStringList after = texts(list);
    after.sort();
    EXPECT_EQ(after, (QStringList{"0", "1", "2", "3", "4"}));
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetVal(i)->Key, list.GetVal(i)->AsString());
    expectPositionsMatch(list);
}

TEST(ValList, UpdateIndexAndSimpleAdd)
{
    TValList list;
    list.GetZVal("a");
    list.GetZVal("b");
    list.UpdateIndex(true);
    EXPECT_EQ(keys(list), (QStringList{"0", "1"}));
    TValList other;
    TVal *c = other.GetZVal("c");
    // With false the value keeps its former owner, though its Position now counts in this list.
    list.AddValSimply(c, false);
    EXPECT_EQ(c->Owner, &other);
    EXPECT_EQ(c->Position, 2);
    list.AddValSimply(nullptr, true);
    EXPECT_EQ(list.GetCount(), 3);
    list.DeleteVal(0);
    list.DeleteVal(0);
    list.ClearNoFree(); // `other` still frees c
}

TEST(ValList, BusyLockIsReentrant)
{
    TValList list;
    // The thread keeps the lock during the calls below; with a non-recursive mutex, any call that
    // locks it again would hang.
    std::lock_guard<std::recursive_mutex> outer(list.BusyLock());
    list.AddVal("a");
    list.AddValList("b")->AddVal("c");
    list.DeleteVal(0);
    EXPECT_EQ(list.GetCount(), 1);
}
