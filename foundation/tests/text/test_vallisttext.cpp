/*
 * Checks the bracketed text form of a TValList in both directions, in strings and in files. Lists
 * are written by SaveListToString or SaveListToFile, read by LoadListFromString or
 * LoadListFromFile, and mostly compared through Flatten, which gives path=value pairs. The writer
 * returns false and names the path of a value that the reader could not restore, so the writer's
 * cases mirror the reader's rules. ReadPlainTextList handles a narrow subset and is held to the
 * general reader's results.
 */
#include "foundation/text/ValListText.h"
#include "foundation/testsupport/Sanitizers.h"
#include "TextTestUtil.h"

#include "foundation/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Passing a null list makes the loader create one, which the caller then owns. It is returned even
// when the read failed, so tests can look at what was kept up to the error.
std::unique_ptr<TValList> read(const QString &text, bool *ok = nullptr)
{
    TValList *list = nullptr;
    const bool result = LoadListFromString(text, list, true);
    if (ok)
        *ok = result;
    return std::unique_ptr<TValList>(list);
}

// root: k = v, sub = (0 = x)
std::unique_ptr<TValList> sample()
{
    auto list = std::make_unique<TValList>();
    list->GetZVal(QStringLiteral("k"))->SetData(QStringLiteral("v"));
    list->AddValList(QStringLiteral("sub"))->GetZVal(QStringLiteral("0"))->SetData(QStringLiteral("x"));
    return list;
}
} // namespace

TEST(ValListText, WritesTheDocumentedForm)
{
    auto list = sample();
    QString text;
    EXPECT_TRUE(SaveListToString(list.get(), QStringLiteral("root"), text));
    // A plain value goes in a d: group and a nested list in an a: group, whose content has the
    // same name=groups shape as the root.
    EXPECT_EQ(S(text), "(root=d:(k=v)a:(sub=d:(0=x)))");
    EXPECT_TRUE(SaveListToString(list.get(), QString(), text));
    EXPECT_EQ(S(text.left(2)), "(=");
}

TEST(ValListText, ReadsIntoANewListOrUnderTheNameOfAnExistingOne)
{
    const QString text = QStringLiteral("(root=d:(k=v)a:(sub=d:(0=x)))");
    bool ok = false;
    auto fresh = read(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(S(Flatten(fresh.get())), "k=v;sub/0=x");

    // With a list given, the root name becomes a key inside it, hence root/k. A newly created list
    // stands for the root itself, and the name does not show in its paths.
    TValList existing;
    existing.GetZVal(QStringLiteral("other"))->SetData(int32_t(1));
    TValList *into = &existing;
    EXPECT_TRUE(LoadListFromString(text, into, true));
    EXPECT_EQ(into, &existing);
    EXPECT_EQ(S(Flatten(&existing)), "other=1;root/k=v;root/sub/0=x");
}

TEST(ValListText, EveryValueReadsBackAsText)
{
    // The text form carries no types: the number 5 comes back as the string "5" and true as "1".
    TValList list;
    list.GetZVal(QStringLiteral("i"))->SetData(int32_t(5));
    list.GetZVal(QStringLiteral("b"))->SetData(true);
    QString text;
    ASSERT_TRUE(SaveListToString(&list, QStringLiteral("r"), text));
    auto back = read(text);
    EXPECT_EQ(back->GetVal(QStringLiteral("i"))->Tag(), vtString);
    EXPECT_EQ(S(Flatten(back.get())), "i=5;b=1");
}

TEST(ValListText, ReaderCases)
{
    // The content column is what remains in the list even if ok is false: an unknown x: group
    // fails the read but k=v before it is kept. The first equals sign splits key from value,
    // nameless values get the keys 0, 1 and so on, and a later entry replaces an earlier one of
    // the same key, also when one is a value and the other a list.
    const struct {
        const char *text;
        bool ok;
        const char *content;
    } cases[] = {
        {"(=d:(k=a=b))", true, "k=a=b"},
        {"(=d:( k = v ))", true, "k=v"},
        {"(=d:(k=v)x:(y=z))", false, "k=v"},
        {"(=d:(k=(v))", false, ""},
        {"(=data:(k=v))", true, "k=v"},
        {"(=d:(k={v)d:(a=b))", false, ""},
        {"(=d:(k=v) {note} d:(j=w))", true, "k=v;j=w"},
        {"(=d : (k=v))", true, "k=v"},
        {"(=d:(k=1)d:(k=2))", true, "k=2"},
        {"(=d:(=x)d:(=y))", true, "0=x;1=y"},
        {"(=d:(novalue))", true, "novalue="},
        {"(=a:(s=a:(t=d:(0=x)))d:(z=1))", true, "s/t/0=x;z=1"},
        {"  (=d:(k=v))\r\n", true, "k=v"},
        {"", true, ""},
        {"()", true, ""},
        {"(=d:(k=v)", false, ""},
        {"(=d:(k=v", false, ""},
        {"(=d(k=v))", false, ""},
        {"(=d:k)", false, ""},
        {"(=A:(k=v))", false, ""},
        {"(= d:(k=v))", true, "k=v"},
        {"(=(*x*)d:(k=v))", false, ""},
        {"(=a:(x=d:(k=v))a:(x=d:(k=w)))", true, "x/k=w"},
        {"(=a:(x=d:(k=v))d:(x=s))", true, "x=s"},
        {"(=d:(x=s)a:(x=d:(k=v)))", true, "x/k=v"},
        {"(=d:(k=при вет)a:(ключ=d:(0=ёж)))", true, "k=при вет;ключ/0=ёж"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from the opposite of the expected result keeps the comparison from passing on
        // the initial value.
        bool ok = !c.ok;
        auto list = read(QString::fromUtf8(c.text), &ok);
        ASSERT_TRUE(list);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(S(Flatten(list.get())), c.content);
    }
}

// The plain-form reader takes only flat lists keyed 0, 1, 2... in order, and gives what the general reader
// gives; it declines everything else.
TEST(ValListText, PlainFormReaderAgreesWithTheReaderOrDeclines)
{
    // Blanks around a value are accepted, but a blank between groups, a key like 00, a gap from 0
    // to 2, or comment marks, braces, brackets or a second equals sign in a value make the reader
    // decline. An empty list "(=)" is plain while an empty text is not.
    const struct {
        const char *text;
        bool plain;
    } cases[] = {
        {"(=d:(0=a)d:(1=b c)d:(2=))", true}, {"  (name=d:(0= ёж )d:(1=x))\r\n", true}, {"(=)", true}, {"", false},
        {"(=d:(0=\"q\")d:(1='s')d:(2=a.b,c;d))", true}, {"( = d:(0=a) )", true}, {"(=d:(0=a) d:(1=b))", false},
        {"(=d:(1=a)d:(0=b))", false}, {"(=d:(0=a)d:(0=b))", false}, {"(=d:(00=a))", false}, {"(=d:( 0=a))", false},
        {"(=d:(0=a=b))", false}, {"(=d:(0=(a)))", false}, {"(=d:(0=a{n}))", false}, {"(=d:(0=a//b))", false},
        {"(=d:(0=(*c*)a))", false}, {"(=data:(0=a))", false}, {"(=a:(s=d:(0=x)))", false}, {"(=d:(0=a)", false},
        {"(=d:(0=a)d:(1=b)x)", false}, {"(=d:(0=a)d:(2=b))", false}, {"(=d:(k=v))", false}, {"(d:(0=a))", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        QStringList values;
        const bool plain = ReadPlainTextList(text, true, [&](QStringView v) { values << v.toString(); });
        EXPECT_EQ(plain, c.plain);
        // Values handed over before a decline mean nothing, so a caller must drop them and use the
        // general reader.
        if (!plain)
            continue;
        auto list = read(text);
        ASSERT_TRUE(list);
        QStringList expected;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            EXPECT_EQ(list->GetVal(i)->Key, QString::number(i));
            expected << list->GetVal(i)->AsString();
        }
        EXPECT_EQ(values, expected);
    }
}

TEST(ValListText, MethodSeesEveryCreatedValueInTextOrder)
{
    // Because the list is given, the root r is itself a created value and is reported first; a
    // list comes before its own content.
    TValList holder;
    TValList *into = &holder;
    QStringList seen;
    EXPECT_TRUE(LoadListFromString(QStringLiteral("(r=a:(s=d:(a=1))d:(b=2))"), into, true,
                                   [&](TVal *v) { seen << v->Key; }));
    EXPECT_EQ(seen, (QStringList{"r", "s", "a", "b"}));
}

TEST(ValListText, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    QX_SKIP_DEEP_LOCK_NESTS_UNDER_TSAN();
    // The limit is tested exactly at its edge. A depth of 1 builds (n=a:(n=d:(k=v))), that is, one
    // a: level around the innermost list.
    for (int depth : {kValListTextMaxDepth, kValListTextMaxDepth + 1, 3000}) {
        SCOPED_TRACE(depth);
        QString text;
        for (int i = 0; i < depth; ++i)
            text += QStringLiteral("(n=a:");
        text += QStringLiteral("(n=d:(k=v))");
        for (int i = 0; i < depth; ++i)
            text += QLatin1Char(')');
        bool ok = true;
        auto list = read(text, &ok);
        EXPECT_EQ(ok, depth <= kValListTextMaxDepth);
    }
    // Brackets that never close and carry no names must be refused too; a reader that called
    // itself for each of the 100000 would run out of stack.
    QString opens(100000, QLatin1Char('('));
    bool ok = true;
    read(QStringLiteral("(=a:") + opens, &ok);
    EXPECT_FALSE(ok);
}

TEST(ValListText, WriterReportsValuesThatCannotReadBack)
{
    // A value may hold an equals sign or balanced brackets, a key may not hold an equals sign.
    // Unbalanced brackets, an opening brace, comment marks and blanks at either end would be lost
    // or misread.
    const struct {
        const char *key;
        const char *value;
        bool ok;
    } cases[] = {
        {"k", "a=b", true},          {"k", "(b)", true},        {"ключ", "при=вет (да)", true},
        {"k", "}", true},            {"k", "", true},           {"k", "a:b", true},
        {"k=1", "v", false},         {"k", "(x", false},        {"k", "x)", false},
        {"k", "{", false},           {"k", "(*", false},        {"k", "a//b", false},
        {"k", " lead", false},       {"k", "trail ", false},    {" k", "v", false},
        {"", "v", false},            {"k", "*)", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.value);
        TValList list;
        // Good values on both sides show that the reported path is that of the faulty value and
        // not simply the first or last.
        list.GetZVal(QStringLiteral("first"))->SetData(QStringLiteral("1"));
        list.AddVal(QString::fromUtf8(c.key))->SetData(QString::fromUtf8(c.value));
        list.GetZVal(QStringLiteral("last"))->SetData(QStringLiteral("2"));
        QString text, problem;
        EXPECT_EQ(SaveListToString(&list, QStringLiteral("r"), text, &problem), c.ok);
        if (!c.ok)
            EXPECT_EQ(S(problem), "r/" + std::string(c.key));
    }
}

TEST(ValListText, WriterChecksTheNameAndRepeatedKeys)
{
    auto list = sample();
    QString text, problem;
    EXPECT_FALSE(SaveListToString(list.get(), QStringLiteral("a=b"), text, &problem));
    TValList dup;
    // Duplicates has to be set before the values are added, so that the second call makes another
    // k. The reader keeps only the last of two equal keys, so the writer must report the loss.
    dup.Duplicates = true;
    dup.GetZVal(QStringLiteral("k"))->SetData(QStringLiteral("1"));
    dup.GetZVal(QStringLiteral("k"))->SetData(QStringLiteral("2"));
    EXPECT_FALSE(SaveListToString(&dup, QStringLiteral("r"), text, &problem));
    EXPECT_EQ(S(problem), "r/k");
}

TEST(ValListText, FileRoundTripKeepsCyrillicAndNesting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TValList list;
    list.GetZVal(QStringLiteral("слово"))->SetData(QStringLiteral("синоним, ещё один"));
    list.GetZVal(QStringLiteral("число"))->SetData(int32_t(-12));
    TValList *bases = list.AddValList(QStringLiteral("базы"));
    for (int i = 0; i < 3; ++i)
        bases->GetZVal(QString::number(i))->SetData(QStringLiteral("база №%1 (основная)").arg(i));
    bases->AddValList(QStringLiteral("пусто"));
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    QString error;
    ASSERT_TRUE(SaveListToFile(&list, QStringLiteral("корень"), path, &error)) << S(error);
    std::unique_ptr<TValList> back(LoadListFromFile(path));
    EXPECT_EQ(Flatten(back.get()), Flatten(&list));
    // Writing the reread list again must give the same text, which also covers order and the empty
    // nested list.
    QString again, text;
    EXPECT_TRUE(SaveListToString(back.get(), QStringLiteral("корень"), again));
    EXPECT_TRUE(SaveListToString(&list, QStringLiteral("корень"), text));
    EXPECT_EQ(again, text);
    EXPECT_NE(back->GetList(QStringLiteral("базы"))->GetList(QStringLiteral("пусто")), nullptr);
}

TEST(ValListText, LossyListIsNotWritten)
{
    QTemporaryDir dir;
    TValList list;
    list.GetZVal(QStringLiteral("k"))->SetData(QStringLiteral("smile :)"));
    const QString path = dir.filePath(QStringLiteral("lossy.txt"));
    QString error;
    EXPECT_FALSE(SaveListToFile(&list, QStringLiteral("r"), path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("r/k")));
    // A list that would lose something leaves no file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ValListText, ReadsWindows1251FilesAndRaisesForMissingOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Windows-1251 bytes carry no mark of their encoding, so the loader has to recognise it from
    // the content.
    f.write(qx::EncodeCodePage(QStringLiteral("(r=d:(слово=ёж))"), qx::LegacyCodePage::Cp1251));
    f.close();
    std::unique_ptr<TValList> list(LoadListFromFile(path));
    EXPECT_EQ(S(Flatten(list.get())), "слово=ёж");
    EXPECT_THROW(LoadListFromFile(dir.filePath(QStringLiteral("missing.txt"))), std::runtime_error);
}

TEST(ValListText, EmptyNameStillReportsLosses)
{
    QX_SKIP_DEEP_LOCK_NESTS_UNDER_TSAN();
    TValList list;
    list.GetZVal(QStringLiteral("k"))->SetData(QStringLiteral("x)"));
    QString text, problem = QStringLiteral("unset");
    EXPECT_FALSE(SaveListToString(&list, QString(), text, &problem));
    // The slash stays when the root name is empty, and the preset "unset" shows that the problem
    // text was really assigned.
    EXPECT_EQ(S(problem), "/k");

    TValList deep;
    TValList *level = &deep;
    // The loop adds kValListTextMaxDepth + 1 nested lists, one too many. Starting the writer one
    // level lower leaves exactly the permitted number.
    for (int i = 0; i <= kValListTextMaxDepth; ++i)
        level = level->AddValList(QStringLiteral("n"));
    EXPECT_FALSE(SaveListToString(&deep, QString(), text, &problem));
    EXPECT_TRUE(SaveListToString(deep.GetList(QStringLiteral("n")), QString(), text, &problem));
}
