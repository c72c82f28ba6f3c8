/*
 * Builds the parts of a template editing form that belong together: a text editor, and a popup
 * menu that writes bracketed placeholder words into it. A click on the link label opens the menu,
 * and a chosen item edits the editor directly, so the caller has no result to collect.
 */
#include "SiteMapTemplateEditor.h"

#include "sitemap/lib/SiteMapBlocks.h"
#include "shell/ui/ClickLabel.h"

#include <QMenu>
#include <QStringList>
#include <Qsci/qsciscintilla.h>

namespace qx {

QString SiteMapFormatTemplate(int format) { return TSiteMapGenerateFileObj::TemplateOfFormat(format); }

QsciScintilla *MakeSiteMapTemplateEditor(QWidget *parent, const QString &text)
{
    auto *editor = new QsciScintilla(parent);
    editor->setObjectName(QStringLiteral("SynEdit1"));
    editor->setMarginWidth(1, 0);
    // Set before the text, which is encoded by this mode as it goes in.
    editor->setUtf8(true);
    editor->setText(text);
    return editor;
}

QMenu *MakeSiteMapPlaceholderMenu(QWidget *owner, QsciScintilla *editor, ClickLabel *link)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    const QStringList items = {QStringLiteral("URL страницы [URL_DATA]"),
                               QStringLiteral("Дата последнего изменения URL [MODIFY_DATE_DATA]"),
                               QStringLiteral("Частота изменения URL [FREG_DATA]"),
                               QStringLiteral("Приоритетность URL относительно других URL [PRIORITY_DATA]"),
                               QStringLiteral("URL в виде html ссылки [URL_LINK_DATA]"),
                               QStringLiteral("Оригинальная ссылка [ORIGINAL_URL]"),
                               QStringLiteral("Ссылка размещения [TARGET_URL]")};
    for (int i = 0; i < items.size(); ++i) {
        QAction *a = menu->addAction(items[i]);
        a->setObjectName(QStringLiteral("PlaceholderItem%1").arg(i));
        // The word runs from the last bracket to the end, so "URL страницы [URL_DATA]" gives
        // "[URL_DATA]".
        const QString word = items[i].mid(items[i].lastIndexOf(QLatin1Char('[')));
        QObject::connect(a, &QAction::triggered, editor, [editor, word] {
            editor->insert(word);
            int line = 0, index = 0;
            editor->getCursorPosition(&line, &index);
            // insert() leaves the cursor in front of the word. The words are ASCII, so bytes equal
            // columns: "[URL_DATA]" at column 4 moves it to 14.
            editor->setCursorPosition(line, index + int(word.toUtf8().size()));
            editor->setFocus();
        });
    }
    QObject::connect(link, &ClickLabel::clicked, menu, [menu, link] {
        if (link->isEnabled())
            menu->popup(link->mapToGlobal(link->rect().bottomLeft()));
    });
    return menu;
}

} // namespace qx
