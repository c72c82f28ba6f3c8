#pragma once
// Field values of dBase tables: the text a caller gives or gets, and the bytes stored in a record.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qx::dbf {

struct FieldInfo {
    QString name;
    char type = 'C';  // L D F N C, M or any other letter of a foreign table
    int length = 0;   // bytes in the record
    int decimals = 0;
    int offset = 0;   // from the start of the record (byte 0 is the delete mark)
};

enum class EncodeResult { Ok, TooLong, BadData };

// The field's stored bytes (exactly `field.length` of them) for `text`. Character fields are written
// in UTF-8 and never end inside a UTF-8 sequence.
[[nodiscard]] EncodeResult EncodeField(const FieldInfo &field, const QString &text, QByteArray &out);
// The field's text from its stored bytes; `oem` for tables whose language byte says cp866.
QString DecodeField(const FieldInfo &field, QByteArrayView stored, bool oem);

// Decodes the fields of one table's records as DecodeField does, keeping each field's last few distinct
// texts: a field whose stored bytes repeat bytes decoded a little before gives that text again, shared,
// without a new decode or allocation (the dates of history and cache tables repeat from record to
// record, their columns and kinds come round in turns). A field whose values seldom come back is
// compared with its last text only.
class FieldDecoder {
public:
    FieldDecoder() = default;
    FieldDecoder(std::vector<FieldInfo> fields, bool oem);
    // `record` holds a whole record; `index` counts from 0.
    const QString &Decode(size_t index, QByteArrayView record);
    void Forget(); // the kept texts go (the fields stay)

private:
    static constexpr size_t kRecent = 8;
    struct Kept {
        QByteArray stored;
        QString text;
    };
    struct Field {
        std::array<Kept, kRecent> recent;
        size_t count = 0, newest = 0, next = 0;
        // Decodes that missed the last text, and of them the ones an older text served.
        uint32_t missedLast = 0, olderHits = 0;
        bool lastOnly = false;
    };
    std::vector<FieldInfo> m_fields;
    std::vector<Field> m_kept;
    bool m_oem = false;
};

// Fixed-point text with at most `precision` significant digits and exactly `decimals` decimals, "."
// as the point. False when the number needs more integer digits than `precision` or is not finite.
[[nodiscard]] bool FormatFixed(long double value, int precision, int decimals, QByteArray &out);

} // namespace qx::dbf
