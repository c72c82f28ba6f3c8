// The program's morphology for the synonymizer: the dictionaries' engine (TMorphy) behind the
// synonymizer's interface. It is the factory used unless another one was installed.
#include "SynMorphology.h"
#include "texttools/morphy/TMorphy.h"

#include <mutex>

namespace {

// Forwards each call to one TMorphy object made with the adapter. The TValList results pass
// through untouched, so a caller has the same duties towards them as with TMorphy itself.
class MorphySynMorphology : public qx::SynMorphology {
public:
    MorphySynMorphology(TValList *options, const QString &lang, const QString &dictFolder)
        : m_morphy(options, lang, dictFolder)
    {
    }
    TValList *GetBaseForm(const QString &word) override { return m_morphy.GetBaseForm(word); }
    TValList *TransformWordByPatternWord(const QString &word, const QString &pattern, bool unique) override
    {
        return m_morphy.TransformWordByPatternWord(word, pattern, unique);
    }
    TValList *GetAllForms(const QString &word) override { return m_morphy.GetAllForms(word); }
    TValList *Options() override { return m_morphy.Options(); }
    std::optional<QVector<qx::SynLexeme>> Lexemes(const QString &word) override
    {
        // The optional is filled on each return: a word without lexemes gives an empty list, not
        // an empty optional.
        QVector<qx::SynLexeme> out;
        for (const TMorphy_Lexeme &l : m_morphy.GetLexemes(word)) {
            qx::SynLexeme lexeme{l.normalForm, {}};
            for (const TMorphy_Reading &r : l.readings)
                lexeme.readings.append({r.pos, r.grammems});
            out.append(std::move(lexeme));
        }
        return out;
    }
    QStringList FormsFor(const QString &word, const qx::SynReading &reading) override
    {
        // A reading is handed over as part of speech and grammemes, the same two fields that
        // Lexemes copies out.
        TMorphy_Reading r;
        r.pos = reading.pos;
        r.grammems = reading.grammems;
        return m_morphy.CastWordByReading(word, r);
    }

private:
    TMorphy m_morphy;
};

std::mutex g_lock;
qx::SynMorphologyFactory g_factory;
// Kept apart from g_factory so that an empty factory counts as installed too: it is then returned
// as it is, and the built-in one does not step in.
bool g_installed = false;

} // namespace

void qx::SetDefaultSynMorphologyFactory(SynMorphologyFactory factory)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_factory = std::move(factory);
    g_installed = true;
}

qx::SynMorphologyFactory qx::DefaultSynMorphologyFactory()
{
    // The factory is copied under the lock and called after it is released, so making a morphology
    // does not hold up other threads here.
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_installed)
        return g_factory;
    return [](TValList *options, const QString &lang, const QString &dictFolder) {
        return std::unique_ptr<qx::SynMorphology>(new MorphySynMorphology(options, lang, dictFolder));
    };
}
