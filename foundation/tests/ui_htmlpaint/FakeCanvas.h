#pragma once
// A canvas with fixed metrics: every character is Size / 2 pixels wide (one more in bold), a line is
// Size + 3 pixels high. It records what was drawn with which font.
#include "foundation/ui/htmlpaint/HtmlCanvas.h"

#include <QList>

class TFakeCanvas : public THtmlCanvas {
public:
    struct TOut {
        int x, y;
        QString text;
        THtmlFont font;
    };

    THtmlFont Font() const override { return font; }
    void SetFont(const THtmlFont &f) override { font = f; }
    QSize TextExtent(const QString &text) const override
    {
        return QSize(int(text.size()) * CharWidth(), font.Size + 3);
    }
    void TextOut(int x, int y, const QString &text) override { outs.append({x, y, text, font}); }
    int CharWidth() const { return font.Size / 2 + ((font.Style & fsBold) ? 1 : 0); }

    THtmlFont font{Qt::black, 12, QStringLiteral("Sans"), 0};
    QList<TOut> outs;
};
