#pragma once
// What the HTML painter needs of a drawing surface: the current font (colour, size in points, name,
// style), text measuring and drawing a text with a transparent background. TPainterHtmlCanvas puts it
// on a QPainter; tests may put it on a fixed-metrics fake.
#include "FontStyles.h"

#include <QColor>
#include <QSize>
#include <QString>

class QPainter;

struct THtmlFont {
    QColor Color = Qt::black;
    int Size = 12;
    QString Name;
    TFontStyles Style = 0;

    bool operator==(const THtmlFont &) const = default;
};

class THtmlCanvas {
public:
    virtual ~THtmlCanvas() = default;
    virtual THtmlFont Font() const = 0;
    virtual void SetFont(const THtmlFont &font) = 0;
    virtual QSize TextExtent(const QString &text) const = 0;
    // Draws `text` with its top-left corner at (x, y) and no background.
    virtual void TextOut(int x, int y, const QString &text) = 0;
};

class TPainterHtmlCanvas : public THtmlCanvas {
public:
    explicit TPainterHtmlCanvas(QPainter *painter) : m_painter(painter) {}
    THtmlFont Font() const override;
    void SetFont(const THtmlFont &font) override;
    QSize TextExtent(const QString &text) const override;
    void TextOut(int x, int y, const QString &text) override;

    // Point sizes beyond this are drawn at it: a stray SIZE must not ask the rasteriser for giant glyphs.
    static constexpr int kMaxPointSize = 400;

private:
    QPainter *m_painter;
};
