#pragma once
// The synonymizer window's text tools: each rewrites a whole text. Names are the window's action names.
#include <QString>
#include <QStringList>

namespace qx::synonymizer {

// The tools' names, in menu order.
const QStringList &SynTextToolNames();
// The text after the tool `name`; `text` unchanged for an unknown name.
QString ApplySynTextTool(const QString &name, const QString &text);

} // namespace qx::synonymizer
