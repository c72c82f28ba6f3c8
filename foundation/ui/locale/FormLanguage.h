#pragma once
// Applies a window's section of the language file to its Qt widgets. The keys are the component
// paths of the Windows program's language files; the widgets keep those component names as their
// objectName, so the same files apply here.
//
//   Caption                         the window's title
//   Button1.Caption / Label3.Hint   a component (any descendant QObject with that objectName: widget,
//                                   QAction, QMenu) and a text property
//   uList.Header.Columns[1].Text    a tree or table column title (also Columns[n].Caption)
//   StatusBar1.Panels[0].Text       a status bar panel: the n-th QLabel placed on the QStatusBar
//   ComboBox1.Items.Text            a string list, replaced as a whole, one entry a line
//                                   (Items, Lines, Tabs on combo boxes, list widgets, text edits, tab
//                                   bars and tab widgets, and the radio buttons of a group box)
//   Tree1.Items[3].Text             entry 3 of a tree (counted in display order over all levels),
//                                   of a list widget or of a combo box
//
// Text properties: Caption (title, text or tab text, whichever the widget shows), Hint (tool tip),
// Text, TextHint (placeholder), and the readable text properties of Qt under their own names
// (Title, WindowTitle, ToolTip, StatusTip, WhatsThis, PlaceholderText, Prefix, Suffix,
// SpecialValueText, PlainText, AccessibleName, AccessibleDescription, IconText, Label). Anything else (unknown names, indexes out of range, properties that are
// not texts) has no effect. Line breaks (CR LF) become LF.
#include <QString>

class QObject;
class QWidget;

namespace qx {

// Applies one key; false when the key named nothing that could take the text.
bool SetPropertyItem(QObject *window, const QString &key, const QString &value);

} // namespace qx

// Localizes a window with the program's localization object (nothing when there is none or the
// interface is Russian). Every window calls it once, after its widgets exist and before it is shown.
void LoadFormLanguage(QWidget *window);
