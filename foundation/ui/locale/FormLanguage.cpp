/*
 * Turns one key of a language file into a change on a live widget. SetPropertyItem splits the key
 * at its dots and walks every segment but the last, carrying along the object reached, a Kind and
 * an index. The Kind it ends with chooses the setter, and the last segment names the text property
 * where the setter needs one. LoadFormLanguage passes it the keys handed over by the localization
 * object and drops the result, so a key that fits nothing is skipped and the others still apply.
 */
#include "FormLanguage.h"

#include "foundation/locale/LacaleAppObject.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBox>
#include <QTreeView>
#include <QTreeWidget>

namespace qx {

namespace {

struct Segment {
    QString name;
    int index = -1;
    bool hasIndex = false;
};

// "Columns[2]" gives Columns and 2; with anything but a whole number between the brackets the
// segment is cut at "[" all the same and has no index.
Segment parseSegment(const QString &raw)
{
    Segment s;
    const QString text = raw.trimmed();
    const qsizetype open = text.indexOf(u'[');
    if (open < 0) {
        s.name = text;
        return s;
    }
    s.name = text.left(open).trimmed();
    const qsizetype close = text.indexOf(u']', open + 1);
    if (close < 0)
        return s;
    bool ok = false;
    const int n = text.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    if (ok) {
        // A negative number gets through as well: "Columns[-1]" gives index -1 with hasIndex set,
        // so the range is checked where the index is used.
        s.index = n;
        s.hasIndex = true;
    }
    return s;
}

// Writes only a declared, writable QString property. Going through the meta-object matters:
// setProperty() would quietly add a dynamic property under an unknown name.
bool setStringProperty(QObject *obj, const char *name, const QString &value)
{
    const QMetaObject *meta = obj->metaObject();
    const int i = meta->indexOfProperty(name);
    if (i < 0)
        return false;
    const QMetaProperty p = meta->property(i);
    if (p.metaType().id() != QMetaType::QString || !p.isWritable())
        return false;
    return p.write(obj, value);
}

// A page of a tab widget or a tool box shows its caption as the tab's text.
bool setPageCaption(QWidget *w, const QString &value)
{
    int depth = 0;
    // The page is not a direct child of its container. A tab widget keeps pages in an inner stack
    // (two steps up), a tool box wraps each in a scroll area with a viewport (three steps up),
    // hence the limit of 3. For a widget deeper inside a page indexOf() gives -1, so it cannot
    // rename the tab.
    for (QWidget *p = w->parentWidget(); p && depth < 3; p = p->parentWidget(), ++depth) {
        if (auto *tabs = qobject_cast<QTabWidget *>(p); tabs && tabs->indexOf(w) >= 0) {
            tabs->setTabText(tabs->indexOf(w), value);
            return true;
        }
        if (auto *box = qobject_cast<QToolBox *>(p); box && box->indexOf(w) >= 0) {
            box->setItemText(box->indexOf(w), value);
            return true;
        }
    }
    return false;
}

// Tries the places where a caption can show, the most specific first; the order of the tests
// decides which one gets the text.
bool setCaption(QObject *obj, const QString &value)
{
    if (auto *a = qobject_cast<QAction *>(obj)) {
        a->setText(value);
        return true;
    }
    // Has to come before the window test below: a menu is a popup window, and setWindowTitle()
    // would leave its visible title unchanged.
    if (auto *m = qobject_cast<QMenu *>(obj)) {
        m->setTitle(value);
        return true;
    }
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w)
        return setStringProperty(obj, "text", value);
    // A docked QDockWidget is not a window, yet it shows its windowTitle.
    if (w->isWindow() || qobject_cast<QDockWidget *>(w)) {
        w->setWindowTitle(value);
        return true;
    }
    if (auto *g = qobject_cast<QGroupBox *>(w)) {
        g->setTitle(value);
        return true;
    }
    // The widget's own text goes before the page caption, so a button or label that is itself a
    // page changes its text and not the tab.
    if (setStringProperty(w, "text", value))
        return true;
    if (setPageCaption(w, value))
        return true;
    return setStringProperty(w, "title", value);
}

bool setHint(QObject *obj, const QString &value)
{
    if (auto *a = qobject_cast<QAction *>(obj)) {
        a->setToolTip(value);
        a->setStatusTip(value);
        return true;
    }
    if (auto *w = qobject_cast<QWidget *>(obj)) {
        w->setToolTip(value);
        return true;
    }
    return false;
}

// The two text editors have no "text" property, and a combo box has its text in the edit field, so
// these are handled before the general property write.
bool setText(QObject *obj, const QString &value)
{
    if (auto *e = qobject_cast<QPlainTextEdit *>(obj)) {
        e->setPlainText(value);
        return true;
    }
    if (auto *e = qobject_cast<QTextEdit *>(obj)) {
        e->setPlainText(value);
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(obj)) {
        if (!c->isEditable())
            return false;
        c->setEditText(value);
        return true;
    }
    return setStringProperty(obj, "text", value);
}

// The last segment on a plain object.
bool setNamedText(QObject *obj, const QString &name, const QString &value)
{
    const QString n = name.toLower();
    if (n == u"caption")
        return setCaption(obj, value);
    if (n == u"hint")
        return setHint(obj, value);
    if (n == u"text")
        return setText(obj, value);
    if (n == u"texthint")
        return setStringProperty(obj, "placeholderText", value);
    // Other text properties under their Qt names; only texts a user reads, so that a language file
    // cannot rename objects or restyle windows.
    static const QStringList kTextProperties = {
        QStringLiteral("title"),       QStringLiteral("windowTitle"),     QStringLiteral("toolTip"),
        QStringLiteral("statusTip"),   QStringLiteral("whatsThis"),       QStringLiteral("placeholderText"),
        QStringLiteral("prefix"),      QStringLiteral("suffix"),          QStringLiteral("specialValueText"),
        QStringLiteral("plainText"),   QStringLiteral("accessibleName"),  QStringLiteral("accessibleDescription"),
        QStringLiteral("iconText"),    QStringLiteral("label")};
    // Only the first letter is adapted: "WindowTitle" becomes "windowTitle" and matches, while
    // "windowtitle" stays as it is and is refused.
    const QString qtName = name.left(1).toLower() + name.mid(1);
    if (!kTextProperties.contains(qtName))
        return false;
    return setStringProperty(obj, qtName.toLatin1().constData(), value);
}

// A whole string list: one entry a line.
bool setStringList(QObject *obj, const QString &value)
{
    QStringList lines = value.split(u'\n');
    // A final line break adds no entry: "A\nB\n" gives A and B. An empty value gives an empty
    // list, which empties a combo box or list widget.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (auto *c = qobject_cast<QComboBox *>(obj)) {
        const int current = c->currentIndex();
        c->clear();
        c->addItems(lines);
        // clear() loses the selection, so it is put back by position. With entry 2 selected and
        // only two new lines, position 2 no longer exists and is not restored.
        if (current >= 0 && current < c->count())
            c->setCurrentIndex(current);
        return true;
    }
    if (auto *l = qobject_cast<QListWidget *>(obj)) {
        const int current = l->currentRow();
        l->clear();
        l->addItems(lines);
        if (current >= 0 && current < l->count())
            l->setCurrentRow(current);
        return true;
    }
    if (qobject_cast<QPlainTextEdit *>(obj) || qobject_cast<QTextEdit *>(obj))
        return setText(obj, value);
    QTabBar *bar = qobject_cast<QTabBar *>(obj);
    if (auto *tabs = qobject_cast<QTabWidget *>(obj))
        bar = tabs->tabBar();
    if (bar) {
        // Only captions change; tabs are neither added nor removed. Two lines on three tabs rename
        // the first two, and surplus lines are ignored.
        for (int i = 0; i < bar->count() && i < lines.size(); ++i)
            bar->setTabText(i, lines[i]);
        return true;
    }
    if (auto *g = qobject_cast<QGroupBox *>(obj)) {
        // Radio buttons take the lines in child order, and those inside nested containers are not
        // counted.
        const auto radios = g->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < radios.size() && i < lines.size(); ++i)
            radios[i]->setText(lines[i]);
        return !radios.isEmpty();
    }
    return false;
}

// Counts items depth first, each parent before its children, collapsed branches included. With A
// holding B and C, followed by D, index 3 is D. Returns null past the end.
QTreeWidgetItem *treeItemAt(QTreeWidget *tree, int index)
{
    if (index < 0)
        return nullptr;
    int n = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++n)
        if (n == index)
            return *it;
    return nullptr;
}

// Entry n of an indexed string list (Items[n]); the last segment is not looked at.
bool setListEntry(QObject *obj, int index, const QString &value)
{
    if (auto *t = qobject_cast<QTreeWidget *>(obj)) {
        QTreeWidgetItem *item = treeItemAt(t, index);
        if (!item)
            return false;
        item->setText(0, value);
        return true;
    }
    if (auto *l = qobject_cast<QListWidget *>(obj)) {
        if (index < 0 || index >= l->count())
            return false;
        l->item(index)->setText(value);
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(obj)) {
        if (index < 0 || index >= c->count())
            return false;
        c->setItemText(index, value);
        return true;
    }
    QTabBar *bar = qobject_cast<QTabBar *>(obj);
    if (auto *tabs = qobject_cast<QTabWidget *>(obj))
        bar = tabs->tabBar();
    if (bar && index >= 0 && index < bar->count()) {
        bar->setTabText(index, value);
        return true;
    }
    return false;
}

// The model whose horizontal header holds the column titles. Null for other objects and for a view
// without a model, so a non-null result also serves as the test that columns can be addressed.
QAbstractItemModel *headerModel(QObject *obj)
{
    if (auto *v = qobject_cast<QTreeView *>(obj))
        return v->model();
    if (auto *v = qobject_cast<QTableView *>(obj))
        return v->model();
    if (auto *h = qobject_cast<QHeaderView *>(obj))
        return h->model();
    return nullptr;
}

// What the walk has reached so far. For Header and Column the object stays the view itself; the
// index has a meaning only for Column and ListEntry.
enum class Kind { Object, Header, Column, StringList, ListEntry };

} // namespace

bool SetPropertyItem(QObject *window, const QString &key, const QString &rawValue)
{
    if (!window)
        return false;
    const QStringList parts = key.split(u'.');
    if (parts.isEmpty() || parts.first().trimmed().isEmpty())
        return false;
    QString value = rawValue;
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    QObject *obj = window;
    Kind kind = Kind::Object;
    int index = -1;
    // Leaves out the last segment, so a plain "Caption" makes no pass and stays on the window.
    // "uList.Header.Columns[1].Text" finds uList, goes to Header, then to Column with index 1, and
    // "Text" then sets that column's title.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const Segment seg = parseSegment(parts[i]);
        if (seg.name.isEmpty())
            return false;
        const QString n = seg.name.toLower();
        if (i == 0) {
            // Components are found by name anywhere below the window, letter case counting.
            obj = window->findChild<QObject *>(seg.name, Qt::FindChildrenRecursively);
            if (!obj)
                return false;
            continue;
        }
        switch (kind) {
        case Kind::Object:
            if (n == u"header" && headerModel(obj)) {
                kind = Kind::Header;
            } else if (n == u"columns" && headerModel(obj)) {
                if (!seg.hasIndex || seg.index < 0 || seg.index >= headerModel(obj)->columnCount())
                    return false;
                kind = Kind::Column;
                index = seg.index;
            } else if (n == u"panels" && qobject_cast<QStatusBar *>(obj)) {
                const auto labels = obj->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
                if (!seg.hasIndex || seg.index < 0 || seg.index >= labels.size())
                    return false;
                // The panel's label becomes the current object and the kind stays Object, so the
                // rest of the key works as for any named label.
                obj = labels[seg.index];
            } else if (n == u"items" || n == u"lines" || n == u"tabs" || n == u"strings") {
                // "Items" means the whole list, "Items[3]" one entry. The object's type and the
                // index range are left for the setters to check.
                kind = seg.hasIndex ? Kind::ListEntry : Kind::StringList;
                index = seg.index;
            } else {
                // A property whose value is an object.
                const QByteArray qtName = (seg.name.left(1).toLower() + seg.name.mid(1)).toLatin1();
                const QVariant v = obj->property(qtName.constData());
                // A missing property, or one that holds no object, gives null here and ends the
                // walk.
                QObject *next = v.value<QObject *>();
                if (!next)
                    return false;
                obj = next;
            }
            break;
        case Kind::Header:
            // headerModel() is not null here: Header is entered only after that test, and the
            // object has not changed since.
            if (n != u"columns" || !seg.hasIndex || seg.index < 0 || seg.index >= headerModel(obj)->columnCount())
                return false;
            kind = Kind::Column;
            index = seg.index;
            break;
        case Kind::Column:
            if (n != u"title") // grids: Columns[n].Title.Caption
                return false;
            // Title adds nothing, the kind and index stay: "Columns[2].Title.Caption" ends up the
            // same as "Columns[2].Caption".
            break;
        case Kind::StringList:
        case Kind::ListEntry:
            // Just the final segment may follow a list, so a key such as "Items[0].Font.Text" is
            // refused.
            return false;
        }
    }

    const QString last = parts.last().trimmed();
    switch (kind) {
    case Kind::Object:
        if (obj == window && last.compare(u"Caption", Qt::CaseInsensitive) == 0) {
            // The window's own caption, also where it sits as a page (a service window in a tab).
            if (auto *w = qobject_cast<QWidget *>(window)) {
                w->setWindowTitle(value);
                // The result is not needed: a window that is no page has no tab to rename, and its
                // title is already set.
                setPageCaption(w, value);
                return true;
            }
        }
        return setNamedText(obj, last, value);
    case Kind::StringList:
        return setStringList(obj, value);
    case Kind::ListEntry:
        return setListEntry(obj, index, value);
    case Kind::Column: {
        const QString n = last.toLower();
        QAbstractItemModel *model = headerModel(obj);
        // The model decides: QAbstractItemModel's own setHeaderData() returns false, so a model
        // that does not take header texts makes the key fail.
        if (n == u"text" || n == u"caption")
            return model->setHeaderData(index, Qt::Horizontal, value, Qt::DisplayRole);
        if (n == u"hint")
            return model->setHeaderData(index, Qt::Horizontal, value, Qt::ToolTipRole);
        return false;
    }
    case Kind::Header:
        // A key such as "uList.Header.Text" names no column, so there is nothing to set.
        return false;
    }
    return false;
}

} // namespace qx

void LoadFormLanguage(QWidget *window)
{
    const TLacaleAppObject *locale = LacaleAppObject();
    // Without a localization object the widgets keep the texts they were created with.
    if (!locale || !window)
        return;
    locale->LoadFormLanguage(window, [](QObject *w, const QString &key, const QString &value) {
        qx::SetPropertyItem(w, key, value);
    });
}
