#include "HtmlTagParser.h"

#include "SpecialElements.h"
#include "foundation/core/CharSearch.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>

namespace {

const TCharSet kSpaceOrGt = TCharSet::Of(" >");
const TCharSet kSpaceOrEq = TCharSet::Of(" =");

} // namespace

void THTMLTagParser::Stop()
{
    Running = false;
    Scanner.Stop();
}

void THTMLTagParser::SetData(const QString &text, const QString &tagName, int32_t length)
{
    Stop();
    TagName = tagName.trimmed().toUpper();
    CloseTag = QStringLiteral("</") + tagName + QLatin1Char('>');
    TagText.clear();
    ElementText.clear();
    TagLength = 0;
    ElementLength = 0;
    Scanner.SetData(text, length);
}

bool THTMLTagParser::ReadNameIsTag()
{
    // Most tags are not the one looked for: a first character that cannot begin its name answers at
    // once, and the name is not read (the next "<" is searched for from here all the same).
    if (!TagName.isEmpty() && !Scanner.Eof()) {
        char16_t c = Scanner.Text.at(Scanner.Position - 1).unicode();
        if (c >= 'a' && c <= 'z')
            c = char16_t(c - 32);
        if (c != TagName.at(0).unicode())
            return false;
    }
    return Scanner.TokenIs(kSpaceOrGt, TCharSet::NameChars(), TagName);
}

bool THTMLTagParser::ReadTagParametersData()
{
    THTMLTextParser &s = Scanner;
    while (!s.Eof() && Running.load(std::memory_order_relaxed)) {
        const QChar c = s.Text.at(s.Position - 1);
        if (c == QLatin1Char('>'))
            return true;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int32_t close = s.FindChar(c, s.Position + 1);
            if (close == 0 || close > s.EndPos) {
                s.Position = s.EndPos + 1;
                return false;
            }
            s.Position = close + 1;
            continue;
        }
        ++s.Position;
    }
    return false;
}

bool THTMLTagParser::GetNextTag(bool simple)
{
    THTMLTextParser &s = Scanner;
    if (EraseSpecial)
        s.EraseSpecialElements();
    Running = true;
    s.Running = true;
    // The texts of the last tag are emptied, not freed: the next tag is copied into the same buffers.
    ElementText.resize(0);
    ElementLength = 0;

    struct TEnd {
        std::atomic<bool> &flag;
        ~TEnd() { flag = false; }
    } end{Running};

    // The opening tag. A name that begins with an ASCII letter is looked for by the "<" that can open
    // it (that letter or a blank after it): the others fail at their first letter anyway.
    const char16_t first = TagName.isEmpty() ? 0 : TagName.at(0).unicode();
    const bool letter = first >= 'A' && first <= 'Z';
    int32_t start = 0;
    for (;;) {
        if (!Running.load(std::memory_order_relaxed))
            return false;
        TagText.resize(0);
        TagLength = 0;
        if (letter && !s.Eof()) {
            const qsizetype lt = IndexOfTagOpening(QStringView(s.Text).left(s.EndPos), s.Position - 1,
                                                   char(first + 32), TOpeningBlanks::Markup);
            s.Position = lt < 0 ? s.EndPos + 1 : int32_t(lt + 1);
        }
        if (!s.FindCharInPosition(QLatin1Char('<')))
            return false;
        start = s.Position;
        if (!s.Next() || !s.FreeSpace())
            return false;
        if (ReadNameIsTag())
            break;
    }
    if (!ReadTagParametersData())
        return false;
    AssignJoined(TagText, {QStringView(s.Text).mid(start - 1, s.Position - start + 1)});
    TagLength = int32_t(TagText.size());
    if (simple) {
        ElementText = TagText;
        ElementLength = TagLength;
        s.Next();
        return true;
    }

    // The content, up to the closing tag at the same depth.
    if (!s.Next())
        return false;
    const int32_t contentStart = s.Position;
    int32_t depth = 1;
    auto finish = [&](int32_t lt) {
        const QStringView content = QStringView(s.Text).mid(contentStart - 1, lt - contentStart);
        AssignJoined(ElementText, {TagText, content, CloseTag});
        ElementLength = TagLength + (lt - contentStart) + int32_t(CloseTag.size());
    };
    while (Running.load(std::memory_order_relaxed)) {
        ElementText.resize(0);
        if (!s.FindCharInPosition(QLatin1Char('<')))
            return false;
        const int32_t lt = s.Position;
        if (!s.Next() || !s.FreeSpace())
            return false;
        if (s.Token() == QLatin1Char('/')) {
            if (!s.Next() || !s.FreeSpace())
                return false;
            if (!ReadNameIsTag())
                continue;
            if (!s.FreeSpace())
                return false;
            if (s.Token() != QLatin1Char('>') && !ReadTagParametersData())
                continue;
            s.Next();
            if (--depth > 0)
                continue;
            finish(lt);
            return true;
        }
        if (ReadNameIsTag()) {
            if (TagName == QLatin1String("A")) {
                // Links do not nest: a new link ends the one before it.
                finish(lt);
                s.Position = lt;
                return true;
            }
            if (ReadTagParametersData())
                ++depth;
        }
        if (s.Eof())
            return false;
    }
    return false;
}

QStringView THTMLTagParser::InnerText(QStringView elementText, int32_t tagLength, int32_t elementLength,
                                      const QString &closeTag)
{
    if (tagLength <= 0 || tagLength >= elementLength)
        return {};
    return elementText.mid(tagLength, elementLength - tagLength - closeTag.size());
}

QString THTMLTagParser::GetParamValue(const QString &name)
{
    return GetParamValueX(name, TagText, TagLength, ElementText, ElementLength, CloseTag);
}

QString THTMLTagParser::GetParamValueX(const QString &name, const QString &tagText, int32_t tagLength,
                                       const QString &elementText, int32_t elementLength, const QString &closeTag)
{
    if (tagLength <= 0)
        return {};
    const QString wanted = name.toUpper().trimmed();
    if (wanted.isEmpty())
        return InnerText(elementText, tagLength, elementLength, closeTag).toString();
    QStringView value;
    AttributeValues(&wanted, &value, 1, tagText, tagLength);
    return value.toString();
}

void THTMLTagParser::ParamValueViews(const QString *upperNames, QStringView *values, int count)
{
    std::fill(values, values + count, QStringView());
    if (TagLength > 0)
        AttributeValues(upperNames, values, count, TagText, TagLength);
}

void THTMLTagParser::AttributeValues(const QString *upperNames, QStringView *values, int count,
                                     const QString &tagText, int32_t tagLength)
{
    THTMLTextParser &a = AttrScanner;
    a.SetData(tagText, tagLength);
    struct TLetGo {
        THTMLTextParser &scanner;
        ~TLetGo() { scanner.SetData(QString()); }
    } letGo{a};
    // "<" and the tag's name.
    if (!a.FreeSpace() || a.Token() != QLatin1Char('<'))
        return;
    a.Next();
    a.FreeSpace();
    a.ReadTokenView(TCharSet(), TCharSet::NameChars());

    // The first attribute of each name counts; a value is read the same way whether it is wanted or not.
    Q_ASSERT(count <= 64);
    uint64_t found = 0;
    int missing = count;
    while (!a.Eof() && a.Token() != QLatin1Char('>')) {
        if (!a.FreeSpace())
            return;
        const int32_t nameStart = a.Position;
        const QStringView name = a.ReadTokenView(kSpaceOrEq, TCharSet::NameChars());
        const bool noName = a.Position <= nameStart;
        if (!a.FreeSpace())
            return;
        if (a.Token() != QLatin1Char('=')) {
            // A valueless attribute ends here; anything else that is not a name is stepped over.
            if (noName)
                ++a.Position;
            continue;
        }
        if (!a.Next())
            return;
        const QStringView value = a.ReadParamValueView();
        for (int i = 0; i < count; ++i) {
            if (!(found >> i & 1u) && THTMLTextParser::IsUpperOf(name, upperNames[i])) {
                found |= uint64_t(1) << i;
                values[i] = value;
                if (--missing == 0)
                    return;
            }
        }
    }
}
