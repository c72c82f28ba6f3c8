// The alternatives menu model over a hand-made replaced-words list and a stand-in morphology.
#include "texttools/synonymizer/SynAltMenu.h"
#include "texttools/tests/synonymizer/SynFixture.h"
#include "texttools/synonymizer/SynMorphology.h"
#include "foundation/core/ValList.h"
#include "foundation/helpers/SqlText.h"

#include <gtest/gtest.h>
#include <QHash>
#include <QStringList>
#include <optional>
#include <stdexcept>

using namespace qx::synonymizer;

namespace {

// A morphology whose answers are the fields a test fills in beforehand, so menu building and word
// agreement run without a dictionary. The fail flag makes the transform and the all-forms call
// throw, while Lexemes and FormsFor go on answering.
class FormsMorphy : public qx::SynMorphology {
public:
    QStringList forms;
    QStringList agreed;
    bool fail = false;
    TValList *GetBaseForm(const QString &) override { return new TValList; }
    TValList *TransformWordByPatternWord(const QString &, const QString &, bool) override
    {
        if (fail)
            throw std::runtime_error("broken");
        return list(agreed);
    }
    TValList *GetAllForms(const QString &) override
    {
        if (fail)
            throw std::runtime_error("broken");
        return list(forms);
    }
    TValList *Options() override { return nullptr; }
    // Readings by word, and the forms a word has for a reading (by its grammemes joined with ",").
    QHash<QString, QVector<qx::SynReading>> readings;
    QHash<QString, QStringList> formsFor;
    std::optional<QVector<qx::SynLexeme>> Lexemes(const QString &word) override
    {
        // An unlisted word gives an engaged optional with an empty vector, not nullopt, so callers
        // see a word without lexemes.
        if (!readings.contains(word))
            return QVector<qx::SynLexeme>{};
        return QVector<qx::SynLexeme>{{word, readings[word]}};
    }
    QStringList FormsFor(const QString &word, const qx::SynReading &reading) override
    {
        // The key is order-sensitive because join keeps the order of the grammemes: word
        // ГОСУДАРСТВО, pos С and grammemes мн, рд look up "ГОСУДАРСТВО:С:мн,рд". A key not filled
        // in gives an empty list.
        return formsFor.value(word + u':' + reading.pos + u':' + reading.grammems.join(u','));
    }
    static TValList *list(const QStringList &items) { return synfix::valueList(items); }
};

// A replaced-words list: entries (inserted synonym, replaced word, synonym list).
struct Replaced {
    ReplacedWordList list;
    void add(const QString &synonym, const QString &word, const QStringList &syns)
    {
        // The entry is keyed by the upper-cased synonym, which is why "Кот" and "кот" both reach
        // it. The synonym list is held as SQL-encoded text, and the last number is the length of
        // the replaced word, not of the synonym.
        list.push_back({synonym.toUpper(), qx::EncodeToSQL(qx::synbase::SynonymsToText(syns)), word, word.toUpper(),
                        synonym, int32_t(word.size())});
    }
};

// Flattens one menu level to names, with separators as "-", so that order and layout compare as
// one list. Submenus are not entered.
QStringList names(const std::vector<AltMenuItem> &items)
{
    QStringList out;
    for (const AltMenuItem &i : items)
        out << (i.separator ? QStringLiteral("-") : i.name);
    return out;
}

// Searches one level only; children need a call of their own. The pointer goes into the given
// vector, so it must not be kept after the menu is gone.
const AltMenuItem *find(const std::vector<AltMenuItem> &items, const QString &name)
{
    for (const AltMenuItem &i : items)
        if (i.name == name)
            return &i;
    return nullptr;
}

} // namespace

TEST(SynAltMenuBuild, RestoreItemsFollowTheCaretHalf)
{
    Replaced r;
    r.add("кот", "кошка", {"кот", "котяра"});
    r.add("изба", "дом", {"изба"});
    r.add("кот", "котик", {"кот", "кошак"});
    struct Case {
        int line;
        QStringList captions;
        int32_t tag;
    } cases[] = {{0, {"Вернуть [кошка]", "Вернуть [котик]"}, 0}, {5, {"Вернуть [котик]", "Вернуть [кошка]"}, 2}};
    for (const Case &c : cases) {
        const AltMenu m = BuildAltMenu({"Кот", c.line, 10, &r.list, nullptr, nullptr, true});
        ASSERT_GE(m.items.size(), 2u);
        EXPECT_EQ(m.tag, c.tag);
        EXPECT_EQ(m.items[0].caption, c.captions[0]) << c.line;
        EXPECT_EQ(m.items[1].caption, c.captions[1]) << c.line;
        // The name is numbered by place in the menu, not by list index: it stays _0 in the second
        // case, where the tag is 2.
        EXPECT_EQ(m.items[0].name, "restoreoriginal_w_0");
        // "Вернуть [" is 9 characters long and both replaced words have 5 letters, so mid(9, 5)
        // cuts out the word alone and the first case expects "RESTORE:КОШКА=КОТ".
        EXPECT_EQ(m.items[0].command.Text(), "RESTORE:" + c.captions[0].mid(9, 5).toUpper() + "=КОТ");
    }
}

TEST(SynAltMenuBuild, LayoutWithoutMorphologyAndForAnUnknownWord)
{
    Replaced r;
    r.add("кот", "кошка", {"кот", "котяра"});
    TValList black;
    // Black-listed words are keyed in upper case, while the menu is asked for "кот" in lower case.
    black.AddVal("КОТ")->SetData(int32_t(1));
    const AltMenu m = BuildAltMenu({"кот", 0, 1, &r.list, &black, nullptr, true});
    EXPECT_EQ(names(m.items), QStringList({"restoreoriginal_w_0", "-", "domenuselectqthsyn", "-",
                                           "deleteselectedword_w", "addtoblackselectedword_w"}));
    // Of the two stored synonyms "кот" is the word under the caret and is left out, so the only
    // child is "котяра", numbered 1 although it stands at index 0.
    EXPECT_EQ(names(m.items[2].children), QStringList({"replaseonnewsyn_w_1"}));
    EXPECT_EQ(m.items[2].children[0].command.Text(), "SETNEWSYN:КОТЯРА=КОТ");
    EXPECT_FALSE(m.items.back().enabled) << "the word is black-listed already";
    EXPECT_TRUE(m.items[4].enabled);
    // A word that no entry carries, or an empty one, gives a menu with no items at all, not even
    // the delete and black-list ones.
    EXPECT_TRUE(BuildAltMenu({"пёс", 0, 1, &r.list, &black, nullptr, true}).items.empty());
    EXPECT_TRUE(BuildAltMenu({"", 0, 1, &r.list, &black, nullptr, true}).items.empty());
}

// The submenu is capped: of слово0 to слово39 the current слово0 is skipped, слово1 to слово30
// become items, and a separator and the whole-list item follow, 30 + 1 + 1 = 32 children.
TEST(SynAltMenuBuild, FortySynonymsGiveThirtyItemsAndTheWholeListItem)
{
    Replaced r;
    QStringList syns;
    for (int i = 0; i < 40; ++i)
        syns << QStringLiteral("слово%1").arg(i);
    r.add("слово0", "исход", syns);
    const AltMenu m = BuildAltMenu({"слово0", 0, 1, &r.list, nullptr, nullptr, true});
    const AltMenuItem *head = find(m.items, "domenuselectqthsyn");
    ASSERT_TRUE(head);
    ASSERT_EQ(head->children.size(), 32u);
    EXPECT_EQ(head->children[0].caption, "слово1") << "the current word is left out";
    EXPECT_EQ(head->children[29].name, "replaseonnewsyn_w_30");
    EXPECT_TRUE(head->children[30].separator);
    EXPECT_EQ(head->children[31].name, "replaseonnewsyn_w_n_31");
    // The 40 counts the stored list, including the current word that the submenu leaves out.
    EXPECT_EQ(head->children[31].caption, "Просмотр всего списка синонимов слова (40)");
    EXPECT_EQ(head->children[31].command.Text(), "ACTION:VIEWFORMNEWSYN=СЛОВО0");
}

// Form items are numbered by index in the morphology's list. КОТ is 0, so КОТ20 is item 20; the
// forms from index 21 on move to a submenu, which takes the number 21 in its own name and holds
// items 21 to 25.
TEST(SynAltMenuBuild, FormsGroupDirectItemsSubmenuAndAbsence)
{
    Replaced r;
    r.add("кот", "кошка", {"кот"});
    FormsMorphy morphy;
    morphy.forms << "КОТ";
    for (int i = 1; i <= 25; ++i)
        morphy.forms << QStringLiteral("КОТ%1").arg(i);
    const AltMenu m = BuildAltMenu({"кот", 0, 1, &r.list, nullptr, &morphy, true});
    const AltMenuItem *twentieth = find(m.items, "r_replacewordto_w_20");
    ASSERT_TRUE(twentieth);
    EXPECT_EQ(twentieth->command.Text(), "REPLACE:КОТ20=КОТ");
    EXPECT_EQ(twentieth->caption, "кот20");
    EXPECT_FALSE(find(m.items, "r_replacewordto_w_21"));
    const AltMenuItem *more = find(m.items, "r_allformsrepl_w_21");
    ASSERT_TRUE(more);
    EXPECT_EQ(more->caption, "Остальные варианты форм (5)"); // 26 forms - 21
    ASSERT_EQ(more->children.size(), 5u);
    EXPECT_EQ(more->children[4].name, "r_replacewordto_w_25");
    EXPECT_TRUE(find(m.items, "r_replacewordtoeny_w_s"));

    // No forms group without the setting or a morphology; a failing morphology keeps the typed-word item.
    EXPECT_FALSE(find(BuildAltMenu({"кот", 0, 1, &r.list, nullptr, &morphy, false}).items, "r_replacewordtoeny_w_s"));
    EXPECT_FALSE(find(BuildAltMenu({"кот", 0, 1, &r.list, nullptr, nullptr, true}).items, "r_replacewordtoeny_w_s"));
    // The exception from GetAllForms must stay inside the builder. The numbered form items
    // disappear, while the items that need no morphology, such as deleting the word, are still
    // offered.
    morphy.fail = true;
    const AltMenu failed = BuildAltMenu({"кот", 0, 1, &r.list, nullptr, &morphy, true});
    EXPECT_FALSE(find(failed.items, "r_replacewordto_w_1"));
    EXPECT_TRUE(find(failed.items, "deleteselectedword_w"));
}

// The text of this command would be "SETNEWSYN:A=B:C=КОТ", which cannot be split back without
// doubt because the synonym holds both separators. The QVariant form carries the parts apart, so
// sub comes back whole.
TEST(SynAltMenuCommand, DataKeepsASynonymWithSeparatorsWhole)
{
    Replaced r;
    r.add("кот", "кошка", {"кот", "a=b:c"});
    const AltMenu m = BuildAltMenu({"кот", 0, 1, &r.list, nullptr, nullptr, true});
    const AltCommand c = AltCommand::FromVariant(find(m.items, "domenuselectqthsyn")->children[0].command.ToVariant());
    EXPECT_EQ(c.kind, "SETNEWSYN");
    EXPECT_EQ(c.sub, "A=B:C");
    EXPECT_EQ(c.value, "КОТ");
    EXPECT_EQ(c.tag, 0);
    // An action without data gives an empty command, so a handler can test IsEmpty before acting.
    EXPECT_TRUE(AltCommand::FromVariant(QVariant()).IsEmpty());
}

TEST(SynAltMenuCommand, AgreementPickAndFailures)
{
    FormsMorphy morphy;
    morphy.agreed = {"КОТОМ", " КОТУ "};
    // The callback returns an index into the agreed forms: 1 picks " КОТУ ", and the blanks around
    // it are trimmed.
    EXPECT_EQ(AgreeWord("КОТ", "ПСОМ", &morphy, [](int32_t) { return 1; }), "КОТУ");
    // In the three fallbacks from here on (no morphology, no agreed forms, a throwing transform)
    // the word comes back as it was given, not empty.
    EXPECT_EQ(AgreeWord("КОТ", "ПСОМ", nullptr, [](int32_t) { return 0; }), "КОТ");
    morphy.agreed.clear();
    EXPECT_EQ(AgreeWord("КОТ", "ПСОМ", &morphy, [](int32_t) { return 0; }), "КОТ");
    morphy.fail = true;
    EXPECT_EQ(AgreeWord("КОТ", "ПСОМ", &morphy, [](int32_t) { return 0; }), "КОТ");
}

// A noun of another gender, which the transform cannot agree, takes a plural pattern's case without the
// gender; a pattern that may be singular leaves it as written.
TEST(SynAltMenuCommand, AnotherGendersNounAgreesWithAPluralOnly)
{
    FormsMorphy morphy;
    morphy.readings["СТРАН"] = {{"С", {"жр", "мн", "рд"}}};
    morphy.readings["СТРАНЫ"] = {{"С", {"жр", "ед", "рд"}}, {"С", {"жр", "мн", "им"}}};
    // The lookup key has lost the gender: the pattern's жр, мн, рд becomes мн,рд, since a noun of
    // another gender has no form for жр.
    morphy.formsFor["ГОСУДАРСТВО:С:мн,рд"] = QStringList{"ГОСУДАРСТВ"};
    morphy.formsFor["ГОСУДАРСТВО:С:мн,им"] = QStringList{"ГОСУДАРСТВА"};
    const auto first = [](int32_t) { return 0; };
    EXPECT_EQ(AgreeWord("ГОСУДАРСТВО", "СТРАН", &morphy, first), "ГОСУДАРСТВ");
    // СТРАНЫ can be read as singular or as plural. A form for мн,им is on hand above, so the
    // unchanged result comes from the singular reading and not from a lack of forms.
    EXPECT_EQ(AgreeWord("ГОСУДАРСТВО", "СТРАНЫ", &morphy, first), "ГОСУДАРСТВО");
    EXPECT_EQ(AgreeWord("ГОСУДАРСТВО", "ПСОМ", &morphy, first), "ГОСУДАРСТВО");
    // The transform's own forms come first.
    morphy.agreed = {"ГОСУДАРСТВАМ"};
    EXPECT_EQ(AgreeWord("ГОСУДАРСТВО", "СТРАН", &morphy, first), "ГОСУДАРСТВАМ");
}

// The highlight belongs to the word, not to one entry. Rekeying entry 0 leaves entry 1 still
// carrying КОТ, so it stays; rekeying entry 1 takes away the last carrier and asks for its
// removal.
TEST(SynAltMenuCommand, ApplyRekeysAndUnhighlightsOnlyTheLastCarrier)
{
    Replaced r;
    r.add("кот", "кошка", {"кот", "котяра"});
    r.add("кот", "котик", {"кот"});
    AltApply a = ApplyNewWord(&r.list, 0, "КОТЯРА");
    EXPECT_TRUE(a.entryChanged);
    EXPECT_FALSE(a.unhighlight);
    EXPECT_EQ(r.list[0].key, "КОТЯРА");
    a = ApplyNewWord(&r.list, 1, "КОШАК");
    EXPECT_TRUE(a.unhighlight);
    // A tag past the list (cleared meanwhile) touches nothing.
    a = ApplyNewWord(&r.list, 5, "ПЁС");
    EXPECT_FALSE(a.entryChanged);
    EXPECT_FALSE(a.unhighlight);
}

// Blanks around the word are accepted and blanks inside are not. "ёж" passes here although the
// base's own word rule turns words with ё into an empty string, so the two rules must not be
// merged.
TEST(SynAltMenuDialog, ReplacementWordRules)
{
    const struct {
        QString text;
        bool ok;
    } cases[] = {{"кот", true},   {"  кот ", true}, {"", false},      {"   ", false},     {"два слова", false},
                 {"ёж", true},   {"don't", true},  {"из-за", true},  {"a_1", true},      {"кот!", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsAcceptableReplacementWord(c.text), c.ok) << c.text.toStdString();
    for (QChar ch : QStringLiteral("()[]"))
        EXPECT_TRUE(IsRefusedReplacementChar(ch));
    EXPECT_FALSE(IsRefusedReplacementChar(u'a'));
    // Only the capital of the first letter is carried over to the new word, and it works across
    // alphabets: "Dog" and "кот" give "Кот".
    EXPECT_EQ(KeepCapital("Кошка", "кот"), "Кот");
    EXPECT_EQ(KeepCapital("кошка", "кот"), "кот");
    EXPECT_EQ(KeepCapital("Dog", "кот"), "Кот");
    EXPECT_EQ(KeepCapital("Ёж", "кот"), "Кот");
}
