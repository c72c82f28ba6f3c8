/*
 * Steps through a prepared text from one opening tag to the next, pairs each with its closing tag
 * and reads values out of the current one. SetText2 has to come first, since every later step
 * works with offsets into the Source and Limit it sets. GetTag and FindTag both advance through
 * NextElement, which moves Position and notes where the element starts and closes. The element's
 * text is cut from those offsets only on demand, while attributes are read from the opening tag
 * alone.
 */
#include "TagExtractorEx.h"

#include "web/html/SpecialElements.h"

#include <algorithm>

namespace {

// `upper` must already be in upper case. Only a to z are folded, so other letters have to match
// exactly.
bool AsciiEqualUpper(QStringView text, const QString &upper)
{
    if (text.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 32);
        if (c != upper[i].unicode())
            return false;
    }
    return true;
}

// Folds a to z only, which keeps the length, so offsets computed from the name's size stay right.
QString AsciiUpper(const QString &s)
{
    QString u = s;
    for (QChar &c : u)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return u;
}

} // namespace

bool TTagExtractorEx::NameAt(qsizetype i) const
{
    const qsizetype end = i + TagNameUpper.size();
    if (end > Limit || !AsciiEqualUpper(QStringView(Source).mid(i, TagNameUpper.size()), TagNameUpper))
        return false;
    if (!ExactName || end >= Source.size())
        return true;
    // For the name "a", "<a>" passes while "<abbr" fails on the "b" and "<a-x" on the hyphen.
    const QChar next = Source.at(end);
    return !(next.isLetterOrNumber() || next == QLatin1Char('-') || next == QLatin1Char('_') || next == QLatin1Char(':'));
}

QString TTagExtractorEx::ParseIgnored(const QString &text) const
{
    // Comments go first, so that a script or style marker inside one cannot open a block in the
    // later steps.
    QString t = EraseLiteralBlocks(text, QStringLiteral("<!--"), QStringLiteral("-->"));
    t = EraseLiteralBlocks(t, QStringLiteral("<script"), QStringLiteral("script>"));
    return EraseLiteralBlocks(t, QStringLiteral("<style"), QStringLiteral("style>"));
}

void TTagExtractorEx::SetText2(const QString &text, const QString &tagName, int32_t length)
{
    TagNameText = tagName.trimmed();
    TagNameUpper = AsciiUpper(TagNameText);
    Source = NormaliseClosingTags(ParseIgnored(text), TagNameText);
    Position = 0;
    const int32_t size = int32_t(std::min<qsizetype>(Source.size(), INT32_MAX));
    // `length` counts characters of the prepared text, not of the text passed in, and is cut to
    // its size; 0 finds nothing.
    Limit = length >= 0 ? std::min(length, size) : size;
    OpenTag.clear();
    TagSource.clear();
    // Offsets of the previous text are void now: "ready" keeps EnsureTagSource from cutting with
    // them, and the pairs are built again when first asked for.
    m_tagSourceReady = true;
    m_closingsBuilt = false;
    m_closings.clear();
    Running = true;
}

int32_t TTagExtractorEx::ScanClosing(int32_t from) const
{
    const QString upperClose = QStringLiteral("</") + TagNameUpper + QLatin1Char('>');
    // The opening before `from` is already counted. In "<a><a></a></a>" from 1, the "<" at 3
    // raises the depth to 2, the closing at 6 lowers it to 1, and the closing at 10 is returned.
    int32_t depth = 1;
    while (from < Limit && Running.load(std::memory_order_relaxed)) {
        const qsizetype lt = Source.indexOf(QLatin1Char('<'), from);
        if (lt < 0 || lt >= Limit)
            return 0;
        from = int32_t(lt) + 1;
        if (lt + upperClose.size() <= Limit && AsciiEqualUpper(QStringView(Source).mid(lt, upperClose.size()), upperClose)) {
            if (depth == 1)
                return int32_t(lt);
            --depth;
            continue;
        }
        qsizetype i = lt + 1;
        while (i < Limit && Source.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= Limit)
            return 0;
        if (NameAt(i))
            ++depth;
    }
    return 0;
}

// One pass over the text pairs every opening with its closing, as the depth count of ScanClosing
// would, so that stepping into nested elements never scans the same text again.
void TTagExtractorEx::BuildClosings()
{
    // Pairs are appended in text order and their closings filled in later, which keeps the list
    // sorted for the binary search. "<a><a></a></a>" gives (0,10) and (3,6). `open` holds indexes
    // because the list may reallocate as it grows.
    m_closingsBuilt = true;
    m_closings.clear();
    const QString upperClose = QStringLiteral("</") + TagNameUpper + QLatin1Char('>');
    std::vector<size_t> open; // indexes into m_closings
    for (qsizetype lt = Source.indexOf(QLatin1Char('<')); lt >= 0 && lt < Limit;
         lt = Source.indexOf(QLatin1Char('<'), lt + 1)) {
        if (lt + upperClose.size() <= Limit && AsciiEqualUpper(QStringView(Source).mid(lt, upperClose.size()), upperClose)) {
            // A closing belongs to the innermost opening still waiting; one with no opening before
            // it is ignored.
            if (!open.empty()) {
                m_closings[open.back()].second = int32_t(lt);
                open.pop_back();
            }
            continue;
        }
        qsizetype i = lt + 1;
        while (i < Limit && Source.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= Limit)
            break;
        if (NameAt(i)) {
            open.push_back(m_closings.size());
            m_closings.emplace_back(int32_t(lt), 0);
        }
    }
}

// `from` is one past the opening's "<", so 4 looks up the pair that starts at 3. A position that
// is no listed opening is scanned for directly.
int32_t TTagExtractorEx::GetClosedTagElement(int32_t from)
{
    if (!(from > 0 && from < Limit) || !Running.load())
        return 0;
    if (!m_closingsBuilt)
        BuildClosings();
    // INT32_MIN sorts before any closing, so the search lands on the pair itself and not behind
    // it.
    const auto it = std::lower_bound(m_closings.begin(), m_closings.end(), std::make_pair(from - 1, INT32_MIN));
    if (it != m_closings.end() && it->first == from - 1)
        return it->second;
    return ScanClosing(from);
}

bool TTagExtractorEx::NextElement()
{
    for (;;) {
        TagSource.clear();
        OpenTag.clear();
        m_tagSourceReady = true;
        if (Position >= Limit || TagNameUpper.isEmpty())
            return false;
        const qsizetype lt = Source.indexOf(QLatin1Char('<'), Position);
        if (lt < 0 || lt >= Limit)
            return false;
        qsizetype i = lt + 1;
        while (i < Limit && Source.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= Limit)
            return false;
        if (!NameAt(i)) {
            // Moving past the "<" and its blanks guarantees progress on closing tags and other
            // names.
            Position = int32_t(i);
            continue;
        }
        qsizetype gt = lt + 1;
        while (gt < Limit && Source.at(gt) != QLatin1Char('<') && Source.at(gt) != QLatin1Char('>'))
            ++gt;
        if (gt >= Limit)
            return false;
        // Another "<" before any ">" means this tag was never finished; the search starts again at
        // the new one.
        if (Source.at(gt) == QLatin1Char('<')) {
            Position = int32_t(gt);
            continue;
        }
        OpenTag = Source.mid(lt, gt - lt) + QLatin1Char('>');
        // An opening tag that ends the text has nothing after it and is not reported.
        if (gt >= Limit - 1)
            return false;
        m_elementStart = int32_t(lt);
        m_elementClose = GetClosedTagElement(int32_t(lt) + 1);
        // The next search starts behind this element's closing "<", so elements nested in it are
        // skipped. Without a closing the element takes the rest and the walk ends.
        Position = m_elementClose > 0 ? m_elementClose + 1 : Limit;
        m_tagSourceReady = false;
        return true;
    }
}

bool TTagExtractorEx::GetTag()
{
    if (!NextElement())
        return false;
    EnsureTagSource();
    return true;
}

bool TTagExtractorEx::FindTag(const QStringList &paramNames, const QStringList &paramValues, bool asAllCompere)
{
    // Without usable pairs, empty lists or lists of unequal length, this is a plain step to the
    // next element.
    if (paramNames.isEmpty() || paramNames.size() != paramValues.size())
        return GetTag();
    while (Running.load() && NextElement()) {
        bool accepted = asAllCompere;
        for (qsizetype k = 0; k < paramNames.size(); ++k) {
            // A missing attribute reads as empty, so it equals an empty wanted value; in the
            // any-value mode an empty wanted value is a prefix of everything.
            const QString value = GetParamValue(paramNames[k]).trimmed();
            if (asAllCompere && value != paramValues[k]) {
                accepted = false;
                break;
            }
            if (!asAllCompere && value.startsWith(paramValues[k])) {
                accepted = true;
                break;
            }
        }
        if (accepted) {
            EnsureTagSource();
            return true;
        }
        // Goes back to just after the rejected element's "<", so that elements nested in it are
        // tested too.
        Position = m_elementStart + 1;
    }
    TagSource.clear();
    OpenTag.clear();
    return false;
}

void TTagExtractorEx::EnsureTagSource()
{
    if (m_tagSourceReady)
        return;
    const QString closeText = QStringLiteral("</") + TagNameText + QLatin1Char('>');
    // An unclosed element runs to the end of Source, even when Limit lies before it.
    TagSource = m_elementClose > 0 ? Source.mid(m_elementStart, m_elementClose - m_elementStart) + closeText
                                   : Source.mid(m_elementStart) + closeText;
    m_tagSourceReady = true;
}

QString TTagExtractorEx::GetParamValue(const QString &paramName)
{
    const QString name = paramName.trimmed();
    QString group;
    try {
        if (name.isEmpty()) {
            EnsureTagSource();
            Patterns.FirstGroup(QStringLiteral("[^>][\\s]*>(.*)<[\\s]*/[\\s]*") + TagNameText + QStringLiteral("[\\s]*>"),
                                TagSource, group);
            return group;
        }
        // A quoted value is final even when empty; the unquoted form is tried only when this finds
        // no match. That form needs a blank or ">" behind the value, which the ">" kept in OpenTag
        // provides: "<a href=x>" gives "x".
        if (Patterns.FirstGroup(name + QStringLiteral("[\\s]*=[\\s]*['|\"]([^\"|^']*)['|\"]"), OpenTag, group))
            return group;
        Patterns.FirstGroup(name + QStringLiteral("[\\s]*=[\\s]*([^\"|^'|^\\s|^>]*)[\\s|>]"), OpenTag, group);
        return group;
    } catch (...) {
    }
    // Reached when a pattern does not compile, for instance because of the name put into it; the
    // caller sees an empty value.
    return {};
}
