#pragma once
// Lines of tab-separated fields for the lists windows keep from one opening to the next: a field's tabs,
// line breaks and backslashes are written as "\t", "\n", "\r" and "\\", so that every record is one line.
#include <QList>
#include <QString>
#include <QStringView>

namespace qx {

QString EscapeTabField(QStringView text);
QString UnescapeTabField(QStringView text);
// The fields joined with tabs, each escaped, ending with a line break.
QString TabFieldsLine(std::initializer_list<QStringView> fields);

} // namespace qx
