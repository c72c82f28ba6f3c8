#pragma once
// The template editor of the generation settings (site dialog and generation dialog): the editor, its
// placeholder menu opened by a link label, and the templates of the four formats.
#include <QString>

class QMenu;
class QWidget;
class QsciScintilla;

namespace qx {
class ClickLabel;

// The template of a format (0 XML, 1 HTML, 2 CSV, 3 TXT), lines separated by CR.
QString SiteMapFormatTemplate(int format);
// An editor for entry templates (no margin, UTF-8) holding `text`.
QsciScintilla *MakeSiteMapTemplateEditor(QWidget *parent, const QString &text);
// The placeholder menu ("PopupMenu1", items "PlaceholderItemN"): each item inserts its word at the
// editor's cursor, moves the cursor behind it and focuses the editor; `link` opens it below itself
// while enabled.
QMenu *MakeSiteMapPlaceholderMenu(QWidget *owner, QsciScintilla *editor, ClickLabel *link);

} // namespace qx
