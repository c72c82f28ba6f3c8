/*
 * Settles the dictionary's header, from a cache file or a built-in table, and reads flexion models
 * at the offsets given by annotation records. A model is 20 bytes that are skipped here, the flat
 * ancodes, the group sizes and then the affixes. readBlock fetches it whole and groupsOf sorts the
 * ancodes into groups. TMorphy_GramInfoRuntime keeps the parsed parts by offset, while ReadAncodes
 * reads and parses on each call.
 */
#include "TMorphy_GramInfo.h"

#include "MorphyCodePage.h"
#include "MorphyError.h"
#include "TMorphy_FilesBundle.h"

#include "foundation/core/TextCodec.h"
#include "foundation/core/ValList.h"
#include "foundation/text/ValListText.h"

#include <QFile>
#include <QHash>

using qx::MorphyFail;
using qx::MorphyU16;

// The caller owns the new list. Only two languages have a table; for others, such as "de_de", the
// result is null and the constructor needs a cache file.
TValList *TMorphy_GramInfo::BuiltInHeader(const QString &lang)
{
    struct Row {
        const char *key;
        long ru;
        long en;
    };
    static const Row rows[] = {
        {"ver", 3, 3},
        {"is_be", 0, 0},
        {"flex_count_old", 2766, 442},
        {"flex_offset", 256, 256},
        {"flex_size", 1151648, 32672},
        {"flex_count", 2766, 442},
        {"flex_index_offset", 1151904, 32928},
        {"flex_index_size", 11064, 1768},
        {"poses_offset", 1163008, 34816},
        {"poses_size", 260, 194},
        {"poses_count", 23, 18},
        {"poses_index_offset", 1163296, 35040},
        {"poses_index_size", 92, 72},
        {"grammems_offset", 1163520, 35328},
        {"grammems_size", 442, 308},
        {"grammems_count", 48, 32},
        {"grammems_index_offset", 1163968, 35648},
        {"grammems_index_size", 192, 128},
        {"ancodes_offset", 1164288, 35840},
        {"ancodes_size", 10102, 826},
        {"ancodes_count", 721, 82},
        {"ancodes_index_offset", 1174400, 36672},
        {"ancodes_index_size", 2884, 328},
        {"char_size", 1, 1},
    };
    const bool ru = lang == u"ru_ru";
    if (!ru && lang != u"en_en")
        return nullptr;
    auto *list = new TValList;
    for (const Row &row : rows)
        list->AddVal(QLatin1String(row.key))->SetData(int32_t(ru ? row.ru : row.en));
    list->AddVal(QStringLiteral("lang"))->SetData(ru ? QStringLiteral("ru_RU") : QStringLiteral("en_EN"));
    list->AddVal(QStringLiteral("encoding"))
        ->SetData(ru ? QStringLiteral("windows-1251") : QStringLiteral("windows-1250"));
    return list;
}

TMorphy_GramInfo::TMorphy_GramInfo(TMorphy_File *file, const TMorphy_FilesBundle &bundle) : m_file(file)
{
    const QString lang = bundle.getLang();
    const QString cachePath = bundle.getGramInfoHeaderCacheFile();
    QFile cache(cachePath);
    // A cache file that exists must load: a bad one raises and the built-in table is not tried
    // instead.
    if (cache.exists()) {
        TValList *list = nullptr;
        bool ok = cache.open(QIODevice::ReadOnly);
        if (ok) {
            ok = LoadListFromString(qx::DecodeText(cache.readAll()), list, true);
            // Taken over even when loading failed, so that the list has an owner before the check
            // below raises.
            m_header.reset(list);
        }
        const TVal *charSize = m_header ? m_header->GetVal(QStringLiteral("char_size")) : nullptr;
        // The separator between affixes is char_size + 1 NUL bytes, so this range allows 2 to 5 of
        // them.
        if (!ok || !charSize || charSize->AsInteger() < 1 || charSize->AsInteger() > 4)
            MorphyFail(QStringLiteral("Can`t load [%1] header file [%2]").arg(lang, cachePath));
    } else {
        m_header.reset(BuiltInHeader(lang));
        if (!m_header)
            MorphyFail(QStringLiteral("Unknow language [%1]").arg(lang));
    }
    m_charSize = m_header->GetVal(QStringLiteral("char_size"))->AsInteger();
    const TVal *encoding = m_header->GetVal(QStringLiteral("encoding"));
    m_encoding = encoding ? encoding->AsString() : QString();
    if (!qx::MorphyCodePage::IsKnown(m_encoding))
        MorphyFail(QStringLiteral("Unknow encoding [%1]").arg(m_encoding));
}

TMorphy_GramInfo::~TMorphy_GramInfo() = default;

QByteArray TMorphy_GramInfo::readBlock(const TMorphy_AnnotRecord &r)
{
    // With 10 forms, 4 packed forms and 30 affix bytes this is 20 + 20 + 8 + 30 = 78. The 64-bit
    // sum keeps an offset near the top of the u32 range from wrapping past the check.
    const int64_t size = 20 + 2 * int64_t(r.forms_count) + 2 * int64_t(r.packed_forms_count) + r.affixes_size;
    if (int64_t(r.offset) + size > m_file->GetFileSize())
        MorphyFail(QStringLiteral("Damaged dictionary [%1]: the flexion model at [%2] lies past its end")
                       .arg(m_file->Path())
                       .arg(r.offset));
    return m_file->ReadExact(size, r.offset);
}

TMorphy_AncodeGroups TMorphy_GramInfo::groupsOf(const QByteArray &block, const TMorphy_AnnotRecord &r)
{
    TMorphy_AncodeGroups groups;
    const char *flat = block.constData() + 20;
    const char *map = flat + 2 * r.forms_count;
    // Runs on across the groups: sizes 2 and 1 over codes A, B, C give [A, B] and [C]. If the
    // sizes promise more than forms_count, the later groups come out short or empty, but there is
    // still one group per packed form.
    int next = 0;
    for (int j = 0; j < r.packed_forms_count; ++j) {
        const int want = MorphyU16(map + 2 * j);
        QVector<uint16_t> group;
        for (int i = 0; i < want && next < r.forms_count; ++i, ++next)
            group.append(MorphyU16(flat + 2 * next));
        groups.append(group);
    }
    return groups;
}

TMorphy_AncodeGroups TMorphy_GramInfo::ReadAncodes(const TMorphy_AnnotRecord &record)
{
    return groupsOf(readBlock(record), record);
}

// Models are kept by offset alone, so records with the same offset must agree in their counts;
// those of the record that caused the read are used. `affixes` only chooses which flag to test:
// one read fills both parts, and a later request for the other costs none.
TMorphy_GramInfoRuntime::Model &TMorphy_GramInfoRuntime::model(const TMorphy_AnnotRecord &r, bool affixes)
{
    Model &m = m_models[r.offset];
    if (affixes ? m.hasAffixes : m.hasGroups)
        return m;
    const QByteArray block = readBlock(r);
    ++m_blocksRead;
    if (!m.hasGroups) {
        m.groups = groupsOf(block, r);
        m.hasGroups = true;
    }
    if (!m.hasAffixes) {
        const int sep = m_charSize + 1;
        const QByteArray affixBytes = block.mid(20 + 2 * r.forms_count + 2 * r.packed_forms_count);
        // The last `sep` bytes are dropped as the closing separator, which would otherwise yield
        // an extra empty affix. With char_size 1, "a", two NULs, "b", two NULs give just "a" and
        // "b". Fewer bytes than one separator leave the list empty.
        if (affixBytes.size() >= sep)
            m.affixes = TMorphy_AnnotDecoder::SplitPieces(affixBytes.left(affixBytes.size() - sep),
                                                          QByteArray(sep, '\0'));
        m.hasAffixes = true;
    }
    return m;
}

// The reference points into the kept model, not to a copy, and lasts no longer than that entry.
const QVector<QByteArray> &TMorphy_GramInfoRuntime::ReadFlexiaData(const TMorphy_AnnotRecord &record)
{
    return model(record, true).affixes;
}

const TMorphy_AncodeGroups &TMorphy_GramInfoRuntime::ReadAncodesKept(const TMorphy_AnnotRecord &record)
{
    return model(record, false).groups;
}
