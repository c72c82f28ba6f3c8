#pragma once
// The monitor's stored fonts and colours as Qt's, and back.
#include "sitemonitor/model/ColumnListElements.h"

#include <QColor>
#include <QFont>

namespace qx {

QFont MonitorQFont(const MonitorFont &font);
QColor MonitorQColor(uint32_t color);
// The stored form of `font` drawn in `color`.
MonitorFont MonitorFontOf(const QFont &font, const QColor &color);
uint32_t MonitorColorOf(const QColor &color);

} // namespace qx
