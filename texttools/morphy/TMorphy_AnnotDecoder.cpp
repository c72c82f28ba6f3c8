/*
 * Turns the bytes of one annotation into records and can list a record's fields by name. Decode
 * reads the fixed-size records first and then, when the base is wanted, cuts the bytes behind them
 * into trimmed pieces and deals these out two per record. The pieces stay in the dictionary's own
 * encoding until AddToList converts them.
 */
#include "TMorphy_AnnotDecoder.h"

#include "MorphyCodePage.h"
#include "MorphyError.h"

#include "foundation/core/ValList.h"

using qx::MorphyU16;
using qx::MorphyU32;

QByteArray MorphyTrim(const QByteArray &bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    // The cast matters: where char is signed, bytes from 0x80 up would compare as negative and
    // national letters would be trimmed as blanks.
    while (from < to && uint8_t(bytes[from]) <= 0x20)
        ++from;
    while (to > from && uint8_t(bytes[to - 1]) <= 0x20)
        --to;
    return bytes.mid(from, to - from);
}

// N separators give N + 1 pieces, so empty input gives one empty piece. The separator must not be
// empty, or `from` would stop advancing.
QVector<QByteArray> TMorphy_AnnotDecoder::SplitPieces(const QByteArray &bytes, const QByteArray &separator)
{
    QVector<QByteArray> out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf(separator, from);
        if (at < 0) {
            out.append(MorphyTrim(bytes.mid(from)));
            break;
        }
        out.append(MorphyTrim(bytes.mid(from, at - from)));
        from = at + separator.size();
    }
    return out;
}

TMorphy_AnnotRecords TMorphy_AnnotDecoder::Decode(const QByteArray &annot, bool withBase) const
{
    TMorphy_AnnotRecords out;
    if (annot.size() < 4)
        return out;
    const char *p = annot.constData();
    const uint32_t stated = MorphyU32(p);
    const uint32_t fits = uint32_t((annot.size() - 4) / kRecordSize);
    // With 50 bytes and a stated count of 5, (50 - 4) / 22 = 2, so two records are read.
    const uint32_t n = std::min(stated, fits);
    out.reserve(int(n));
    for (uint32_t k = 0; k < n; ++k) {
        const char *r = p + 4 + kRecordSize * k;
        TMorphy_AnnotRecord rec;
        rec.offset = MorphyU32(r);
        rec.cplen = MorphyU16(r + 4);
        rec.plen = MorphyU16(r + 6);
        rec.flen = MorphyU16(r + 8);
        const uint16_t common = MorphyU16(r + 10);
        rec.common_ancode = common == 0xFFFF ? -1 : common;
        rec.forms_count = MorphyU16(r + 12);
        rec.packed_forms_count = MorphyU16(r + 14);
        rec.affixes_size = MorphyU16(r + 16);
        rec.form_no = MorphyU16(r + 18);
        rec.pos_id = MorphyU16(r + 20);
        out.append(rec);
    }
    if (withBase) {
        // Record k takes pieces 2k and 2k + 1, so record 1 takes pieces 2 and 3. Pieces that run
        // out become empty affixes, yet has_base is still set and AddToList lists both keys.
        const QVector<QByteArray> pieces = SplitPieces(annot.mid(4 + kRecordSize * n), m_separator);
        for (uint32_t k = 0; k < n; ++k) {
            const qsizetype i = 2 * qsizetype(k);
            out[k].base_prefix = i < pieces.size() ? pieces[i] : QByteArray();
            out[k].base_suffix = i + 1 < pieces.size() ? pieces[i + 1] : QByteArray();
            out[k].has_base = true;
        }
    }
    return out;
}

void TMorphy_AnnotRecord::AddToList(TValList *list, const qx::MorphyCodePage &codePage) const
{
    // The offset is a full u32; as an int32 it would turn negative from 2^31 up.
    list->AddVal(QStringLiteral("offset"))->SetData(int64_t(offset));
    list->AddVal(QStringLiteral("cplen"))->SetData(int32_t(cplen));
    list->AddVal(QStringLiteral("plen"))->SetData(int32_t(plen));
    list->AddVal(QStringLiteral("flen"))->SetData(int32_t(flen));
    if (common_ancode < 0)
        list->AddVal(QStringLiteral("common_ancode"))->SetData(QString());
    else
        list->AddVal(QStringLiteral("common_ancode"))->SetData(int32_t(common_ancode));
    list->AddVal(QStringLiteral("forms_count"))->SetData(int32_t(forms_count));
    list->AddVal(QStringLiteral("packed_forms_count"))->SetData(int32_t(packed_forms_count));
    list->AddVal(QStringLiteral("affixes_size"))->SetData(int32_t(affixes_size));
    list->AddVal(QStringLiteral("form_no"))->SetData(int32_t(form_no));
    list->AddVal(QStringLiteral("pos_id"))->SetData(int32_t(pos_id));
    if (has_base) {
        list->AddVal(QStringLiteral("base_prefix"))->SetData(codePage.Decode(base_prefix));
        list->AddVal(QStringLiteral("base_suffix"))->SetData(codePage.Decode(base_suffix));
    }
}
