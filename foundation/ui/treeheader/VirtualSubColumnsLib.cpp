/*
 * Holds the texts, styles and separator of a column header and passes real changes upwards. A
 * style notifies the element, separator or column settings that own it; an element notifies its
 * collection, and the collection its owner. The setters return early on an equal value, so that
 * asks for no repaint. A null owner simply ends the chain.
 */
#include "VirtualSubColumnsLib.h"

void TVirtualElementStyle::SetColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    if (m_owner)
        m_owner->SubColumnChanged();
}

void TVirtualElementStyle::SetStyle(TFontStyles style)
{
    if (style == m_style)
        return;
    m_style = style;
    if (m_owner)
        m_owner->SubColumnChanged();
}

void TVirtualElementStyle::Assign(const TVirtualElementStyle &other)
{
    if (&other == this)
        return;
    // Going through the setters can send two change notices, one for colour and one for style;
    // m_owner stays as it was.
    SetColor(other.m_color);
    SetStyle(other.m_style);
}

TSubColumnTextElement::TSubColumnTextElement(TSubColumnTextElements *collection, int index)
    : m_collection(collection), m_index(index)
{
}

void TSubColumnTextElement::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    SubColumnChanged();
}

void TSubColumnTextElement::Assign(const TSubColumnTextElement &other)
{
    SetText(other.m_text);
    m_style.Assign(other.m_style);
}

QString TSubColumnTextElement::GetDisplayName() const
{
    return QStringLiteral("SubText%1").arg(m_index);
}

void TSubColumnTextElement::SubColumnChanged()
{
    if (m_collection)
        m_collection->SubColumnChanged();
}

TSubColumnTextElement *TSubColumnTextElements::Add()
{
    // Count() is read before the insertion, so the third element gets index 2. The elements live
    // on the heap, so the returned pointer survives growth of the vector and is valid until Delete
    // or Clear destroys the element.
    m_items.push_back(std::make_unique<TSubColumnTextElement>(this, Count()));
    SubColumnChanged();
    return m_items.back().get();
}

void TSubColumnTextElements::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    m_items.erase(m_items.begin() + index);
    // Deleting index 1 of four turns the old 2 and 3 into 1 and 2, keeping m_index equal to the
    // position GetItem uses.
    for (int i = index; i < Count(); ++i)
        m_items[size_t(i)]->m_index = i;
    SubColumnChanged();
}

void TSubColumnTextElements::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    SubColumnChanged();
}

TSubColumnTextElement *TSubColumnTextElements::GetItem(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

void TSubColumnTextElements::SubColumnChanged()
{
    if (m_owner)
        m_owner->SubColumnChanged();
}

void TVirtualSubTextElementSplit::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    SubColumnChanged();
}

void TVirtualSubTextElementSplit::SubColumnChanged()
{
    if (m_owner)
        m_owner->SubColumnChanged();
}
