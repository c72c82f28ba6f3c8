#pragma once
// A font state of the HTML painter: colour, size, name and style, read from and put back on a canvas.
#include "HtmlCanvas.h"
#include "foundation/core/TObject.h"

class TCanvasHtmlFontItem : public TObject {
    QX_OBJECT(TCanvasHtmlFontItem, TObject)
public:
    explicit TCanvasHtmlFontItem(THtmlCanvas *canvas = nullptr) : Canvas(canvas) {}

    // Copies the canvas font into the item.
    void RememberFont();
    // Sets the canvas font's colour, size and style from the item, and its name when the item has one.
    void AssignFont() const;

    THtmlFont Font;
    THtmlCanvas *Canvas = nullptr; // not owned
};
