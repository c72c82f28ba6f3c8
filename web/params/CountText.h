#pragma once
// The text and number rules of the count fetchers and readers: pulling a figure out of a service's
// page, the Yandex XML search API's request and error messages, and the toolbar query's checksum.
#include <QString>
#include <cstdint>
#include <stdexcept>

// The text between the first `startStr` and the first `endStr` after it; empty when either is missing.
QString ExtractString(const QString &source, const QString &startStr, const QString &endStr);
// Every ".", ",", blank and "&nbsp;" removed, in that order.
QString GetNormalSeparation(const QString &text);
// The decimal digits of the text; "#" or "&" starts a skipped run up to the next ";".
QString DeleteAllNoNumber(const QString &text);
// A count with "тыс" (thousand) or "млн" (million) after it.
int64_t ParseRamblerTextResult(const QString &text);
// The count at the end of a result page's title ("...: нашлось 12 млн ответов").
int64_t getTitledNumber(const QString &text);
// The digits after the last ":" (from the start when there is none).
QString GetNumStr(const QString &text);

// The request address of the Yandex XML search API; page and region only when given.
QString GenerateXMLAPIYandexLink(const QString &user, const QString &key, const QString &page, const QString &region);
// The request body (lines joined by CR LF, none after the last).
QString GenerateXMLAPIYandexBody(const QString &query, const QString &unused, const QString &page);

// An error of the Yandex XML search API that ends the caller's run.
class EXmlApiError : public std::runtime_error {
public:
    explicit EXmlApiError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// The table's message for an error code (empty for a code it lacks).
QString XmlApiErrorMessage(int32_t code);
// Raises "Yandex XML Error: <message>" when `raiseErrors` is set and the code (or, when the code is no
// number, the element's text) gives a message.
void DoRaiseErrorXMLYandexAPI(const QString &code, const QString &text, bool raiseErrors);

// Bob Jenkins' lookup2 hash of the text's bytes (Windows-1251) with the rank service's initial value.
uint32_t GooglePRCheckSum(const QString &text);

namespace qx {

// Whole signed decimal number (blanks in front, a sign, "$" hexadecimal) within 64 bits.
bool Int64Rule(const QString &text, int64_t &value);
// Whole signed decimal number within 32 bits (blanks in front, a sign, digits only).
bool Int32Rule(const QString &text, int64_t &value);
// Separators removed (after trimming), then the 64-bit or 32-bit rule.
bool Separated64Rule(const QString &text, int64_t &value);
bool Separated32Rule(const QString &text, int64_t &value);
// Separators removed, then ParseRamblerTextResult; always a value once matched.
bool RamblerRule(const QString &text, int64_t &value);
// Trimmed, reduced to its digits, then the 64-bit rule (the Bing counts).
bool DigitsOnly64Rule(const QString &text, int64_t &value);
// Group 1 of the first match of `pattern` in `text` (the regular-expression defaults of the program).
bool FirstGroup(const QString &pattern, const QString &text, QString &group);

} // namespace qx

// Count readers of result pages the caller fetched itself (the position monitor).
int64_t GetYandexCountBack(const QString &page, const QString &title, bool xmlApi);
bool GetGoogleCountBack(const QString &page, const QString &title, int64_t &count);
bool GetRamblerCountSites(const QString &page, const QString &title, int64_t &count);
int64_t GetYahooCountSites(const QString &page, const QString &title);
bool GetMsnCountBack(const QString &page, const QString &title, int64_t &count);
bool GetMailCountSearch(const QString &page, const QString &title, int64_t &count);
bool GetAportCountSearchDir(const QString &page, const QString &title, int64_t &count);
