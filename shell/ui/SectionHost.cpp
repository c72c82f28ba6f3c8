/*
 * Ties a window's tab strip to its section elements by keeping a plain pointer to the element in
 * each tab's data. The sections menu, the tab sizes and the painting all get back to the element
 * through SectionOfTab and read its current name, fonts and text. The tabs do not own the
 * elements, so an element has to outlive the tab that points at it. Two converters carry fonts
 * between the section's stored form and QFont.
 */
#include "SectionHost.h"

#include "foundation/ui/helpers/WindowHelpers.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <algorithm>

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
    // The range test covers QTabBar's index -1 for "no current tab". A tab that never got a
    // section has empty data, which also comes out as null, so callers test for null.
    if (index < 0 || index >= tabs->count())
        return nullptr;
    return static_cast<TSiteSectionElement *>(tabs->tabData(index).value<void *>());
}

void FillSectionsMenu(QMenu *menu, const QTabBar *tabs, bool loaded, bool disableReadOnly,
                      const std::function<void(int tab)> &handler)
{
    if (!menu)
        return;
    menu->clear();
    if (!loaded || !tabs) {
        menu->menuAction()->setEnabled(false);
        return;
    }
    for (int i = 0; i < tabs->count(); ++i) {
        TSiteSectionElement *section = SectionOfTab(tabs, i);
        if (!section)
            continue;
        QAction *item = menu->addAction(section->Name());
        item->setToolTip(section->Name());
        // The number is the tab's index, not the item's place in the menu: when tab 1 carries no
        // section, the second item stands for tab 2.
        item->setProperty("Tag", i);
        item->setEnabled(!(disableReadOnly && section->fReadOnly));
        QObject::connect(item, &QAction::triggered, menu, [handler, i] { handler(i); });
    }
    menu->menuAction()->setEnabled(!menu->isEmpty());
}

QFont SectionQFont(const TSectionFont &font)
{
    QFont out(font.Name);
    // QFont takes only sizes above zero, so a section with no usable size gets 8 points.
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
    // pointSize() is -1 for a font set in pixels; 8 is stored then.
    out.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    out.Style = uint8_t((font.bold() ? TSectionFont::fsBold : 0) | (font.italic() ? TSectionFont::fsItalic : 0)
                        | (font.underline() ? TSectionFont::fsUnderline : 0)
                        | (font.strikeOut() ? TSectionFont::fsStrikeOut : 0));
    out.Color = QColorToTColor(color);
    return out;
}

} // namespace qx

// --- section tabs ---------------------------------------------------------------------------------

QString qx::SectionTabBar::TabTextAt(int index) const
{
    const TSiteSectionElement *section = SectionOfTab(this, index);
    return section ? section->TabText(index == currentIndex()) : tabText(index);
}

void qx::SectionTabBar::Refresh()
{
    // Setting a tab's text again is what makes QTabBar ask every tab's size anew.
    if (count() > 0)
        setTabText(0, tabText(0));
    update();
}

QSize qx::SectionTabBar::tabSizeHint(int index) const
{
    const TSiteSectionElement *section = SectionOfTab(this, index);
    if (!section)
        return QTabBar::tabSizeHint(index);
    const bool active = index == currentIndex();
    const QFontMetrics metrics(SectionQFont(active ? section->fTextSelectedFont : section->fTextFont));
    // The text width gets 16 pixels of room and the height is at least 22: a text 60 wide in a
    // font 18 high gives 76 by 22, in a font 24 high 76 by 26.
    return {metrics.horizontalAdvance(section->TabText(active)) + 4 + 12, std::max(22, metrics.height() + 2)};
}

void qx::SectionTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool active = i == currentIndex();
        const QColor fill = palette().color(active ? QPalette::Base : QPalette::Button);
        painter.fillRect(r, fill);
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it
        // is shrunk to keep the frame inside the tab.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        const TSiteSectionElement *section = SectionOfTab(this, i);
        if (!section)
            continue;
        const TSectionFont &font = active ? section->fTextSelectedFont : section->fTextFont;
        painter.setFont(SectionQFont(font));
        painter.setPen(ReadableOn(TColorToQColor(int32_t(font.Color)), fill));
        painter.drawText(r, Qt::AlignCenter, section->TabText(active));
    }
}
