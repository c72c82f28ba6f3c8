/*
 * Rewrites text for reading or variation: Cyrillic to Latin letters, durations to words, numbers
 * to words, and tokens to a mixed order. It also cuts the next sentence from a text. The number
 * and mixing functions walk the text through one token loop that hands over blanks and comments
 * too, so each decides what to keep. The letter table is built once, on first use, and shared by
 * later calls.
 */
#include "SynonymText.h"

#include "NumberWords.h"
#include "ScalckParser.h"
#include "foundation/core/ValList.h"
#include "foundation/locale/CommonStrings.h"

#include <QHash>
#include <cmath>

namespace {

const QHash<QChar, QString> &translitTable()
{
    static const QHash<QChar, QString> table = [] {
        // The three lists run in parallel, so a letter and its Latin text must keep the same
        // index. Capitals raise just the first Latin letter: "shch" becomes "Shch".
        const QString lower = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщьыъэюя");
        const QString upper = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ");
        const char *const latin[] = {"a", "b", "v", "g", "d", "e", "yo", "zh", "z", "i", "y",
                                     "k", "l", "m", "n", "o", "p", "r", "s", "t", "u", "f",
                                     "kh", "ts", "ch", "sh", "shch", "'", "y", "'", "e", "yu", "ya"};
        QHash<QChar, QString> t;
        for (qsizetype i = 0; i < lower.size(); ++i) {
            const QString small = QString::fromLatin1(latin[i]);
            t.insert(lower.at(i), small);
            t.insert(upper.at(i), small.at(0) == QLatin1Char('\'') ? small
                                                                  : small.at(0).toUpper() + small.mid(1));
        }
        return t;
    }();
    return table;
}

QString threeDecimals(long double seconds)
{
    return QString::number(double(seconds), 'f', 3) + u' ' + qx::str::time_unit_sec.Text();
}

QString whole(long double value)
{
    // Zero decimals would round, so callers pass values already floored; 1.9 would give "2".
    return QString::number(double(value), 'f', 0);
}

// Calls `take` with each token of the text in order, blanks and comments included. A NUL character,
// which the tokenizer reads as the end, is handed over as a one-character token so nothing is lost.
template <typename Fn> void forEachToken(const QString &text, Fn take)
{
    TScalckParser parser(text);
    parser.Init(0);
    while (true) {
        if (parser.Kind() == tkEnd) {
            if (parser.Position() > parser.Size())
                return;
            // A tkEnd within the text is a NUL. Its token length is 0, so the position is left on
            // the NUL itself and Next goes on after it; the usual step would read the same NUL
            // forever.
            take(tkOther, QString(QChar(0)), parser);
            parser.setTokenpos(parser.Position());
        } else {
            take(parser.Kind(), parser.TokenText(), parser);
            parser.setTokenpos(parser.Position() + parser.Length() - 1);
        }
        parser.Next();
    }
}

} // namespace

QString Translit(const QString &text)
{
    const auto &table = translitTable();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const auto it = table.constFind(c);
        if (it == table.constEnd())
            out += c;
        else
            out += *it;
    }
    return out;
}

QString SecondToString(long double seconds)
{
    // Written as a negation so that NaN, like negative values, is handled here and does not reach
    // the divisions.
    if (!(seconds >= 60))
        return threeDecimals(seconds);
    if (seconds < 3600) {
        const long double minutes = std::floor(seconds / 60);
        const long double rest = seconds - minutes * 60;
        QString out = whole(minutes) + u' ' + qx::str::time_unit_min.Text();
        if (rest > 0)
            out += QStringLiteral(", ") + threeDecimals(rest);
        return out;
    }
    const long double hours = std::floor(seconds / 3600);
    const long double rest = seconds - hours * 3600;
    QString out = whole(hours) + u' ' + qx::str::time_unit_hour.Text();
    if (rest > 0) {
        // 3725.5 seconds give 1 hour and a rest of 125.5, then 2 minutes and 5.500 seconds. A rest
        // of 5 still shows 0 minutes; an exact hour shows neither part.
        const long double minutes = std::floor(rest / 60);
        const long double secs = rest - minutes * 60;
        out += QStringLiteral(", ") + whole(minutes) + u' ' + qx::str::time_unit_min.Text();
        if (secs > 0)
            out += QStringLiteral(", ") + threeDecimals(secs);
    }
    return out;
}

bool GetPredlogenieFromText(const QString &text, int32_t length, QString &sentence, int32_t &sentenceLength,
                            int32_t &consumed)
{
    sentence.clear();
    sentenceLength = 0;
    consumed = 0;
    if (length <= 0 || text.isEmpty())
        return false;
    const qsizetype n = std::min<qsizetype>(length, text.size());
    auto isEnd = [](QChar c) {
        return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?');
    };
    qsizetype i = 0;
    // Leading blanks count towards consumed but not sentenceLength, so a caller can advance by
    // consumed. A text of blanks consumes them and returns false.
    while (i < n && (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r') ||
                     text.at(i) == QLatin1Char(' '))) {
        ++i;
        ++consumed;
    }
    const qsizetype start = i;
    for (; i < n; ++i) {
        // The sentence ends after a whole run of marks: "  Hi?! Yes" gives "Hi?!" with
        // sentenceLength 4 and consumed 6. No blank is needed after the mark.
        if (i > start && isEnd(text.at(i - 1)) && !isEnd(text.at(i)))
            break;
        ++sentenceLength;
        ++consumed;
    }
    sentence = text.mid(start, sentenceLength);
    return !sentence.isEmpty();
}

QString ReplaceNumberToTextNumbers(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString out;
    out.reserve(text.size() * 2);
    forEachToken(text, [&](TScalckTokenKind kind, const QString &token, const TScalckParser &parser) {
        // The number words are trimmed because the blanks around a number arrive as tokens of
        // their own. A comment is one token, so digits inside "{5}" are copied unchanged.
        if (kind == tkInteger)
            out += FloatToText(4, double(parser.IntValue())).trimmed();
        else if (kind == tkFloat)
            out += FloatToText(4, double(parser.FloatValue())).trimmed();
        else
            out += token;
    });
    return out;
}

QString MixerText(const QString &text)
{
    if (text.isEmpty())
        return {};
    try {
        TValList tokens;
        tokens.Duplicates = true;
        forEachToken(text, [&](TScalckTokenKind, const QString &token, const TScalckParser &) {
            // Single spaces are dropped here and put back by the rule below; longer runs of blanks
            // and line breaks stay as tokens. The token's text is stored, not its value, so "007"
            // keeps its zeros.
            if (!token.isEmpty() && token != QLatin1String(" "))
                tokens.AddVal(QString::number(tokens.GetCount()))->SetData(token);
        });
        tokens.MixerList();
        QString out;
        qsizetype before = 0;
        for (int32_t i = 0; i < tokens.GetCount(); ++i) {
            const QString token = tokens.GetVal(i)->AsString();
            // A space follows tokens longer than one character: "ab", ",", "cd" in that order give
            // "ab ,cd".
            if (before > 1)
                out += QLatin1Char(' ');
            out += token;
            before = token.size();
        }
        return out;
    } catch (...) {
        // A failure on the way, such as a throw from the list, gives the caller the unchanged text
        // instead of a partial result.
        return text;
    }
}
