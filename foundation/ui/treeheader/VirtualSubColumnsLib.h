#pragma once
// The parts of a sub-column header: a text style (colour and font style), the separator drawn between
// sub-texts, one sub-text element and the ordered collection of them. Every change of a value asks the
// owning TVirtualSubColumnItems for a repaint of its column, only when the value really changed.
#include "foundation/ui/htmlpaint/FontStyles.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

enum TColumnSplitPosition { _kLeft, _kRight, _kCenter };

// Something that passes a repaint request on towards the column.
class TSubColumnChangeSink {
public:
    virtual void SubColumnChanged() = 0;

protected:
    ~TSubColumnChangeSink() = default;
};

// Colour and font style of one text; an invalid colour is the default (the header's text colour).
class TVirtualElementStyle {
public:
    explicit TVirtualElementStyle(TSubColumnChangeSink *owner) : m_owner(owner) {}
    TVirtualElementStyle(const TVirtualElementStyle &) = delete;
    TVirtualElementStyle &operator=(const TVirtualElementStyle &) = delete;

    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    // Copies colour and style from `other`; each element keeps its own style object.
    void Assign(const TVirtualElementStyle &other);

private:
    TSubColumnChangeSink *m_owner;
    QColor m_color; // invalid: clDefault
    TFontStyles m_style = 0;
};

// Size and shown text of a sub-text as measured at the last header paint.
struct TTextInfoElementsU {
    int Height = 0;
    int Width = 0;
    QString DisplayText;
};

class TSubColumnTextElements;

class TSubColumnTextElement : public TSubColumnChangeSink {
public:
    TSubColumnTextElement(TSubColumnTextElements *collection, int index);

    QString Text() const { return m_text; }
    void SetText(const QString &text);
    TVirtualElementStyle &Style() { return m_style; }
    const TVirtualElementStyle &Style() const { return m_style; }
    void SetStyle(const TVirtualElementStyle &style) { m_style.Assign(style); }
    void Assign(const TSubColumnTextElement &other);
    QString GetDisplayName() const;
    int Index() const { return m_index; }

    TTextInfoElementsU Info; // set at every header paint

    void SubColumnChanged() override;

private:
    friend class TSubColumnTextElements;
    TSubColumnTextElements *m_collection;
    int m_index;
    QString m_text;
    TVirtualElementStyle m_style{this};
};

class TSubColumnTextElements : public TSubColumnChangeSink {
public:
    explicit TSubColumnTextElements(TSubColumnChangeSink *owner) : m_owner(owner) {}

    TSubColumnTextElement *Add();
    void Delete(int index);
    void Clear();
    int Count() const { return int(m_items.size()); }
    TSubColumnTextElement *GetItem(int index) const;
    TSubColumnChangeSink *GetOwner() const { return m_owner; }

    void SubColumnChanged() override;

private:
    TSubColumnChangeSink *m_owner;
    std::vector<std::unique_ptr<TSubColumnTextElement>> m_items;
};

class TVirtualSubTextElementSplit : public TSubColumnChangeSink {
public:
    explicit TVirtualSubTextElementSplit(TSubColumnChangeSink *owner) : m_owner(owner) {}

    QString Text() const { return m_text; }
    void SetText(const QString &text);
    TVirtualElementStyle &Style() { return m_style; }
    const TVirtualElementStyle &Style() const { return m_style; }
    void SetStyle(const TVirtualElementStyle &style) { m_style.Assign(style); }

    // Measured at the last header paint where the text was not empty.
    int Height = 0;
    int Width = 0;

    void SubColumnChanged() override;

private:
    TSubColumnChangeSink *m_owner;
    QString m_text;
    TVirtualElementStyle m_style{this};
};
