#pragma once
// Field values of dBase tables: the text a caller gives or gets, and the bytes stored in a record.
#include <QByteArray>
#include <QString>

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

// Fixed-point text with at most `precision` significant digits and exactly `decimals` decimals, "."
// as the point. False when the number needs more integer digits than `precision` or is not finite.
[[nodiscard]] bool FormatFixed(long double value, int precision, int decimals, QByteArray &out);

} // namespace qx::dbf
