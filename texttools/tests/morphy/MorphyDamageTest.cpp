// Truncated and mutated dictionaries: every question ends in an answer or an error, never a crash, a
// hang or a read past the data (the sanitizer build checks the last).
#include "MorphyTestSupport.h"

#include "foundation/core/AtomicFile.h"

#include <QFile>

#include <random>

using namespace morphytest;

namespace {

const char *const kWords[] = {"КОТА", "СТАЛИ", "КОШКИ", "ПОНАИЛУЧШИЙ", "МЕГАКОШКАМ", "ХКОШКИ", "ХСТАЛИ", "ЩЩ"};

// Rewrites the file in place (no atomic save: the copies are many and throwaway).
void Overwrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Asks everything of an engine over the damaged set; counts the errors.
int AskAll(const QString &dir, bool memory)
{
    int errors = 0;
    std::unique_ptr<TMorphy> morphy;
    try {
        morphy = Open(dir, QStringLiteral("rus"), memory);
    } catch (const std::runtime_error &) {
        return 1;
    }
    for (const char *w : kWords) {
        const QString word = QString::fromUtf8(w);
        delete morphy->GetBaseForm(word); // never raises
        try {
            delete morphy->GetAllForms(word);
            delete morphy->GetGramInfo(word);
            delete morphy->TransformWordByPatternWord(QStringLiteral("КОТ"), word);
        } catch (const std::runtime_error &) {
            ++errors;
        }
    }
    return errors;
}

// Runs `damage` (path of the file, its good bytes, fixture folder) over the file of the parameter in a
// sparse and in a tree dictionary.
class MorphyDamage : public ::testing::TestWithParam<const char *> {
protected:
    template <typename Fn>
    void ForBothEncodings(Fn &&damage)
    {
        for (bool tree : {false, true}) {
            qx::MorphyFixtureOptions o;
            o.tree = tree;
            const Fixture f = WriteFixture(HandTable(), o);
            const QString path = f.File(GetParam());
            QByteArray good;
            ASSERT_TRUE(qx::ReadWholeFile(path, good));
            damage(path, good, f.Path());
        }
    }
};

TEST_P(MorphyDamage, TruncatedCopies)
{
    ForBothEncodings([](const QString &path, const QByteArray &good, const QString &dir) {
        int errors = 0;
        for (qsizetype length = 0; length < good.size(); length += 1 + good.size() / 60) {
            Overwrite(path, good.left(length));
            errors += AskAll(dir, length % 2);
        }
        EXPECT_GT(errors, 0);
    });
}

TEST_P(MorphyDamage, MutatedCopies)
{
    std::mt19937 random(20261214);
    ForBothEncodings([&](const QString &path, const QByteArray &good, const QString &dir) {
        for (int round = 0; round < 120; ++round) {
            QByteArray bad = good;
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i) {
                // Mostly past the header, where a mutation still opens the file.
                const qsizetype at = good.size() > 160 && random() % 4 ? 128 + random() % (good.size() - 128)
                                                                      : random() % good.size();
                bad[at] = char(random() % 4 ? random() & 0xFF : bad[at] ^ (1 << (random() % 8)));
            }
            Overwrite(path, bad);
            AskAll(dir, round % 2);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Files, MorphyDamage, ::testing::Values("common_aut", "predict_aut", "morph_data"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
