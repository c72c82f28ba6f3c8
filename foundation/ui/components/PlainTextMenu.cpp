/*
 * Builds the context menu of a plain-text editor and fills the editor from a text file. The menu's
 * actions are also added to the editor, so their shortcuts work without opening the menu, and
 * their enabled state is refreshed each time it opens. Loading reads the whole file before
 * touching the editor, so a failure leaves the old text in place.
 */
#include "PlainTextMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>

namespace qx {

QMenu *AttachPlainTextMenu(QPlainTextEdit *editor, std::function<void()> loadFromFile)
{
    auto *menu = new QMenu(editor->window());
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    struct Item {
        const char *name, *text, *key;
    };
    // The connections and the enabling code below address these items by position: acts[0] is N1
    // and acts[7] is N8. Inserting or moving a row means renumbering both.
    const Item items[] = {{"N1", "&Отменить", "Ctrl+Z"}, {"N2", "&Повторить", "Shift+Z"},
                          {"N3", "&Копировать", "Ctrl+C"}, {"N4", "&Вырезать", "Ctrl+X"},
                          {"N5", "&Вставить", "Ctrl+V"}, {"N6", "&Удалить", ""},
                          {"N7", "&Выделить все", "Ctrl+A"}, {"N8", "&Загрузить из файла", "Ctrl+O"}};
    QList<QAction *> acts;
    for (const Item &i : items) {
        QAction *a = menu->addAction(QString::fromUtf8(i.text));
        a->setObjectName(QLatin1String(i.name));
        // An empty key string, as for N6, leaves the item without a shortcut.
        if (*i.key)
            a->setShortcut(QKeySequence(QString::fromLatin1(i.key)));
        // With this context a shortcut fires only while a widget holding the action has the focus,
        // which is why the actions are added to the editor at the end.
        a->setShortcutContext(Qt::WidgetShortcut);
        acts << a;
    }
    QObject::connect(acts[0], &QAction::triggered, editor, &QPlainTextEdit::undo);
    QObject::connect(acts[1], &QAction::triggered, editor, &QPlainTextEdit::redo);
    QObject::connect(acts[2], &QAction::triggered, editor, &QPlainTextEdit::copy);
    QObject::connect(acts[3], &QAction::triggered, editor, &QPlainTextEdit::cut);
    QObject::connect(acts[4], &QAction::triggered, editor, &QPlainTextEdit::paste);
    // textCursor() returns a copy, but removing its selection edits the shared document, so the
    // editor shows the change.
    QObject::connect(acts[5], &QAction::triggered, editor, [editor] { editor->textCursor().removeSelectedText(); });
    QObject::connect(acts[6], &QAction::triggered, editor, &QPlainTextEdit::selectAll);
    QObject::connect(acts[7], &QAction::triggered, editor, [loadFromFile] {
        if (loadFromFile)
            loadFromFile();
    });
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the context object, so the connection ends with it and the captured actions, its
    // children, aren't used after it is gone.
    QObject::connect(editor, &QWidget::customContextMenuRequested, menu, [editor, menu, acts](const QPoint &at) {
        const bool selection = editor->textCursor().hasSelection();
        acts[0]->setEnabled(editor->document()->isUndoAvailable());
        acts[1]->setEnabled(editor->document()->isRedoAvailable());
        acts[2]->setEnabled(selection);
        acts[3]->setEnabled(selection);
        acts[4]->setEnabled(!QApplication::clipboard()->text().isEmpty());
        acts[5]->setEnabled(selection);
        menu->exec(editor->mapToGlobal(at));
    });
    editor->addActions(acts);
    return menu;
}

bool LoadPlainTextFile(QPlainTextEdit *editor, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    QByteArray bytes = file.readAll();
    // readAll can return part of the data, or none, when reading fails, so the error state has to
    // be checked before the bytes are used.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    // Done before decoding: in UTF-8 a zero byte is never part of a longer character, so no other
    // character is damaged.
    bytes.replace('\0', ' ');
    editor->setPlainText(QString::fromUtf8(bytes));
    return true;
}

void LoadChosenPlainTextFile(QPlainTextEdit *editor, const std::function<QString()> &choose,
                             const std::function<void(const QString &)> &showError)
{
    // Without a chooser the path is empty, which ends the call just like a cancelled choice, with
    // no error shown.
    const QString path = choose ? choose() : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!LoadPlainTextFile(editor, path, &error) && showError)
        showError(error);
}

} // namespace qx
