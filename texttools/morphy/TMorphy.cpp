/*
 * Answers questions about a word by encoding it into the dictionary's code page, finding its
 * annotation records and composing forms or readings from them. The constructor recovers the file
 * set, then opens the automata and grammar tables that the helper and finder work on. The morphier
 * and the grammems provider are created on first use, so even lookups change the engine's state.
 * Results are decoded back to QString, and a word that cannot be encoded gives an empty result.
 */
#include "TMorphy.h"

#include "TMorphy_FSA.h"
#include "TMorphy_FilesBundle.h"
#include "TMorphy_FilesCollector.h"
#include "TMorphy_GramInfo.h"
#include "TMorphy_GramTab.h"
#include "TMorphy_Grammer_Finder.h"
#include "TMorphy_GrammemsProvider.h"
#include "TMorphy_Morphier_Helper.h"
#include "MorphologySet.h"
#include "MorphyError.h"
#include "MorphyStrings.h"

#include "foundation/core/DataFolder.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/core/ValList.h"

#include <QDir>

namespace {
// Backslashes are replaced before the path is tested, so "dicts\ru" becomes "dicts/ru" and is then
// placed under the data root.
QString folderOf(const QString &dictFolder)
{
    QString folder = dictFolder;
    folder.replace(u'\\', u'/');
    if (!QDir::isAbsolutePath(folder))
        folder = qx::DataPath(folder);
    return folder;
}

// A missing option is off. A text is off when blank, "0" or "false" in any case, so "no" counts as
// on; other values are on when non-zero or true.
bool optionOn(const TValList *options, const char *key)
{
    const TVal *v = options->GetVal(QLatin1String(key));
    if (!v)
        return false;
    if (v->Tag() == vtString) {
        const QString s = v->AsString().trimmed();
        return !s.isEmpty() && s != u"0" && s.compare(u"false", Qt::CaseInsensitive) != 0;
    }
    return v->AsInt64() != 0 || v->AsBoolean();
}

TValList *addStrings(TValList *list, const QStringList &items)
{
    for (const QString &s : items)
        list->GetZVal(QString())->SetData(s);
    return list;
}
} // namespace

// Takes ownership of `options` at once, so they are freed even when a later step throws, as are
// the parts built so far. The order matters: the collector needs the options, the files need the
// bundle and collector, and the helper needs both grammar tables.
TMorphy::TMorphy(TValList *options, const QString &lang, const QString &dictFolder)
    : m_options(options ? options : new TValList)
{
    RebuildOptionsList();
    m_bundle = std::make_unique<TMorphy_FilesBundle>(folderOf(dictFolder), lang);
    // A placement of the set that a killed build or download left is finished or undone before any file
    // of it is opened; a set that stays half placed is not read at all.
    QString why;
    if (!qx::RecoverMorphologySet(m_bundle->getFolder(), m_bundle->getLang(), &why))
        qx::MorphyFail(qx::ProgramText(qx::str::morphy_set_not_whole, {m_bundle->getFolder(), why}));
    m_collector = std::make_unique<TMorphy_FilesCollector>(optionOn(m_options.get(), "STORAGE_DICTS"));
    m_fsa = std::make_unique<TMorphy_FSA>(m_collector->OpenFile(m_bundle->getCommonAutomatFile(), true));
    m_predictFsa = std::make_unique<TMorphy_FSA>(m_collector->OpenFile(m_bundle->getPredictAutomatFile(), true));
    m_gramInfo = std::make_unique<TMorphy_GramInfoRuntime>(m_collector->OpenFile(m_bundle->getGramInfoFile(), true),
                                                          *m_bundle);
    m_gramTab = std::make_unique<TMorphy_GramTab>(m_collector->OpenFile(m_bundle->getGramTabFileWithTextIds(), true));
    // The code page is known only after the grammar information file is open, since that file
    // names the encoding.
    m_codePage = std::make_unique<qx::MorphyCodePage>(m_gramInfo->GetEncoding());
    m_helper = std::make_unique<TMorphy_Morphier_Helper>(m_gramInfo.get(), m_gramTab.get(), m_bundle.get());
    m_grammerFinder = std::make_unique<TMorphy_Grammer_Finder>(this);
}

TMorphy::~TMorphy()
{
    // The morphier hands its decoder back from the helper, so it goes first.
    m_morphier.reset();
}

// Adds a default only where the key is absent, so a caller's explicit 0 keeps that prediction
// switched off.
void TMorphy::RebuildOptionsList()
{
    for (const char *key : {"USE_PREDICT_BY_SUFFIX", "USE_PREDICT_BY_DB"})
        if (!m_options->ValExists(QLatin1String(key)))
            m_options->AddVal(QLatin1String(key))->SetData(int32_t(1));
}

QString TMorphy::GetEncoding() const
{
    return m_gramInfo->GetEncoding();
}

// The four switches are read once, when the morphier is created. Changing them through Options()
// afterwards does not affect an existing morphier.
TMorphy_Morphier_Common *TMorphy::Morphier()
{
    if (!m_morphier) {
        TMorphy_Options o;
        o.onlyPredict = optionOn(m_options.get(), "ONLY_PREDICT");
        o.ignorePredict = optionOn(m_options.get(), "IGNORE_PREDICT");
        o.predictBySuffix = optionOn(m_options.get(), "USE_PREDICT_BY_SUFFIX");
        o.predictByDb = optionOn(m_options.get(), "USE_PREDICT_BY_DB");
        m_morphier = std::make_unique<TMorphy_Morphier_Common>(m_fsa.get(), m_predictFsa.get(), m_gramInfo.get(),
                                                               m_helper.get(), o);
    }
    return m_morphier.get();
}

TMorphy_GrammemsProvider *TMorphy::GrammemsProvider()
{
    if (!m_grammems)
        m_grammems = std::make_unique<TMorphy_GrammemsProvider>(*m_bundle);
    return m_grammems.get();
}

TValList *TMorphy::forms(const QVector<QByteArray> &list) const
{
    auto *out = new TValList;
    for (const QByteArray &form : list)
        out->GetZVal(QString())->SetData(m_codePage->Decode(form));
    return out;
}

// Gives nullopt both for a word the code page cannot hold and for one not found. `bytes` returns
// the encoded word, which callers need again to compose forms from the records.
std::optional<TMorphy_AnnotRecords> TMorphy::recordsOf(const QString &word, bool withBase, QByteArray &bytes)
{
    if (!EncodeWord(word, bytes))
        return std::nullopt;
    return Morphier()->FindWordAny(bytes, withBase);
}

TValList *TMorphy::GetBaseForm(const QString &word)
{
    // Only std::runtime_error becomes an empty list here; other exceptions still propagate.
    // GetAllForms has no such guard.
    try {
        QByteArray bytes;
        const auto records = recordsOf(word, true, bytes);
        return records ? forms(m_helper->ComposeBaseForms(bytes, *records)) : new TValList;
    } catch (const std::runtime_error &) {
        return new TValList;
    }
}

TValList *TMorphy::GetAllForms(const QString &word)
{
    QByteArray bytes;
    const auto records = recordsOf(word, false, bytes);
    return records ? forms(m_helper->ComposeForms(bytes, *records)) : new TValList;
}

TValList *TMorphy::GetGramInfo(const QString &word)
{
    auto out = std::make_unique<TValList>();
    QByteArray bytes;
    if (word.isEmpty() || !EncodeWord(word, bytes))
        return out.release();
    // Called for its effect: the morphier exists before the finder, which holds a pointer to this
    // engine, is asked.
    Morphier();
    for (const QVector<TMorphy_Reading> &readings : m_grammerFinder->FindGrammer(bytes)) {
        TValList *record = out->AddValList(QString());
        for (const TMorphy_Reading &reading : readings) {
            TValList *entry = record->AddValList(QString());
            entry->AddVal(QStringLiteral("pos"))->SetData(reading.pos);
            addStrings(entry->AddValList(QStringLiteral("grammems")), reading.grammems);
            // The form number is stored as text here, whereas TransformWordByPatternWord stores it
            // as an integer.
            entry->AddVal(QStringLiteral("form_no"))->SetData(QString::number(reading.form_no));
        }
    }
    return out.release();
}

TValList *TMorphy::TransformWordByPatternWord(const QString &word, const QString &pattern, bool unique)
{
    auto out = std::make_unique<TValList>();
    QByteArray wordBytes;
    QByteArray patternBytes;
    if (!EncodeWord(word, wordBytes) || !EncodeWord(pattern, patternBytes))
        return out.release();
    Morphier();
    // The word is looked up first, so an unknown one returns before the grammems provider has to
    // be created.
    if (!m_morphier->FindWordAny(wordBytes, true))
        return out.release();
    GrammemsProvider();
    for (const TMorphy_CastForm &f : m_grammerFinder->TransformWordByPatternWord(wordBytes, patternBytes, unique)) {
        // With `unique` the list holds bare texts; otherwise each form becomes an entry with its
        // number, part of speech and grammems.
        if (unique) {
            out->GetZVal(QString())->SetData(m_codePage->Decode(f.form));
            continue;
        }
        TValList *entry = out->AddValList(QString());
        entry->AddVal(QStringLiteral("form"))->SetData(m_codePage->Decode(f.form));
        entry->AddVal(QStringLiteral("form_no"))->SetData(int32_t(f.form_no));
        entry->AddVal(QStringLiteral("pos"))->SetData(f.pos);
        addStrings(entry->AddValList(QStringLiteral("grammems")), f.grammems);
    }
    return out.release();
}

QVector<TMorphy_Lexeme> TMorphy::GetLexemes(const QString &word)
{
    QVector<TMorphy_Lexeme> out;
    QByteArray bytes;
    if (word.isEmpty() || !EncodeWord(word, bytes))
        return out;
    // Searches the dictionary alone rather than through FindWordAny, so a predicted reading does
    // not turn into a lemma.
    const std::optional<TMorphy_AnnotRecords> records = Morphier()->FindInDictionary(bytes, true);
    if (!records)
        return out;
    for (const TMorphy_AnnotRecord &r : *records) {
        std::optional<QVector<TMorphy_Reading>> readings = m_grammerFinder->ReadingsOf(r);
        if (!readings)
            continue;
        // Composes from this one record, so that the normal form belongs to the same lemma as the
        // readings beside it. The word itself stands in when no normal form comes out. Records
        // without readings were skipped above, so there may be fewer lexemes than records.
        const QVector<QByteArray> normal = m_helper->ComposeBaseForms(bytes, TMorphy_AnnotRecords{r});
        out.append({normal.isEmpty() ? word : m_codePage->Decode(normal.front()), std::move(*readings)});
    }
    return out;
}

QStringList TMorphy::CastWordByReading(const QString &word, const TMorphy_Reading &reading)
{
    QStringList out;
    QByteArray bytes;
    if (!EncodeWord(word, bytes))
        return out;
    const std::optional<TMorphy_AnnotRecords> records = Morphier()->FindInDictionary(bytes, true);
    if (!records)
        return out;
    GrammemsProvider();
    // The records come from `word`, while the grammems to match and the part of speech come from
    // `reading`; no pattern word is looked up.
    for (const TMorphy_CastForm &f :
         m_grammerFinder->castFormByGramInfo(bytes, *records, true, m_grammerFinder->CarriedOf(reading), reading.pos))
        out.append(m_codePage->Decode(f.form));
    return out;
}

TValList *TMorphy::GetAnnotRecords(const QString &word, bool withBase)
{
    auto out = std::make_unique<TValList>();
    QByteArray bytes;
    const auto records = recordsOf(word, withBase, bytes);
    // A word without records skips the loop and gives an empty list. The total goes into the first
    // entry only: with three records, entry 0 has "count" 3 and the other two have none.
    for (qsizetype i = 0; records && i < records->size(); ++i) {
        TValList *entry = out->AddValList(QString());
        records->at(i).AddToList(entry, *m_codePage);
        if (i == 0)
            entry->AddVal(QStringLiteral("count"))->SetData(int32_t(records->size()));
    }
    return out.release();
}
