#pragma once
// THTMLTagParser: finds, one after the other, the elements of one tag name in a page, without building a
// document tree, and reads their attributes and inner text. Comments, scripts and styles are removed
// before the first search.
#include "HtmlTextParser.h"

#include <QStringList>

class THTMLTagParser : public TObject {
    QX_OBJECT(THTMLTagParser, TObject)
public:
    THTMLTagParser() = default;
    ~THTMLTagParser() override { THTMLTagParser::Stop(); }
    THTMLTagParser(const THTMLTagParser &) = delete;
    THTMLTagParser &operator=(const THTMLTagParser &) = delete;

    QString TagName;     // upper case
    QString CloseTag;    // "</" + the name as given + ">"
    QString TagText;     // the current opening tag, "<" to ">"
    QString ElementText; // opening tag, content and closing tag (the opening tag alone in simple mode)
    std::atomic<bool> Running{false};
    bool EraseSpecial = true;
    THTMLTextParser Scanner;
    THTMLTextParser AttrScanner;
    int32_t TagLength = 0;
    int32_t ElementLength = 0;

    virtual void Stop();
    // `length` -1 for the whole text.
    virtual void SetData(const QString &text, const QString &tagName, int32_t length = -1);
    // The next complete element.
    virtual bool GetTag() { return GetNextTag(false); }
    // The next opening tag only.
    virtual bool GetSympleTag() { return GetNextTag(true); }
    bool GetNextTag(bool simple);

    // The value of an attribute of the current opening tag; an empty name gives the inner text.
    QString GetParamValue(const QString &name);
    // The inner text of the current element as a view of ElementText (what GetParamValue gives for an
    // empty name).
    QStringView InnerTextView() const { return InnerText(ElementText, TagLength, ElementLength, CloseTag); }
    QString GetParamValueX(const QString &name, const QString &tagText, int32_t tagLength,
                           const QString &elementText, int32_t elementLength, const QString &closeTag);
    // The values of `count` attributes of the current opening tag, read in one pass, as views of TagText
    // valid until the next search; the names are upper-cased and not empty. An attribute that is not
    // there gives an empty view.
    void ParamValueViews(const QString *upperNames, QStringView *values, int count);
    // Passes over the attributes of a tag up to its ">" (quoted parts may hold ">"); true on ">".
    bool ReadTagParametersData();
    static bool CheckForListWords(const QString &word, const QStringList &list) { return list.contains(word); }

private:
    static QStringView InnerText(QStringView elementText, int32_t tagLength, int32_t elementLength,
                                 const QString &closeTag);
    // Reads the tag name at the scanner: true when it is TagName.
    bool ReadNameIsTag();
    // The values of the attributes `upperNames` in `tagText` (the first of each name), as views of it.
    // The attribute scanner lets go of the text afterwards, so that the buffer of the current tag is not
    // shared and the next tag reuses it.
    void AttributeValues(const QString *upperNames, QStringView *values, int count, const QString &tagText,
                         int32_t tagLength);
};
