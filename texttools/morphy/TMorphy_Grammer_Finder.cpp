/*
 * Reads a word's grammar from its records and uses one word's grammar to choose forms of another.
 * For a transform, FindGrammer gives the readings of the pattern word, CarriedOf reduces each to
 * the grammemes that matter, and castFormByGramInfo goes through the flexion models of the target
 * word for ancodes that match. Models come from the engine's runtime gram info, which keeps them
 * by offset, so repeated passes over the same records do not read the file again.
 */
#include "TMorphy_Grammer_Finder.h"

#include "TMorphy.h"
#include "TMorphy_GramInfo.h"
#include "TMorphy_GramTab.h"
#include "TMorphy_GrammemsProvider.h"
#include "TMorphy_Morphier_Common.h"
#include "TMorphy_Morphier_Helper.h"

#include <algorithm>

namespace {
QStringList grammemsOf(const TMorphy_GramTab *tab, int ancode)
{
    // A record may have a negative common_ancode; it then adds no grammemes and the table is not
    // asked.
    if (ancode < 0)
        return {};
    const QStringList *list = tab->GetGrammems(ancode);
    return list ? *list : QStringList();
}
} // namespace

QVector<QVector<TMorphy_Reading>> TMorphy_Grammer_Finder::FindGrammer(const QByteArray &word)
{
    QVector<QVector<TMorphy_Reading>> out;
    // Readings need only the form number and the ancodes, so the records are decoded without base
    // affixes.
    const std::optional<TMorphy_AnnotRecords> records = m_morphy->Morphier()->FindWordAny(word, false);
    if (!records)
        return out;
    for (const TMorphy_AnnotRecord &r : *records)
        if (std::optional<QVector<TMorphy_Reading>> readings = ReadingsOf(r))
            out.append(std::move(*readings));
    return out;
}

std::optional<QVector<TMorphy_Reading>> TMorphy_Grammer_Finder::ReadingsOf(const TMorphy_AnnotRecord &r)
{
    TMorphy_GramInfoRuntime *info = m_morphy->GramInfo();
    const TMorphy_GramTab *tab = m_morphy->GramTab();
    const TMorphy_AncodeGroups &groups = info->ReadAncodesKept(r);
    // form_no is an index into the groups: with 3 groups, 0 to 2 have readings and 3 gives none.
    if (r.form_no >= groups.size())
        return std::nullopt;
    const QStringList common = grammemsOf(tab, r.common_ancode);
    QVector<TMorphy_Reading> readings;
    for (uint16_t ancode : groups[r.form_no]) {
        TMorphy_Reading reading;
        reading.pos = tab->GetPartOfSpeech(ancode);
        reading.grammems = common + grammemsOf(tab, ancode);
        // Stable, so grammemes that differ only in case keep their order, the record's common ones
        // before the ancode's own.
        std::stable_sort(reading.grammems.begin(), reading.grammems.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        reading.form_no = r.form_no;
        readings.append(reading);
    }
    return readings;
}

QStringList TMorphy_Grammer_Finder::CarriedOf(const TMorphy_Reading &reading)
{
    const QStringList &carried = m_morphy->GrammemsProvider()->GetGrammems();
    QStringList wanted;
    for (const QString &g : reading.grammems)
        if (carried.isEmpty() || carried.contains(g))
            wanted.append(g);
    return wanted;
}

QVector<TMorphy_CastForm> TMorphy_Grammer_Finder::castFormByGramInfo(const QByteArray &word,
                                                                     const TMorphy_AnnotRecords &records, bool unique,
                                                                     const QStringList &wanted, const QString &pos)
{
    QVector<TMorphy_CastForm> out;
    TMorphy_GramInfoRuntime *info = m_morphy->GramInfo();
    const TMorphy_GramTab *tab = m_morphy->GramTab();
    for (const TMorphy_AnnotRecord &r : records) {
        const TMorphy_AncodeGroups &groups = info->ReadAncodesKept(r);
        const QVector<QByteArray> &affixes = info->ReadFlexiaData(r);
        const QStringList common = grammemsOf(tab, r.common_ancode);
        // Takes the word's own affixes off, leaving the base to which each form's affixes are
        // added below.
        const auto bp = TMorphy_Morphier_Helper::GetBaseAndPrefix(word, r.cplen, r.plen, r.flen);
        int formNo = 0;
        for (qsizetype j = 0; j < groups.size(); ++j) {
            for (uint16_t ancode : groups[j]) {
                // Counts ancodes across all groups, before the filters, so skipped ones use up a
                // number too. With groups of 2 and 1 ancodes, the ancode of group 1 gets number 2.
                const int thisForm = formNo++;
                if (tab->GetPartOfSpeech(ancode) != pos)
                    continue;
                const QStringList grammems = grammemsOf(tab, ancode) + common;
                // An empty wanted list passes every ancode, so then the part of speech alone
                // decides.
                if (!std::all_of(wanted.begin(), wanted.end(), [&](const QString &g) { return grammems.contains(g); }))
                    continue;
                // Group j owns the affix pair at 2j and 2j + 1, so group 1 takes affixes[2] and
                // affixes[3]; an affix beyond the end of the list counts as empty.
                const QByteArray p = 2 * j < affixes.size() ? affixes[2 * j] : QByteArray();
                const QByteArray s = 2 * j + 1 < affixes.size() ? affixes[2 * j + 1] : QByteArray();
                const QByteArray form = MorphyTrim(bp.prefix) + MorphyTrim(p) + MorphyTrim(bp.base) + MorphyTrim(s);
                if (unique && std::any_of(out.begin(), out.end(), [&](const TMorphy_CastForm &f) { return f.form == form; }))
                    continue;
                out.append({form, thisForm, pos, grammems});
            }
        }
    }
    return out;
}

QVector<TMorphy_CastForm> TMorphy_Grammer_Finder::TransformWordByPatternWord(const QByteArray &word,
                                                                             const QByteArray &pattern, bool unique)
{
    QVector<TMorphy_CastForm> out;
    // The target word is looked up once and its records serve every reading of the pattern; if it
    // is not found, the pattern is not looked up at all.
    const std::optional<TMorphy_AnnotRecords> records = m_morphy->Morphier()->FindWordAny(word, true);
    if (!records)
        return out;
    for (const QVector<TMorphy_Reading> &readings : FindGrammer(pattern)) {
        for (const TMorphy_Reading &reading : readings) {
            for (const TMorphy_CastForm &f : castFormByGramInfo(word, *records, unique, CarriedOf(reading), reading.pos)) {
                // castFormByGramInfo drops repeats only within one call, and two readings of the
                // pattern can lead to the same form, so the check is made again across calls.
                if (unique && std::any_of(out.begin(), out.end(), [&](const TMorphy_CastForm &o) { return o.form == f.form; }))
                    continue;
                out.append(f);
            }
        }
    }
    return out;
}
