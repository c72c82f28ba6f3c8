/*
 * Composes word forms by cutting a word down to its base and putting other affixes around it.
 * GetBaseAndPrefix makes the cut from a record's lengths; ComposeForms then uses the affix pairs
 * of the record's model, and ComposeBaseForms the base affixes stored in the record itself.
 */
#include "TMorphy_Morphier_Helper.h"

#include "TMorphy_GramInfo.h"

TMorphy_Morphier_Helper::BaseAndPrefix TMorphy_Morphier_Helper::GetBaseAndPrefix(const QByteArray &word, int cplen,
                                                                                 int plen, int flen)
{
    BaseAndPrefix out;
    if (cplen == 0 && plen == 0 && flen == 0) {
        out.base = word;
        return out;
    }
    // For 7 bytes with cplen 0, plen 2 and flen 2, this leaves 5 bytes and the next step 3.
    // Lengths beyond the word give an empty base.
    out.base = word.mid(std::min<qsizetype>(cplen + plen, word.size()));
    if (flen >= 1)
        out.base = out.base.size() > flen ? out.base.left(out.base.size() - flen) : QByteArray();
    if (cplen > 0)
        out.prefix = word.left(cplen);
    return out;
}

QVector<QByteArray> TMorphy_Morphier_Helper::ComposeForms(const QByteArray &word, const TMorphy_AnnotRecords &records)
{
    QVector<QByteArray> forms;
    for (const TMorphy_AnnotRecord &r : records) {
        const BaseAndPrefix bp = GetBaseAndPrefix(word, r.cplen, r.plen, r.flen);
        const QVector<QByteArray> &affixes = m_gramInfo->ReadFlexiaData(r);
        // Stops before an unpaired last affix.
        for (qsizetype j = 0; 2 * j + 1 < affixes.size(); ++j)
            MorphyAppendOnce(forms, bp.prefix + affixes[2 * j] + bp.base + affixes[2 * j + 1]);
    }
    return forms;
}

QVector<QByteArray> TMorphy_Morphier_Helper::ComposeBaseForms(const QByteArray &word,
                                                              const TMorphy_AnnotRecords &records)
{
    QVector<QByteArray> forms;
    for (const TMorphy_AnnotRecord &r : records) {
        // Form 0 is the normal form, so the word itself is the answer.
        if (r.form_no == 0) {
            MorphyAppendOnce(forms, word);
            continue;
        }
        const BaseAndPrefix bp = GetBaseAndPrefix(word, r.cplen, r.plen, r.flen);
        MorphyAppendOnce(forms, MorphyTrim(bp.prefix) + MorphyTrim(r.base_prefix) + MorphyTrim(bp.base) +
                                    MorphyTrim(r.base_suffix));
    }
    return forms;
}
