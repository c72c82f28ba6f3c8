#pragma once
// TScalckParser: the small tokenizer under the value list's text form, the number-to-words and word
// shuffling text functions and the script editor's uses-list editing. Positions are 1-based and count
// QString characters; the current token starts at `position` (a "(" or "[" read together with its block
// by NextToken sits on the block's last character with length 1).
#include "foundation/core/TObject.h"

#include <QString>
#include <cstdint>

enum TScalckTokenKind : uint8_t {
    tkInteger = 1,
    tkFloat = 2,
    tkWord = 3,
    tkComment = 4,
    tkRoundOpen = 5,
    tkRoundClose = 6,
    tkSquareOpen = 7,
    tkSquareClose = 8,
    tkPlus = 9,
    tkMinus = 10,
    tkStar = 11,
    tkSlash = 12,
    tkEqual = 13,
    tkGreater = 14,
    tkGreaterEqual = 15,
    tkLess = 16,
    tkLessEqual = 17,
    tkNotEqual = 18,
    tkComma = 19,
    tkDot = 20,
    tkArrow = 21,
    tkBlanks = 22,
    tkOther = 23,
    tkEnd = 24,
};

class TScalckParser : public TObject {
    QX_OBJECT(TScalckParser, TObject)
public:
    explicit TScalckParser(const QString &text);

    // Resets the token and reads the first one, which begins at character start + 1.
    void Init(int32_t start);
    // Reads the token that begins at character position + 1.
    void Next();
    void setTokenpos(int32_t position) { m_position = position; }
    // The token after the current one, comments and blanks skipped; "(" and "[" come with their block.
    void NextToken();
    QString GetToken(int32_t position, int32_t length) const;

    static bool IsInteger(QStringView text);
    static bool IsFloat(QStringView text);
    // Length of the number text that starts at 1-based `position`.
    static int32_t GetStrIden(QStringView text, int32_t position);
    // Whether the "-" at 1-based `position` is a binary operator.
    static bool CheckForMinus(QStringView text, int32_t position, int32_t size);
    // The balanced "(" ... ")" (or "[" ... "]") block that starts at 1-based `position`.
    static bool GetSecondRound(const QString &text, int32_t position, QString &block, int32_t &length);
    static bool GetSecondBlock(const QString &text, int32_t position, QString &block, int32_t &length);

    const QString &Text() const { return m_text; }
    int32_t Size() const { return m_size; }
    int32_t Position() const { return m_position; }
    int32_t Length() const { return m_length; }
    TScalckTokenKind Kind() const { return m_kind; }
    QChar FirstChar() const { return m_firstChar; }
    const QString &TokenText() const { return m_token; }
    int64_t IntValue() const { return m_integer; }
    long double FloatValue() const { return m_float; }
    const QString &BlockText() const { return m_block; }
    int32_t BlockLength() const { return m_blockLength; }

    // Letters of a word token besides the identifier letters: Cyrillic А-я, Ё and ё.
    static bool IsWordLetter(QChar c);

private:
    void readAt(int32_t start);
    void setToken(TScalckTokenKind kind, int32_t start, int32_t length);
    static bool findBlock(const QString &text, int32_t position, QChar open, QChar close, QString &block,
                          int32_t &length);

    QString m_text;
    int32_t m_size = 0;
    int32_t m_position = 0;
    int32_t m_length = 0;
    TScalckTokenKind m_kind = tkEnd;
    QChar m_firstChar;
    QString m_token;
    int64_t m_integer = 0;
    long double m_float = 0;
    QString m_block;
    int32_t m_blockLength = 0;
};
