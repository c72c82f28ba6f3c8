// Demo of the tree additions: parameter columns with sub-column headers (caption above, engine words
// below), border lines, and a status column whose cells are drawn by the HTML painter.
//   subcolumn_demo            shows the window
//   subcolumn_demo out.png    shows it, saves a screenshot to out.png and quits
#include "foundation/ui/htmlpaint/CanvasHtmlViewer.h"
#include "foundation/ui/treeheader/SubColumnTreeView.h"

#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// Gives a column its sub-texts, one element per word: the first in the column's colour and italic,
// the others dark grey and upright. The same colour is used for the column's border line.
void setUpParameterColumn(TSubColumnTreeView &tree, int column, const QStringList &words, const QColor &color,
                          bool fullHeight)
{
    TVirtualSubColumnItems &sub = tree.Column(column)->SubColumns();
    sub.GeneralStyle().SetStyle(fsBold);
    // Drawn between neighbouring elements, so two words read "Yandex | Google".
    sub.SplitSubElements().SetText(QStringLiteral(" | "));
    sub.SplitSubElements().Style().SetColor(Qt::gray);
    for (int i = 0; i < words.size(); ++i) {
        TSubColumnTextElement *e = sub.Items().Add();
        e->SetText(words[i]);
        e->Style().SetColor(i == 0 ? color : QColor(Qt::darkGray));
        if (i == 0)
            e->Style().SetStyle(fsItalic);
    }
    sub.SetBreakLineColor(QColor(0x90, 0x90, 0x90));
    sub.SetColumnBorderLine(true);
    sub.SetColumnBorderLineColor(color);
    sub.SetColumnBorderLineFullHeight(fullHeight);
    // Until this is set the header paints the stock cell, so it comes after all the other
    // settings.
    sub.SetActive(true);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    // Declared before the tree and therefore destroyed after it, so the view does not outlive its
    // model. The 4 rows match the lengths of sites, values and status.
    QStandardItemModel model(4, 5);
    model.setHorizontalHeaderLabels({QStringLiteral("Site"), QStringLiteral("Index"), QStringLiteral("Back links"),
                                     QStringLiteral("Very long parameter caption"), QStringLiteral("Status")});
    const char *sites[] = {"example.com", "shop.example.org", "blog.example.net", "xn--e1afmkfd.xn--p1ai"};
    const char *values[][3] = {{"1 200 | 980", "35 | 41", "7"},
                               {"15 | 12", "2 | 0", "0"},
                               {"310 | 295", "18 | 22", "3"},
                               {"44 | 40", "5 | 6", "1"}};
    for (int r = 0; r < 4; ++r) {
        model.setItem(r, 0, new QStandardItem(QString::fromLatin1(sites[r])));
        // Value c goes to model column c + 1, because column 0 holds the site: values[0][0], "1
        // 200 | 980", lands in row 0, column 1.
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c + 1, new QStandardItem(QString::fromLatin1(values[r][c])));
        // Left without text; the AfterCellPaint handler below draws this cell's content.
        model.setItem(r, 4, new QStandardItem());
    }
    const QString status[] = {
        QStringLiteral("<B>Done</B>: 1 200 pages, <FONT COLOR=#008000>no errors</FONT>"),
        QStringLiteral("<FONT COLOR=#C00000><B>Error</B></FONT>: <I>time-out</I> after 3 tries, next try in 5 minutes"),
        QStringLiteral("Scanning <U>page 18</U> of 310 &amp; <FONT SIZE=7>small print</FONT>"),
        QStringLiteral("<FONT NAME=\"Serif\" COLOR=#1F4E9A>Waiting</FONT> for a thread"),
    };

    TSubColumnTreeView tree;
    tree.setWindowTitle(QStringLiteral("Sub-column header demo"));
    tree.setRootIsDecorated(false);
    // Must come before the setUpParameterColumn calls: the columns come from the model, and that
    // function uses the result of Column() without a null test.
    tree.setModel(&model);
    setUpParameterColumn(tree, 1, {QStringLiteral("Yandex"), QStringLiteral("Google")}, QColor(0xD0, 0x30, 0x20), true);
    setUpParameterColumn(tree, 2, {QStringLiteral("Yandex"), QStringLiteral("Google")}, QColor(0x20, 0x60, 0xC0), false);
    setUpParameterColumn(tree, 3, {QStringLiteral("Yandex"), QStringLiteral("Google"), QStringLiteral("Bing")},
                         QColor(0x30, 0x90, 0x30), false);
    tree.Column(3)->SubColumns().SetColumnPosition(_kLeft);
    tree.header()->setSortIndicatorShown(true);
    // Shows the arrow only. Sorting is not enabled, so the rows keep their order, which the
    // status[index.row()] lookup below depends on.
    tree.header()->setSortIndicator(2, Qt::AscendingOrder);
    tree.setColumnWidth(0, 150);
    tree.setColumnWidth(1, 110);
    tree.setColumnWidth(2, 120);
    tree.setColumnWidth(3, 110);

    // One viewer serves all the status cells, so its bounds are set again for each of them.
    TCanvasHhtmViewer viewer;
    QObject::connect(&tree, &TSubColumnTreeView::AfterCellPaint,
                     [&](QPainter *painter, const QModelIndex &index, const QRect &cell) {
                         if (index.column() != 4)
                             return;
                         viewer.Left = cell.left() + 4;
                         viewer.Top = cell.top() + 1;
                         // Left plus width is one past the last pixel: a cell at 500 with width
                         // 100 gives 504 to 600, while QRect::right() would be 599.
                         viewer.Right = cell.left() + cell.width();
                         painter->save();
                         // Keeps a text wider than the column inside its cell; save and restore
                         // stop the clip from reaching whatever is painted next.
                         painter->setClipRect(cell);
                         viewer.PaintHTML(painter, status[index.row()]);
                         painter->restore();
                     });
    tree.resize(740, 200);
    tree.show();

    if (argc > 1) {
        const QString out = QString::fromLocal8Bit(argv[1]);
        // The delay leaves the event loop time for the first paint and for a header that grows
        // after it. `out` is captured by value because it goes out of scope before the timer
        // fires.
        QTimer::singleShot(300, [&tree, &app, out]() {
            // Qt picks the image format from the file name's suffix.
            tree.grab().save(out);
            app.quit();
        });
    }
    return app.exec();
}
