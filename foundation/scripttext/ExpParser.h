#pragma once
// TExpParser cuts the source of a user script into tokens for the script editor's code tree:
// identifiers, quoted strings with #nn character codes, numbers and single characters, with the
// current line for error messages.
//
// The whole source is held in memory, so a line may be as long as it likes (scripts keep long string
// constants on one line). Positions are QString indices into the source.
#include "foundation/core/TObject.h"

#include <QString>
#include <stdexcept>

// Raised by TExpParser::Error with the text "<message> on line <n>".
class EParserError : public std::runtime_error {
public:
    explicit EParserError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// Token kinds. Any other token is a single character whose kind is that character's code.
enum : int {
    toEOF = 0,
    toSymbol = 1,
    toString = 2,
    toInteger = 3,
    toFloat = 4,
    toWString = 5,
};

class TExpParser : public TObject {
    QX_OBJECT(TExpParser, TObject)
public:
    // Reads `source` from `start` on and reads the first token.
    explicit TExpParser(const QString &source, qsizetype start = 0);

    int NextToken();
    int Token() const { return m_token; }

    // The current token's text; for a string token (ANSI or wide) the decoded value: quotes removed,
    // doubled quotes single, #nn codes as characters.
    QString TokenString() const;
    // The value of a wide-string token (empty for any other token).
    const QString &TokenWideString() const { return m_wideStr; }
    // True for a symbol equal to `word`, ignoring case (ASCII letters).
    bool TokenSymbolIs(const QString &word) const;

    // Source offset of the current token; a caller that goes on reading the source after the parser
    // resumes from here.
    qsizetype SourcePos() const { return m_tokenStart; }
    // Line of the current scan position, from 1.
    int SourceLine() const { return m_line; }
    // "C", "D", "S", "c", "d" or "s" when the current number ends with one, else a null character.
    QChar FloatType() const { return m_floatType; }
    // "*" when the current token is a "(" directly followed by "*", else a null character.
    QChar CommentOpener() const { return m_commentOpener; }

    [[noreturn]] void Error(const QString &message) const;
    [[noreturn]] void ErrorStr(const QString &message) const { Error(message); }

private:
    void SkipBlanks();
    QChar at(qsizetype i) const { return i < m_end ? m_src[i] : QChar(); }
    int readString();

    QString m_src;
    qsizetype m_end = 0;
    qsizetype m_pos = 0;        // where scanning continues
    qsizetype m_tokenStart = 0; // first character of the current token
    int m_line = 1;
    int m_token = toEOF;
    QChar m_floatType;
    QChar m_commentOpener;
    QString m_str;     // decoded value of a string token
    QString m_wideStr; // the same for a wide-string token
};
