#pragma once
// An annotation: a u32 count N, N records of 22 bytes, then the base affixes (prefix and suffix of
// each record's normal form) separated by char_size + 1 NUL bytes.
#include <QByteArray>
#include <QVector>

#include <cstdint>

class TValList;
namespace qx {
class MorphyCodePage;
}

struct TMorphy_AnnotRecord {
    uint32_t offset = 0;
    uint16_t cplen = 0;
    uint16_t plen = 0;
    uint16_t flen = 0;
    int32_t common_ancode = -1; // -1: none (0xFFFF in the file)
    uint16_t forms_count = 0;
    uint16_t packed_forms_count = 0;
    uint16_t affixes_size = 0;
    uint16_t form_no = 0;
    uint16_t pos_id = 0;
    QByteArray base_prefix;
    QByteArray base_suffix;
    bool has_base = false;

    // The record as a value list keyed by the field names (common_ancode empty when none).
    void AddToList(TValList *list, const qx::MorphyCodePage &codePage) const;
};

using TMorphy_AnnotRecords = QVector<TMorphy_AnnotRecord>;

class TMorphy_AnnotDecoder {
public:
    static constexpr int kRecordSize = 22;

    explicit TMorphy_AnnotDecoder(int charSize) : m_separator(charSize + 1, '\0') {}

    // The records of `annot`. N is capped at what the bytes can hold; fewer than 4 bytes decode to none.
    TMorphy_AnnotRecords Decode(const QByteArray &annot, bool withBase) const;
    const QByteArray &Separator() const { return m_separator; }

    // `bytes` cut at every separator, each piece trimmed of blanks and control characters.
    static QVector<QByteArray> SplitPieces(const QByteArray &bytes, const QByteArray &separator);

private:
    QByteArray m_separator;
};

// The bytes trimmed of characters up to and including the blank.
QByteArray MorphyTrim(const QByteArray &bytes);
