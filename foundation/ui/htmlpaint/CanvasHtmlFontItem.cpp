/*
 * Copies font values between an item and its canvas; an item without a canvas leaves both as they
 * are.
 */
#include "CanvasHtmlFontItem.h"

void TCanvasHtmlFontItem::RememberFont()
{
    if (Canvas)
        Font = Canvas->Font();
}

void TCanvasHtmlFontItem::AssignFont() const
{
    if (!Canvas)
        return;
    THtmlFont f = Canvas->Font();
    f.Color = Font.Color;
    f.Size = Font.Size;
    f.Style = Font.Style;
    if (!Font.Name.isEmpty())
        f.Name = Font.Name;
    Canvas->SetFont(f);
}
