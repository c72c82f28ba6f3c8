#include "SectionHost.h"

#include "foundation/ui/helpers/WindowHelpers.h"

#include <QTabBar>

namespace qx {

void SetSectionTab(QTabBar *tabs, int index, TSiteSectionElement *section)
{
    tabs->setTabText(index, section->Name());
    tabs->setTabData(index, QVariant::fromValue(static_cast<void *>(section)));
}

int AddSectionTab(QTabBar *tabs, TSiteSectionElement *section)
{
    const int index = tabs->addTab(section->Name());
    SetSectionTab(tabs, index, section);
    return index;
}

TSiteSectionElement *SectionOfTab(const QTabBar *tabs, int index)
{
    if (index < 0 || index >= tabs->count())
        return nullptr;
    return static_cast<TSiteSectionElement *>(tabs->tabData(index).value<void *>());
}

QFont SectionQFont(const TSectionFont &font)
{
    QFont out(font.Name);
    out.setPointSize(font.Size > 0 ? font.Size : 8);
    out.setBold(font.Style & TSectionFont::fsBold);
    out.setItalic(font.Style & TSectionFont::fsItalic);
    out.setUnderline(font.Style & TSectionFont::fsUnderline);
    out.setStrikeOut(font.Style & TSectionFont::fsStrikeOut);
    return out;
}

TSectionFont SectionFontFrom(const QFont &font, const QColor &color)
{
    TSectionFont out;
    out.Name = font.family();
    out.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    out.Style = uint8_t((font.bold() ? TSectionFont::fsBold : 0) | (font.italic() ? TSectionFont::fsItalic : 0)
                        | (font.underline() ? TSectionFont::fsUnderline : 0)
                        | (font.strikeOut() ? TSectionFont::fsStrikeOut : 0));
    out.Color = QColorToTColor(color);
    return out;
}

} // namespace qx
