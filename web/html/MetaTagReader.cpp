/*
 * Finds the first tag of a given name whose selecting attribute has a wanted value, and copies out
 * another attribute of the same tag, in one forward pass. GetMetaTagValue drives a TMetaScanner
 * whose cursor never moves back: the outer loop seeks a "<" that opens the right tag, the inner
 * loop reads attributes until both are found or the tag is given up. The scanner's end test also
 * reads the caller's running flag, so clearing it ends the search. GetRobotsDataFromText uses this
 * search for the robots tag and turns words in its content into flags.
 */
#include "MetaTagReader.h"

#include "SpecialElements.h"

namespace {

bool IsNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == '-' || u == '_' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Changes one character for one, so NameIs can compare lengths first and then index by index.
QChar AsciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
}

// The scanner of one GetMetaTagValue call.
class TMetaScanner {
public:
    TMetaScanner(const QString &text, qsizetype limit, const std::atomic<bool> &running)
        : m_text(text), m_limit(limit), m_running(running)
    {
    }

    bool Eof() const { return m_pos >= m_limit || !m_running.load(std::memory_order_relaxed); }
    // Past the limit this gives a null QChar, which equals no quote, "=" or ">", so ReadValue can
    // compare it without asking Eof first.
    QChar Token() const { return m_pos < m_limit ? m_text.at(m_pos) : QChar(); }
    bool Next()
    {
        ++m_pos;
        return !Eof();
    }
    bool FreeSpace()
    {
        while (!Eof()) {
            const QChar c = Token();
            if (c != QLatin1Char(' ') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                break;
            ++m_pos;
        }
        return !Eof();
    }
    bool SeekLessThan()
    {
        // The search covers the whole text, so a hit at or beyond the limit has to be turned down
        // here; the cursor then stays where it was.
        const qsizetype p = IndexOfChar(m_text, QLatin1Char('<'), m_pos);
        if (p < 0 || p >= m_limit)
            return false;
        m_pos = p;
        return true;
    }
    // Name characters, upper-cased; stops at anything else ("=" included).
    QString NameToken()
    {
        QString s;
        while (!Eof() && IsNameChar(Token())) {
            s += AsciiUpper(Token());
            ++m_pos;
        }
        return s;
    }
    // The same name token without building it: true when, upper-cased, it is `upper`.
    bool NameIs(const QString &upper)
    {
        const qsizetype start = m_pos;
        while (!Eof() && IsNameChar(Token()))
            ++m_pos;
        // The cursor stays behind the name even on a mismatch, and the caller seeks the next "<"
        // from there.
        if (m_pos - start != upper.size())
            return false;
        for (qsizetype i = 0; i < upper.size(); ++i)
            if (AsciiUpper(m_text.at(start + i)) != upper.at(i))
                return false;
        return true;
    }
    // After the attribute name: "=" and the value. Answers false when there is no "=".
    bool ReadValue(QString &value, bool upper, bool selector)
    {
        value.clear();
        // Without "=" the cursor has passed only the blanks, so it stands at the next attribute
        // and the caller can go on reading names.
        if (!FreeSpace() || Token() != QLatin1Char('='))
            return false;
        Next();
        FreeSpace();
        const QChar q = Token();
        if (q == QLatin1Char('"') || q == QLatin1Char('\'')) {
            ++m_pos;
            // A selector value also ends at ">", so a missing closing quote cannot draw the
            // following tags into it.
            while (!Eof() && Token() != q && !(selector && Token() == QLatin1Char('>'))) {
                value += upper ? AsciiUpper(Token()) : Token();
                ++m_pos;
            }
            // Only the matching quote is passed over. A ">" that ended a selector value is left in
            // place, and there the next NameToken comes back empty and ends the tag.
            if (!Eof() && Token() == q)
                ++m_pos;
        } else if (selector) {
            value = NameToken();
        } else {
            while (!Eof()) {
                const QChar c = Token();
                if (c == QLatin1Char('>') || c.isSpace())
                    break;
                value += c;
                ++m_pos;
            }
        }
        return true;
    }

private:
    // The text and the flag are held by reference and must outlive the scanner. Unlike
    // THTMLTextParser, m_pos counts from 0.
    const QString &m_text;
    qsizetype m_limit;
    const std::atomic<bool> &m_running;
    qsizetype m_pos = 0;
};

} // namespace

bool GetMetaTagValue(const QString &source, QString &value, const std::atomic<bool> &running,
                     const QStringList &selectorAttrs, const QStringList &selectorValues,
                     const QStringList &valueAttrs, int32_t length, const QString &tagName)
{
    const QString tag = tagName.isEmpty() ? QStringLiteral("META") : tagName;
    value.clear();
    if (!running.load())
        return false;
    const qsizetype limit = length < 0 ? source.size() : std::min<qsizetype>(length, source.size());
    if (limit <= 0)
        return false;

    TMetaScanner s(source, limit, running);
    for (;;) {
        // A rejected tag may already have filled the value, as when CONTENT stands before a NAME
        // that does not match, so each candidate starts empty.
        value.clear();
        bool nameFound = false;
        bool valueFound = false;
        if (s.Eof() || !s.SeekLessThan())
            return false;
        s.Next();
        // A tag of another first letter is passed over without reading its name.
        const QChar first = s.Token();
        // Blanks and line breaks are let through because FreeSpace steps over them next, so "<
        // META" is still recognised.
        if (!s.Eof() && first != QLatin1Char(' ') && first != QLatin1Char('\r') && first != QLatin1Char('\n') &&
            AsciiUpper(first) != tag.at(0))
            continue;
        if (!s.FreeSpace())
            return false;
        if (!s.NameIs(tag))
            continue;

        for (;;) {
            // Both flags are tested before each attribute, so the two may come in either order and
            // the rest of the tag is not read.
            if (nameFound && valueFound)
                return true;
            if (!s.FreeSpace())
                return false;
            const QString attr = s.NameToken();
            // No name character here means ">" or some other sign; the tag is given up and the
            // outer loop goes on from this point.
            if (attr.isEmpty())
                break;
            if (selectorAttrs.contains(attr)) {
                QString v;
                if (s.ReadValue(v, true, true) && running.load())
                    nameFound = selectorValues.contains(v.trimmed());
                if (!nameFound)
                    break;
            } else if (valueAttrs.contains(attr)) {
                QString v;
                if (s.ReadValue(v, false, false) && running.load()) {
                    valueFound = true;
                    value = v;
                }
                if (!valueFound)
                    break;
            } else {
                // An attribute the caller does not ask about: its value, if any, is passed over.
                QString ignored;
                s.ReadValue(ignored, false, false);
            }
        }
    }
}

void GetRobotsDataFromText(const QString &text, TMetaRobots &robots, const std::atomic<bool> &running, int32_t length)
{
    robots = 0;
    QString content;
    GetMetaTagValue(text, content, running, {QStringLiteral("NAME")}, {QStringLiteral("ROBOTS")},
                    {QStringLiteral("CONTENT")}, length, QStringLiteral("META"));
    if (!running.load())
        return;
    content = content.trimmed();
    if (!content.isEmpty())
        content = content.toUpper();
    // For "noindex, nofollow" bit 0 and then bit 1 are set, which makes robots 3.
    if (content.contains(QLatin1String("NOFOLLOW")))
        RobotsInclude(robots, ikNOFOLOW);
    if (content.contains(QLatin1String("NOINDEX")))
        RobotsInclude(robots, ikNOINDEX);
    if (content.contains(QLatin1String("ALL")))
        robots = 0;
}
