/*
 * Runs PHP-like array functions and the binary Unpack on small lists and compares each result,
 * flattened to "key=value;..." text, with a fixed string. Lists come from texts() and are held by
 * unique_ptr, while owned() takes over a returned list for a single comparison. Ownership is the
 * thing to watch: some functions change their argument in place, some build a new list, and some
 * build a list that shares its values with the inputs. In the sharing case one side must be
 * emptied with ClearNoFree before the lists are destroyed.
 */
#include "foundation/text/PhpArrays.h"
#include "TextTestUtil.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
// A list of texts under keys k0, k1, ... (or the given keys).
std::unique_ptr<TValList> texts(std::initializer_list<const char *> values, std::initializer_list<const char *> keys = {})
{
    auto list = std::make_unique<TValList>();
    // Set while filling so that a repeated key is added as a second entry, as in {"x", "x"};
    // cleared again so the tested function gets a list with the flag off.
    list->Duplicates = true;
    auto key = keys.begin();
    int i = 0;
    for (const char *v : values) {
        const QString k = key != keys.end() ? QString::fromUtf8(*key++) : QStringLiteral("k%1").arg(i);
        list->AddVal(k)->SetData(QString::fromUtf8(v));
        ++i;
    }
    list->Duplicates = false;
    return list;
}

std::string owned(TValList *list)
{
    // Frees the list once it is flattened, so pass only a list that nothing else owns.
    std::unique_ptr<TValList> guard(list);
    return S(Flatten(list));
}

QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    // Bytes are appended one at a time, so zeros inside the data are kept.
    for (int x : b)
        out.append(char(x));
    return out;
}
} // namespace

TEST(PhpArrays, Slice)
{
    const struct {
        // A negative offset counts from the end and is held at the first entry when it goes too
        // far, as -9 does. Length 0 means up to the end, and a negative length stops that many
        // entries before it: 1 and -4 on five entries end at index 1, which leaves nothing.
        int offset, length;
        bool renumber;
        const char *expected;
    } cases[] = {
        {1, 2, false, "k1=b;k2=c"},   {-2, 0, false, "k3=d;k4=e"}, {1, -4, false, ""},
        {1, -1, false, "k1=b;k2=c;k3=d"}, {0, 0, false, "k0=a;k1=b;k2=c;k3=d;k4=e"},
        {3, 10, true, "0=d;1=e"},     {9, 1, false, ""},           {-9, 2, false, "k0=a;k1=b"},
    };
    auto list = texts({"a", "b", "c", "d", "e"});
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "," + std::to_string(c.length));
        EXPECT_EQ(owned(array_slice(list.get(), c.offset, c.length, c.renumber)), c.expected);
    }
    auto repeated = texts({"a", "b"}, {"x", "x"});
    // The slice does not keep repeated keys: the second "x" overwrites the first.
    EXPECT_EQ(owned(array_slice(repeated.get(), 0, 0, false)), "x=b");
    EXPECT_EQ(owned(array_slice(nullptr, 0, 0, false)), "");
}

TEST(PhpArrays, PackUniqueAndKeys)
{
    auto list = texts({"x", "y", "x", "z", "y"});
    array_unique(list.get());
    EXPECT_EQ(S(Flatten(list.get())), "k0=x;k1=y;k3=z");
    // Positions close up after a removal: "z" was at 3 and moves to 2 once the second "x" is gone.
    EXPECT_EQ(list->GetVal(2)->Position, 2);

    auto last = texts({"x", "y", "x", "z", "y"});
    // The first flag keeps the last of equal values instead of the first; the second flag, used
    // below, compares keys instead of values.
    array_pack(last.get(), true, false);
    EXPECT_EQ(S(Flatten(last.get())), "k2=x;k3=z;k4=y");

    auto byKey = texts({"1", "2", "3"}, {"a", "b", "a"});
    array_pack(byKey.get(), false, true);
    EXPECT_EQ(S(Flatten(byKey.get())), "a=1;b=2");
    EXPECT_EQ(array_pack(nullptr, false, false), nullptr);

    auto keyed = texts({"1", "2"}, {"a", "b"});
    // The list is changed in place and returned, so the result must not get an owner of its own.
    EXPECT_EQ(array_keys(keyed.get()), keyed.get());
    EXPECT_EQ(S(Flatten(keyed.get())), "0=a;1=b");
    auto filtered = texts({"1", "2", "3"}, {"a", "b", "a"});
    array_keys(filtered.get(), QStringLiteral("a"));
    EXPECT_EQ(S(Flatten(filtered.get())), "0=a;1=a");
}

TEST(PhpArrays, DiffAndIntersectShareTheFirstListsValues)
{
    auto first = texts({"1", "2", "3"});
    auto other = texts({"2"});
    std::unique_ptr<TValList> diff(array_diff({first.get(), other.get()}, true));
    EXPECT_EQ(S(Flatten(diff.get())), "k0=1;k2=3");
    EXPECT_EQ(diff->GetVal(0), first->GetVal(0)); // the same value object
    // The values still belong to the first list. Without emptying this one, both destructors would
    // free them.
    diff->ClearNoFree();
    std::unique_ptr<TValList> both(array_intersect({first.get(), other.get()}));
    EXPECT_EQ(S(Flatten(both.get())), "k1=2");
    both->ClearNoFree();
    std::unique_ptr<TValList> alone(array_diff({first.get()}, true));
    EXPECT_EQ(alone->GetCount(), 3);
    alone->ClearNoFree();
    // A null first list gives an empty list, not null.
    std::unique_ptr<TValList> none(array_diff({nullptr, other.get()}, true));
    EXPECT_EQ(none->GetCount(), 0);
}

TEST(PhpArrays, MergeCopiesOrTakesOverValues)
{
    auto a = texts({"1", "2"}, {"x", "y"});
    auto b = texts({"3"}, {"x"});
    b->AddValList(QStringLiteral("sub"))->GetZVal(QStringLiteral("s"))->SetData(int32_t(7));
    std::unique_ptr<TValList> copied(array_merge({a.get(), nullptr, b.get()}, true));
    // The key "x" occurs in both lists and both entries stay, in list order; the null list between
    // them is skipped.
    EXPECT_EQ(S(Flatten(copied.get())), "x=1;y=2;x=3;sub/s=7");
    EXPECT_NE(copied->GetList(QStringLiteral("sub")), b->GetList(QStringLiteral("sub")));
    EXPECT_FALSE(copied->Duplicates);

    std::unique_ptr<TValList> taken(array_merge({a.get(), b.get()}, false));
    EXPECT_EQ(taken->GetCount(), 4);
    // Without copying, the result holds the very value objects of the inputs: entry 3 is the
    // second entry of b. Both inputs are therefore emptied without freeing, which leaves one
    // owner.
    EXPECT_EQ(taken->GetVal(3), b->GetVal(1));
    a->ClearNoFree();
    b->ClearNoFree();
}

TEST(PhpArrays, PushUnshiftPop)
{
    auto list = texts({"a"});
    // Returns the new count, 1 + 5 = 6. Each value keeps the type it was passed with, and its key
    // is the count before it was added, so the sixth gets "5".
    EXPECT_EQ(array_push(list.get(), {int32_t(5), true, QStringLiteral("t"), (long double)1.5, int64_t(1) << 40}), 6);
    EXPECT_EQ(list->GetVal(1)->Tag(), vtInteger);
    EXPECT_EQ(list->GetVal(2)->Tag(), vtBoolean);
    EXPECT_EQ(list->GetVal(4)->Tag(), vtExtended);
    EXPECT_EQ(list->GetVal(5)->Tag(), vtInt64);
    EXPECT_EQ(S(list->GetVal(5)->Key), "5");

    auto front = texts({"a", "b"});
    EXPECT_EQ(array_unshift(front.get(), {QStringLiteral("x"), QStringLiteral("y")}, 0), 4);
    EXPECT_EQ(S(Flatten(front.get())), "3=y;2=x;k0=a;k1=b"); // each lands at the front in turn
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(front->GetVal(i)->Position, i);

    TVal *last = nullptr;
    EXPECT_TRUE(array_pop(front.get(), last));
    EXPECT_EQ(S(last->AsString()), "b");
    // The popped value is only handed out: the count stays 4 and the list still owns it, so the
    // caller must not free it.
    EXPECT_EQ(front->GetCount(), 4);
    TValList empty;
    EXPECT_FALSE(array_pop(&empty, last));
    // An empty list also resets the pointer, which until here still pointed into the other list.
    EXPECT_EQ(last, nullptr);
}

TEST(PhpArrays, CopyListIsDeepAndRestoresTheDuplicatesFlag)
{
    TValList source;
    source.GetZVal(QStringLiteral("n"))->SetData(int32_t(3));
    source.AddValList(QStringLiteral("sub"))->AddValList(QStringLiteral("deeper"))->GetZVal(QStringLiteral("z"))->SetData(true);
    // Starts as null so that CopyList creates the list; the guard below then owns it.
    TValList *target = nullptr;
    CopyList(&source, target, false);
    std::unique_ptr<TValList> guard(target);
    EXPECT_EQ(S(Flatten(target)), "n=3;sub/deeper/z=1");
    // The number 3 arrives as text in this mode, although the source holds an integer.
    EXPECT_EQ(target->GetVal(0)->Tag(), vtString);
    EXPECT_NE(target->GetList(QStringLiteral("sub")), source.GetList(QStringLiteral("sub")));

    // With the flag on, adding by key could append second entries; the copy has to overwrite all
    // the same and leave the flag as it found it.
    target->Duplicates = true;
    CopyList(&source, target, false); // same keys overwrite, the sub-list is replaced
    EXPECT_TRUE(target->Duplicates);
    target->Duplicates = false;
    EXPECT_EQ(S(Flatten(target)), "n=3;sub/deeper/z=1");
}

TEST(PhpArrays, Unpack)
{
    const struct {
        // Items are split by "/" and consist of a code, an optional count and a name. A counted
        // name is numbered from 1, so "C2n" gives n1 and n2; a count of 0 reads nothing. "v9x" on
        // five bytes stores two values and leaves the odd byte. 4294967296 is 2^32, which would
        // wrap to 0 in 32 bits, yet one value is still read.
        const char *format;
        QByteArray data;
        const char *expected;
    } cases[] = {
        {"Vx", bytes({1, 0, 0, 0x80}), "x=2147483649"},
        {"sx", bytes({0xFF, 0xFF}), "x=-1"},
        {"vx", bytes({0xFF, 0xFF}), "x=65535"},
        {"ix", bytes({0xFE, 0xFF, 0xFF, 0xFF}), "x=-2"},
        {"a4fourcc/Vver/Vflags", QByteArray("RIFF") + bytes({2, 0, 0, 0, 3, 0, 0, 0}), "fourcc=RIFF;ver=2;flags=3"},
        {"v3", bytes({1, 0, 2, 0, 3, 0}), "1=1;2=2;3=3"},
        {"Cc/C2n", bytes({65, 66, 67}), "c=A;n1=B;n2=C"},
        {"v/v", bytes({7, 0, 8, 0}), "0=7;1=8"},
        {"vx/", bytes({7, 0, 'r', 'e'}), "x=7;1=re"},
        {"a", QByteArray("rest"), "0=rest"},
        {" a2x / v0n / vy ", bytes({'h', 'i', 5, 0}), "x=hi;y=5"},
        {"dx", QByteArray::fromHex("000000000000f83f"), "x=1.5"},
        {"Q", QByteArray(), ""},
        {"", bytes({1}), ""},
        // Past the end: the short value is not stored and nothing is read outside the data.
        {"Vx", bytes({1, 2}), ""},
        {"vx/Vy/vz", bytes({1, 0, 2, 0}), "x=1"},
        {"v9x", bytes({1, 0, 2, 0, 3}), "x1=1;x2=2"},
        {"a9x/ay", QByteArray("abc"), "y="},
        {"V4294967296x", bytes({1, 0, 0, 0}), "x1=1"},
        {"a99999999999999999999x", QByteArray("abc"), ""},
        {"fx", bytes({0, 0, 0, 0, 0, 0, 0, 0, 0}), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(owned(Unpack(QString::fromUtf8(c.format), c.data)), c.expected);
    }
}

TEST(PhpArrays, UnpackExtendedDuplicatesAndUnknownCodes)
{
    const long double value = 3.123L;
    // Ten bytes are the x87 extended format without the padding of long double; the table's
    // nine-byte "fx" case is one short and stores nothing.
    QByteArray ten(reinterpret_cast<const char *>(&value), 10);
    std::unique_ptr<TValList> list(Unpack(QStringLiteral("fx"), ten));
    EXPECT_EQ(list->GetVal(0)->AsExtended(), value);

    std::unique_ptr<TValList> dup(Unpack(QStringLiteral("Cx/Cx"), bytes({65, 66}), true));
    EXPECT_EQ(S(Flatten(dup.get())), "x=A;x=B");
    EXPECT_FALSE(dup->Duplicates);
    EXPECT_EQ(dup->GetVal(0)->Tag(), vtChar);

    try {
        // An unknown code raises only while data is left: "vx" takes two of the three bytes and
        // "Q" meets the third, whereas "Q" on empty data in the table gives an empty list. The
        // delete frees the list should no exception come.
        delete Unpack(QStringLiteral("vx/Qy"), bytes({1, 0, 2}));
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unknow format data [Q]");
    }
}
