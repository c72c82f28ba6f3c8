// The synonymizer window rewrites the two paragraphs a new user tried, with dictionaries built from
// Debian's open data (a slice: the paragraphs' lemmas, their MyThes entries and the synonyms those give),
// and lt-proc reads every rewriting as right: each replaced word of the original's part of speech, each
// adjective still agreeing with its noun (an English article or determiner with its noun), an English
// synonym from a sense of the word's class, the word the analyser does not know left alone, the
// prepositional case kept after о, and words with ё replaced whole.
#include "texttools/tests/OpenDictsSlice.h"
#include "texttools/tests/SynReadings.h"
#include "texttools/tests/synonymizer/SynFixture.h"

#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "texttools/synonymizer/OpenDicts.h"
#include "texttools/synonymizer/SynWordChars.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QTest>

using namespace synfix;

namespace {

const char *kIssueRussian = "Большая собака быстро бежала по долгой дороге к новому дому. Молодой доктор написал "
                            "интересную книгу о серьёзной работе. Мы видели красивую картину. Весёлая девочка "
                            "рассказала о далёкой стране.";
const char *kIssueEnglish = "The big dog quickly ran on the old road to the new house. A young doctor wrote an "
                            "interesting book about important work. We saw beautiful pictures.";

// The dictionaries of a slice in the data root (texttools/tests/OpenDictsSlice.h): the lemmas lt-proc
// reads in `text`, the thesaurus's entries of those lemmas and of their synonyms, and every single-word
// synonym they give. The entries go to `entries`.
void buildSlice(int language, const DataRoot &root, const QString &text,
                QHash<QString, qx::opendicts::ThesaurusEntry> &entries)
{
    QString error;
    qx::opendicts::Sources sources = qx::opendicts::DefaultSources(language);
    ASSERT_TRUE(qx::opendicts::MissingPackages(sources).isEmpty());
    ASSERT_TRUE(synslice::Slice(language, text, root.path("thesaurus.dat"), sources, &entries, &error))
        << error.toStdString();
    qx::opendicts::BuildRequest request;
    request.language = language;
    request.sources = sources;
    request.morphyFolder = root.path("projects/phpmorphy/dicts/");
    request.baseFolder = root.path(language == 1 ? "projects/synlib/base_en/" : "projects/synlib/base/");
    request.baseFile = TSynonimizer::MainBaseFile();
    qx::opendicts::BuildProgress progress;
    const qx::opendicts::BuildResult made = qx::opendicts::Build(request, progress, {});
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
}

// The window over the data root with the morphology on: the result of a run of `text` with `seed`.
QString rewriteInWindow(const QString &text, uint64_t seed)
{
    auto model = std::make_unique<qx::SynRunModel>(settings({{"SynonimizerphpMorphyLib/usephpmorphy", "1"}}));
    model->SetRandomSeed(seed);
    TSynonimizerTextForm form(nullptr, std::move(model));
    form.resize(800, 600);
    form.show();
    QApplication::setActiveWindow(&form);
    EXPECT_TRUE(qx::test::WaitFor([&] { return !form.Model().Initializing(); }));
    EXPECT_EQ(form.Model().Engine().InitState(), 2) << form.Model().Engine().InitError().toStdString();
    EXPECT_NE(form.Model().Engine().GetMorphy(), nullptr);
    form.OriginalSource()->setText(text);
    form.OriginalSource()->setFocus();
    QTest::keyClick(form.OriginalSource(), Qt::Key_F9);
    EXPECT_TRUE(qx::test::WaitFor([&] { return form.Model().Busy() || !form.ResultSource()->text().isEmpty(); }));
    EXPECT_TRUE(qx::test::WaitFor([&] { return !form.Model().Busy(); }));
    return form.ResultSource()->text();
}

void checkRewritings(int language, const QString &text)
{
    DataRoot root;
    QHash<QString, qx::opendicts::ThesaurusEntry> entries;
    buildSlice(language, root, text, entries);
    if (::testing::Test::HasFatalFailure())
        return;
    QVector<synread::Word> before;
    QString error;
    ASSERT_TRUE(synread::Read(language, text, before, true, &error)) << error.toStdString();
    int replaced = 0;
    for (uint64_t seed : {1, 2, 3, 4}) {
        const QString result = rewriteInWindow(text, seed);
        SCOPED_TRACE(result.toStdString());
        QVector<synread::Word> after;
        ASSERT_TRUE(synread::Read(language, result, after, false, &error)) << error.toStdString();
        synread::Figures f;
        ASSERT_TRUE(synread::Compare(language, before, after, f)) << "a word was split or joined";
        EXPECT_EQ(f.samePos, f.replaced) << f.faults.join(" | ").toStdString();
        EXPECT_EQ(f.agreeing, f.phrases) << f.faults.join(" | ").toStdString();
        // a young doctor, an interesting book; большая собака, долгой дороге, новому дому...
        EXPECT_GE(f.phrases, language == 1 ? 2 : 5);
        replaced += f.replaced;
        // The words of a phrase after о: its adjectives and its noun.
        QSet<qsizetype> afterO;
        for (qsizetype i = 0; i + 1 < before.size(); ++i)
            if (before[i].text == u"о")
                for (qsizetype j = i + 1; j < before.size() && !afterO.contains(j); ++j) {
                    afterO.insert(j);
                    if (!std::any_of(before[j].readings.begin(), before[j].readings.end(), synread::AdjectiveLike))
                        break;
                }
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (!synread::Changed(before[i], after[i]))
                continue;
            const std::string change = before[i].text.toStdString() + " -> " + after[i].text.toStdString();
            // A word the analyser does not know stays.
            EXPECT_FALSE(before[i].readings.isEmpty()) << change;
            // After о the prepositional case.
            if (afterO.contains(i))
                EXPECT_TRUE(std::any_of(after[i].readings.begin(), after[i].readings.end(),
                                        [](const synread::Reading &r) { return r.Has("prp"); }))
                    << change;
            // An English synonym of a sense of the class the word has in context.
            if (language == 1 && !before[i].inContext.isEmpty()) {
                const synread::Reading &was = before[i].inContext.front();
                const QString wordClass = synread::ClassOf(1, was);
                const qx::opendicts::ThesaurusEntry e = entries.value(qx::synonymizer::FoldYo(was.lemma.toLower()));
                bool fromSense = false;
                for (const synread::Reading &r : after[i].readings)
                    for (qsizetype k = 0; k < e.synonyms.size(); ++k)
                        fromSense = fromSense || (e.synonyms[k] == r.lemma.toLower() && k < e.classes.size() &&
                                                  e.classes[k].contains(wordClass));
                EXPECT_TRUE(fromSense) << change << " (" << wordClass.toStdString() << ")";
            }
        }
        if (language == 0)
            EXPECT_TRUE(result.contains("Молодой доктор") || result.contains("Молодой врач"))
                << "Молодой, unknown to the analyser, stays";
        else
            EXPECT_TRUE(result.contains(" saw ")) << "saw: the past of see or a noun";
    }
    EXPECT_GE(replaced, 8) << "four rewritings";
}

} // namespace

TEST(SynWindowParagraphs, TheIssuesRussianParagraphReadsRight)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // lt-proc, lt-paradigm and the disambiguator run as children
    checkRewritings(0, QString::fromUtf8(kIssueRussian));
}

TEST(SynWindowParagraphs, TheIssuesEnglishParagraphReadsRight)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    qx::test::Language english(TLacaleAppObject::English);
    checkRewritings(1, QString::fromUtf8(kIssueEnglish));
}
