// Unpack: reads packed little-endian binary data, PHP's unpack() as the dictionary reader needs it.
//
// The format is elements separated by "/": a code character, an optional repeat count in decimal digits,
// and a name. Codes: a, A bytes as text (without a count all remaining bytes; with count n, n bytes as
// one value); C, c one byte as a char value; s signed 16-bit; S, v unsigned 16-bit; i signed 32-bit (all
// integers); L, N, V unsigned 32-bit (Int64); f 10-byte extended; d 8-byte double (both extended).
// Without a count one value goes under the name (an empty name: an appended key); with count n, n values
// go under name1 ... nameN. An empty element takes all remaining bytes under an appended key and ends.
//
// Bytes are kept one character per byte (Latin-1), so a caller gets the raw bytes back with toLatin1().
// A value that would need more bytes than are left is not stored, the rest of the data counts as read,
// and reading goes on only for codes that need no bytes (a, A).
#include "PhpArrays.h"

#include <QStringList>

#include <cfloat>
#include <cstring>
#include <memory>
#include <stdexcept>

static_assert(LDBL_MANT_DIG == 64, "the 'f' code reads 80-bit extended values");

namespace {

class ByteReader {
public:
    explicit ByteReader(const QByteArray &data) : m_data(data) {}
    qsizetype Left() const { return m_data.size() - m_pos; }
    // The next `n` bytes, or false (and the reader at the end) when fewer are left.
    bool Take(qsizetype n, const char *&bytes)
    {
        if (n < 0 || n > Left()) {
            m_pos = m_data.size();
            return false;
        }
        bytes = m_data.constData() + m_pos;
        m_pos += n;
        return true;
    }
    QByteArray Rest()
    {
        QByteArray out = m_data.mid(m_pos);
        m_pos = m_data.size();
        return out;
    }

private:
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

template <typename T> T little(const char *bytes)
{
    T v;
    std::memcpy(&v, bytes, sizeof v); // x86-64 is little-endian
    return v;
}

// Reads one value of a fixed-size code into `value`; false when the data ran out.
bool readOne(QChar code, ByteReader &in, TVal *&value, TValList *list, const QString &key)
{
    const char *b = nullptr;
    auto slot = [&]() { return value = list->GetZVal(key); };
    switch (code.unicode()) {
    case u'C':
    case u'c':
        if (!in.Take(1, b)) return false;
        slot()->SetData(QChar(char16_t(uint8_t(b[0]))));
        return true;
    case u's':
        if (!in.Take(2, b)) return false;
        slot()->SetData(int32_t(little<int16_t>(b)));
        return true;
    case u'S':
    case u'v':
        if (!in.Take(2, b)) return false;
        slot()->SetData(int32_t(little<uint16_t>(b)));
        return true;
    case u'i':
        if (!in.Take(4, b)) return false;
        slot()->SetData(little<int32_t>(b));
        return true;
    case u'L':
    case u'N':
    case u'V':
        if (!in.Take(4, b)) return false;
        slot()->SetData(int64_t(little<uint32_t>(b)));
        return true;
    case u'f': {
        if (!in.Take(10, b)) return false;
        long double v = 0;
        std::memcpy(&v, b, 10);
        slot()->SetData(v);
        return true;
    }
    case u'd':
        if (!in.Take(8, b)) return false;
        slot()->SetData((long double)little<double>(b));
        return true;
    default:
        throw std::runtime_error(QStringLiteral("Unknow format data [%1]").arg(code).toStdString());
    }
}

} // namespace

TValList *Unpack(const QString &format, const QByteArray &data, bool duplicates)
{
    auto list = std::make_unique<TValList>();
    list->Duplicates = duplicates;
    ByteReader in(data);
    const QStringList elements = format.isEmpty() ? QStringList() : format.split(QLatin1Char('/'));
    for (const QString &raw : elements) {
        const QString element = raw.trimmed();
        if (element.isEmpty()) {
            list->GetZVal(QString())->SetData(QString::fromLatin1(in.Rest()));
            break;
        }
        const QChar code = element.at(0);
        qsizetype i = 1;
        while (i < element.size() && element.at(i).isDigit() && element.at(i).unicode() < 128)
            ++i;
        const bool hasCount = i > 1;
        int64_t count = 0;
        for (qsizetype k = 1; k < i; ++k)
            count = std::min<int64_t>(count * 10 + (element.at(k).unicode() - u'0'), int64_t(1) << 40);
        const QString name = element.mid(i);
        const bool text = code == QLatin1Char('a') || code == QLatin1Char('A');

        if (in.Left() == 0 && !text)
            break;
        if (text) {
            if (!hasCount) {
                list->GetZVal(name)->SetData(QString::fromLatin1(in.Rest()));
            } else {
                const char *b = nullptr;
                if (in.Take(qsizetype(count), b))
                    list->GetZVal(name)->SetData(QString::fromLatin1(b, qsizetype(count)));
            }
            continue;
        }
        TVal *value = nullptr;
        if (!hasCount) {
            readOne(code, in, value, list.get(), name);
            continue;
        }
        for (int64_t n = 1; n <= count; ++n)
            if (!readOne(code, in, value, list.get(), name + QString::number(n)))
                break;
    }
    list->Duplicates = false;
    return list.release();
}
