/*
 * Measures an already shown window and returns what a user would find wrong with it as lists of
 * strings, where an empty list or string means nothing was found; two of the calls instead gather
 * texts for a caller to judge. ShowForWalk comes first, because the geometry read here is real
 * only after the layout has run. CutTexts weighs the pages in front through one small check per
 * widget kind, then turns the remaining tab and stacked pages one by one, and puts the first page
 * back. The checks share no state beyond the list they append to. The tool bar checks work from
 * one common list of commands.
 */
#include "WalkChecks.h"

#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "foundation/ui/treeheader/SubColumnHeaderView.h"
#include "foundation/ui/treeheader/SubColumnLayout.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <Qsci/qsciscintilla.h>
#include <memory>

namespace qx::walk {

namespace {

// The class name stands in for a missing object name, so an entry still tells which kind of widget
// it came from.
QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Turns a caption into the text drawn on screen. "Save && &Exit" first becomes "Save \x01 &Exit",
// then "Save \x01 Exit", and ends as "Save & Exit".
QString plain(QString text)
{
    // "&&" is a shown "&"; a single "&" marks the mnemonic.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // Must run after the pairs are put aside: removing single marks first would also eat the "&"
    // that is meant to be shown.
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// A caption with line breaks needs only the width of its longest line; measuring the whole string
// at once would add the lines together. Empty text gives 0.
int widestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// A widget a user can see now: shown within the window, with room on the screen.
bool seen(const QWidget *w, const QWidget *window)
{
    // isVisibleTo ignores whether the window itself is shown, but is false for a widget on a page
    // its stack hides. That is why the pages behind have to be turned to the front before they can
    // be weighed.
    return w->isVisibleTo(window) && w->width() > 0 && w->height() > 0;
}

// QTabBar's size hint of a tab is protected: read through a subclass that adds nothing.
// The size a tab asks for (protected in QTabBar), through a member pointer: the bar is no TabBarPeek.
struct TabBarPeek : QTabBar {
    // Naming the member through the subclass satisfies the access check, while the pointer's type
    // still belongs to QTabBar, so it can be applied to any bar. The call stays virtual, and a bar
    // that overrides the hint answers with its own.
    static QSize TabSizeHint(const QTabBar *bar, int index) { return (bar->*&TabBarPeek::tabSizeHint)(index); }
};

void cutLabel(QLabel *label, QStringList &out)
{
    // Wrapped labels and those with an Ignored width policy may rightly be narrower than their
    // hint, and a picture has no text to cut.
    if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull() ||
        label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        return;
    // The slack allows for rounding: with a hint of 100 by 20, a label 99 wide and 17 high passes,
    // while one 98 wide or 16 high is reported.
    const QSize need = label->sizeHint();
    if (label->width() + 1 < need.width() || label->height() + 3 < need.height())
        out << nameOf(label) + QStringLiteral(": ") + label->text();
}

void cutButton(QAbstractButton *button, QStringList &out)
{
    const QString text = plain(button->text());
    if (text.isEmpty())
        return;
    // An icon-only button does not paint its caption, so the text cannot be cut. Without an icon
    // the caption is still weighed.
    if (auto *tool = qobject_cast<QToolButton *>(button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
        return;
    // A caption that wraps (WrappingCheckBox) needs its longest word across and its lines down.
    if (button->hasHeightForWidth()) {
        if (button->width() + 1 < button->minimumSizeHint().width() ||
            button->height() + 1 < button->heightForWidth(button->width()))
            out << nameOf(button) + QStringLiteral(": ") + button->text();
        return;
    }
    int need = 0;
    // A push button's size hint can hold extra room from the style, such as a minimum width, so a
    // button below its hint may still show its caption whole. The need is therefore built up from
    // the text: a caption of 60, a margin of 6 and a frame of 2 give 60 + 6 + 4 = 70, and a 16
    // pixel icon raises it to 90.
    if (qobject_cast<QPushButton *>(button)) {
        const QStyle *style = button->style();
        need = widestLine(button->fontMetrics(), text) + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
    } else {
        // For check boxes, radio buttons and tool buttons the hint is taken as it is, since it
        // already covers the indicator or icon beside the text.
        need = button->sizeHint().width();
    }
    if (button->width() + 1 < need)
        out << nameOf(button) + QStringLiteral(": ") + button->text();
}

void cutGroupBox(QGroupBox *box, QStringList &out)
{
    const QString title = plain(box->title());
    if (title.isEmpty())
        return;
    // Eight pixels are kept for the frame around the title, and a checkable box also needs its
    // indicator and a gap of 4.
    int need = box->fontMetrics().horizontalAdvance(title) + 8;
    if (box->isCheckable())
        need += box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) + 4;
    if (box->width() < need)
        out << nameOf(box) + QStringLiteral(": ") + box->title();
}

void cutTabs(QTabBar *bar, QStringList &out)
{
    // Tabs at the left or right side run downwards, so their length, and the bar's, is a height
    // instead of a width.
    const bool vertical = bar->shape() == QTabBar::RoundedEast || bar->shape() == QTabBar::RoundedWest ||
                          bar->shape() == QTabBar::TriangularEast || bar->shape() == QTabBar::TriangularWest;
    const int room = vertical ? bar->height() : bar->width();
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
            continue;
        const QSize hint = TabBarPeek::TabSizeHint(bar, i);
        const QRect rect = bar->tabRect(i);
        // Elided, or (with the desktop's scroll buttons) running past the bar's end.
        const bool elided = (vertical ? rect.height() : rect.width()) + 1 < (vertical ? hint.height() : hint.width());
        // QRect's right and bottom are the last pixel inside the rectangle. In a bar 200 long the
        // last visible pixel is 199, so a tab ending at 200 is already beyond it.
        const bool beyond = (vertical ? rect.bottom() : rect.right()) >= room;
        if (elided || beyond)
            out << nameOf(bar) + QStringLiteral(" tab: ") + bar->tabText(i);
    }
}

// A sub-column header (the monitors') cuts its texts itself, ending them in "...".
bool cutSubColumns(QHeaderView *header, int logical, QStringList &out)
{
    // Returning false hands the column back to cutHeader, to be measured as a plain caption; that
    // happens for an ordinary header and for a column with no layout recorded. The layout comes
    // from painting, so the header must have been grabbed before.
    auto *sub = qobject_cast<TSubColumnHeaderView *>(header);
    const TSubColumnHeaderLayout *layout = sub ? sub->LastLayout(logical) : nullptr;
    if (!layout)
        return false;
    // A column scrolled out of sight is not painted: its width is weighed against its texts.
    if (const int need = sub->TextsWidth(logical); need > header->sectionSize(logical))
        out << nameOf(header) + QStringLiteral(" column: ") + layout->Upper.Text + QStringLiteral(" (%1 of %2)").arg(header->sectionSize(logical)).arg(need);
    // The upper caption joins a copy of the lower ones, so that one loop looks for the dots in
    // them all and the header's layout stays untouched.
    QList<TSubColumnTextBox> boxes = layout->Elements;
    boxes << layout->Upper;
    for (const TSubColumnTextBox &box : boxes)
        if (box.Text.endsWith(QLatin1String("...")))
            out << nameOf(header) + QStringLiteral(" column: ") + box.Text;
    return true;
}

void cutHeader(QHeaderView *header, QStringList &out)
{
    if (header->orientation() != Qt::Horizontal || !header->model())
        return;
    header->grab(); // lays out what the header paints
    const QStyle *style = header->style();
    // The style's margin is kept on both sides of a caption.
    const int margins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QFont font = header->font();
    font.setBold(font.bold()); // the section font is the header's
    const QFontMetrics fm(font);
    struct Caption {
        QString text;
        int need, start, size;
    };
    QList<Caption> captions;
    int room = 0; // what every caption needs
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        if (cutSubColumns(header, logical, out)) {
            // The cast is sound because cutSubColumns returns true only after its own qobject_cast
            // succeeded. The column is already reported there, so it only adds to the room and
            // gets no Caption.
            room += static_cast<TSubColumnHeaderView *>(header)->TextsWidth(logical);
            continue;
        }
        const QString text = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        // A model may give a section its own font, and a bold caption is wider than the header's
        // font would suggest.
        QVariant fontData = header->model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
        const QFontMetrics own(fontData.isValid() ? fontData.value<QFont>() : font);
        int need = text.isEmpty() ? 0 : widestLine(own, text) + margins;
        // The sort arrow takes its room from the caption of the sorted section alone.
        if (!text.isEmpty() && header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            need += style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
        captions << Caption{text, need, header->sectionViewportPosition(logical), header->sectionSize(logical)};
        room += need;
    }
    // A list with room for every caption shows every caption: there a column pushed half or wholly out
    // of sight (by a wide first column) is cut too. A wider table scrolls, and only its sections are
    // weighed.
    const int width = header->viewport()->width();
    // Decides which rule applies below. In a viewport of 300 with captions needing 80 and 60, the
    // list fits; if the first column takes 270, the second shows min(300 - 270, its size) = 30 of
    // the 60 it needs and is reported, though its section may be 100 wide.
    const bool fits = room <= width;
    for (const Caption &c : captions) {
        if (c.text.isEmpty())
            continue;
        // The lower bound of 0 covers a section starting past the right edge. Sections of size 0
        // were left out above, so the upper bound is never below the lower one.
        const int shown = fits ? std::clamp(width - c.start, 0, c.size) : c.size;
        if (shown < c.need)
            out << nameOf(header) + QStringLiteral(" column: ") + c.text;
    }
}

void cutCombo(QComboBox *combo, QStringList &out)
{
    // An editable box shows its text in a line edit that scrolls, so only the fixed display is
    // weighed.
    if (combo->isEditable() || combo->currentText().isEmpty())
        return;
    // QComboBox's own way of filling this option is protected, so the fields that shape the edit
    // area are set here by hand.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    // The style knows how much the arrow and the frame take; the box's full width would hide a cut
    // entry.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int need = combo->fontMetrics().horizontalAdvance(combo->currentText());
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        need += combo->iconSize().width() + 4;
    if (field.width() + 1 < need)
        out << nameOf(combo) + QStringLiteral(" entry: ") + combo->currentText();
}

// The value of a spin box or a date field, which does not scroll for its reader as a typed text does.
void cutSpinBox(QAbstractSpinBox *box, QStringList &out)
{
    // The inner editor is looked up as a child because QAbstractSpinBox keeps its accessor
    // protected. Date and time fields derive from the same class and arrive here too.
    const auto *edit = box->findChild<QLineEdit *>();
    if (!edit || edit->text().isEmpty() || !edit->isVisible())
        return;
    // QLineEdit keeps two pixels of its own on each side of the text.
    const QMargins text = edit->textMargins(), contents = edit->contentsMargins();
    // With no margins set, a value 70 wide needs 74: an editor of 74 passes and one of 73 is
    // reported.
    const int need = edit->fontMetrics().horizontalAdvance(edit->text()) + 4 + text.left() + text.right() +
                     contents.left() + contents.right();
    if (edit->width() < need)
        out << nameOf(box) + QStringLiteral(" field: ") + edit->text();
}

// A list's main column (the one KeepCaptionsInView keeps, else the first shown) cut short of its longest
// value while the list has room for that value and every other caption.
void cutMainColumn(QAbstractItemView *view, QHeaderView *header, QStringList &out)
{
    // Without rows there is no value to be cut, and the captions are left to cutHeader.
    if (!view->model() || view->model()->rowCount(view->rootIndex()) == 0)
        return;
    // A negative answer means no column was set as the main one. The search then goes by visual
    // position, so after columns are moved it finds the one the user sees first.
    int main = MainColumnOf(header);
    for (int visual = 0; main < 0 && visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            main = header->logicalIndex(visual);
    if (main < 0 || header->isSectionHidden(main))
        return;
    const QStyle *style = header->style();
    const int margins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const auto captionNeed = [&](int logical) {
        const QString text = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        return text.isEmpty() ? 0 : widestLine(header->fontMetrics(), text) + margins;
    };
    const int longest = view->sizeHintForColumn(main);
    // The main column must hold the wider of its caption and its longest value; the others are
    // counted by caption alone. A value of 180 with other captions of 70 and 50 gives 300: a
    // viewport of 320 is judged, one of 290 is not, since something has to give there.
    int room = std::max(longest, captionNeed(main));
    for (int logical = 0; logical < header->count(); ++logical)
        if (logical != main && !header->isSectionHidden(logical))
            room += captionNeed(logical);
    const int width = header->viewport()->width();
    if (room > width)
        return;
    // Width alone is not enough: a wide column can still start left of the viewport when scrolled,
    // or run past its right edge.
    const int start = header->sectionViewportPosition(main);
    if (header->sectionSize(main) + 1 < longest || start < 0 || start + longest > width + 1)
        out << nameOf(view) + QStringLiteral(" column: ") +
                   header->model()->headerData(main, Qt::Horizontal, Qt::DisplayRole).toString() +
                   QStringLiteral(" (%1 of its longest value's %2)").arg(header->sectionSize(main)).arg(longest);
}

// A page of a scroll area laid out wider than its pane: it scrolls sideways, or is cut.
void cutScrollingPage(QScrollArea *area, QStringList &out)
{
    // A resizable area fits its page to the pane, so a page that stays wider is held there by its
    // own minimum width. Without that setting the page keeps its own size and its width says
    // nothing.
    const QWidget *page = area->widget();
    if (page && area->widgetResizable() && page->width() > area->viewport()->width())
        out << nameOf(area) + QStringLiteral(": a page %1 wide in a pane %2 wide").arg(page->width()).arg(area->viewport()->width());
}

// A status bar's passing message, painted by the bar itself (its panels are labels).
void cutStatusMessage(QStatusBar *bar, QStringList &out)
{
    const QString text = bar->currentMessage();
    if (!text.isEmpty() && bar->fontMetrics().horizontalAdvance(text) + 8 > bar->width())
        out << nameOf(bar) + QStringLiteral(" message: ") + text;
}

// Everything that can be cut on the pages shown now.
void cutOnShownPages(QWidget *window, QStringList &out)
{
    // findChildren goes through all descendants but leaves out the widget it is called on, so a
    // caller passing a page must check the page itself.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!seen(w, window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(w))
            cutLabel(label, out);
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            cutButton(button, out);
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            cutGroupBox(box, out);
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            cutTabs(bar, out);
        else if (auto *header = qobject_cast<QHeaderView *>(w)) {
            cutHeader(header, out);
            // The main column needs both the header and the rows, so it is checked only when the
            // header sits in an item view.
            if (auto *view = qobject_cast<QAbstractItemView *>(header->parentWidget());
                view && header->orientation() == Qt::Horizontal && header->model())
                cutMainColumn(view, header, out);
        } else if (auto *area = qobject_cast<QScrollArea *>(w))
            cutScrollingPage(area, out);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            cutCombo(combo, out);
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            cutSpinBox(spin, out);
        else if (auto *bar = qobject_cast<QStatusBar *>(w))
            cutStatusMessage(bar, out);
    }
}

// Brings the layout up to date before anything is measured.
void settle()
{
    // Handling one layout request can post another for a parent or child, so a single pass may
    // leave nested widgets at old sizes. The count is fixed, so the wait ends even if events keep
    // coming.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The other pages of the page controls (tab pages, stacked pages) shown within `scope`, one at a time,
// and the page controls on those pages in turn.
void cutOnOtherPages(QWidget *scope, QWidget *window, QStringList &out)
{
    // The list also holds stacks nested on hidden pages. Those are skipped here as unseen, and the
    // recursion reaches them once their page is in front.
    for (QStackedWidget *stack : scope->findChildren<QStackedWidget *>()) {
        if (!seen(stack, window))
            continue;
        // QTabWidget keeps its pages in a QStackedWidget of its own, so the parent tells a tab
        // control from a bare stack.
        auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
        const int current = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            // The current page has been weighed already, and a user cannot open a disabled tab.
            if (i == current || (tabs && !tabs->isTabEnabled(i)))
                continue;
            if (tabs)
                tabs->setCurrentIndex(i); // the tab bar follows
            else
                stack->setCurrentIndex(i);
            settle();
            QWidget *page = stack->widget(i);
            // The page may itself be a scroll area, which cutOnShownPages would miss because it
            // looks only at descendants.
            if (auto *area = qobject_cast<QScrollArea *>(page))
                cutScrollingPage(area, out);
            cutOnShownPages(page, out);
            cutOnOtherPages(page, window, out);
        }
        // The first page must come back before the loop goes on: whether the later stacks count as
        // seen depends on the pages in front of them.
        if (tabs)
            tabs->setCurrentIndex(current);
        else
            stack->setCurrentIndex(current);
    }
}

} // namespace

QStringList HintTexts(QWidget *window)
{
    QStringList out;
    const auto widgetHints = [&out](QWidget *w) {
        out << w->toolTip() << w->statusTip() << w->whatsThis();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            out << edit->placeholderText();
        else if (auto *text = qobject_cast<QTextEdit *>(w))
            out << text->placeholderText();
        else if (auto *plainText = qobject_cast<QPlainTextEdit *>(w))
            out << plainText->placeholderText();
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            out << combo->placeholderText();
        else if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                out << tabs->tabToolTip(i);
    };
    // The window is not among its own children, so its hints are taken separately.
    widgetHints(window);
    for (QWidget *w : window->findChildren<QWidget *>())
        widgetHints(w);
    for (QAction *a : window->findChildren<QAction *>()) {
        if (a->isSeparator())
            continue;
        // An action's tool tip is its text unless set: only a set one is a text of its own.
        if (a->toolTip() != plain(a->text()).trimmed())
            out << a->toolTip();
        out << a->statusTip() << a->whatsThis();
    }
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (QAbstractItemModel *model = view->model())
            for (int c = 0; c < model->columnCount(); ++c)
                out << model->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString();
    // Unset hints were gathered without a test. A null QString equals an empty one, so this drops
    // both kinds.
    out.removeAll(QString());
    return out;
}

QStringList CutTexts(QWidget *window)
{
    QStringList out;
    // The title in a window manager's (bold) title bar beside its icon and buttons.
    if (window->isWindow() && qx::WidthForTitle(window) > qx::ExpectedFrame(window).width())
        out << QStringLiteral("title: ") + window->windowTitle();

    cutOnShownPages(window, out);
    cutOnOtherPages(window, window, out);
    // Same-named widgets with the same text give equal entries, and one of each is enough.
    out.removeDuplicates();
    return out;
}

QString OffScreen(QWidget *window)
{
    const QRect frame = ExpectedFrame(window);
    const QRect area = AvailableAreaFor(window);
    // The whole frame must lie inside, not only its corner: a frame at 100,50 of 1200x800 in an
    // area of 1280x760 ends at 850 and is reported.
    if (area.contains(frame))
        return QString();
    return QStringLiteral("frame %1,%2 %3x%4 outside %5,%6 %7x%8")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

QStringList ButtonsOutOfPlatformOrder(QWidget *window)
{
    if (!qobject_cast<QDialog *>(window))
        return {};
    // The two spellings look alike, but one is in Latin and the other in Cyrillic letters.
    // Captions are compared without mnemonic, outer spaces and case, so "&OK" matches "ok".
    static const QStringList accepting = {QStringLiteral("ok"), QStringLiteral("ок")};
    static const QStringList cancelling = {QStringLiteral("cancel"), QStringLiteral("отмена")};
    QStringList loose;
    bool hasAccept = false, hasCancel = false;
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        const QString text = plain(b->text()).trimmed().toLower();
        const bool accept = accepting.contains(text), cancel = cancelling.contains(text);
        hasAccept = hasAccept || accept;
        hasCancel = hasCancel || cancel;
        if ((accept || cancel) && !qobject_cast<QDialogButtonBox *>(b->parentWidget()))
            loose << nameOf(b) + QStringLiteral(": ") + b->text();
    }
    // With only one of the pair there is no order to get wrong, so the buttons found are dropped.
    return hasAccept && hasCancel ? loose : QStringList();
}

namespace {

// A command of a tool bar as the user sees it: its name and the picture its button shows.
struct ToolBarCommand {
    QString name;
    QIcon icon;
    QSize iconSize;
};

// The shown commands of the window's tool bars (fields of a bar left out).
QList<ToolBarCommand> toolBarCommands(QWidget *window)
{
    QList<ToolBarCommand> out;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            QIcon icon = action->icon();
            QString name = action->objectName();
            // A widget action carries its own widget, so picture and name are read from that
            // button and not from the action.
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
                auto *button = qobject_cast<QToolButton *>(widgetAction->defaultWidget());
                if (!button)
                    continue; // a field of the bar, not a command
                icon = button->icon();
                name = button->objectName();
            } else if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
                // A button with a default action shows that action's icon, which is already held.
                // Only a button without one can show a different picture.
                if (!button->defaultAction() && !button->icon().isNull())
                    icon = button->icon();
                if (name.isEmpty())
                    name = button->objectName();
            } else if (bar->widgetForAction(action) && !qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
                continue; // a field of the bar
            }
            // The name falls back from the action's object name to the button's and then to the
            // caption, so that a report can be traced to a command.
            out << ToolBarCommand{name.isEmpty() ? plain(action->text()) : name, icon, bar->iconSize()};
        }
    }
    return out;
}

} // namespace

QStringList ToolButtonsWithoutThemeIcons(QWidget *window)
{
    // An icon made from a pixmap or a file has no theme name, so an empty name marks it even
    // though it draws well.
    QStringList out;
    for (const ToolBarCommand &c : toolBarCommands(window))
        if (c.icon.isNull() || c.icon.name().isEmpty())
            out << c.name;
    return out;
}

QStringList ToolButtonsWithoutPictures(QWidget *window)
{
    QStringList out;
    for (const ToolBarCommand &c : toolBarCommands(window)) {
        const QImage drawn = c.icon.pixmap(c.iconSize).toImage();
        // Counts the pixels that are not fully transparent and asks for at least a fiftieth of the
        // square. At 24x24, which is 576 pixels, 11 painted ones give 550 and are reported, while
        // 12 give 600 and pass. A null icon yields an empty image and a count of 0.
        qsizetype painted = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                painted += qAlpha(drawn.pixel(x, y)) > 0;
        // A picture covers more than a speck of its square.
        if (c.icon.isNull() || painted * 50 < qsizetype(c.iconSize.width()) * c.iconSize.height())
            out << c.name;
    }
    return out;
}

// The dialogs are built but not shown, as their texts are set on construction. The translation
// must therefore be installed before the call, and each call reads the language anew.
QStringList QtStandardTexts()
{
    QStringList out;
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quorvex"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok |
                            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore | QMessageBox::Save |
                            QMessageBox::Close | QMessageBox::Help);
        for (QAbstractButton *b : box.buttons())
            out << plain(b->text());
    }
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                             QDialogButtonBox::Close | QDialogButtonBox::Reset);
        for (QAbstractButton *b : box.buttons())
            out << plain(b->text());
    }
    const auto dialogTexts = [&out](QWidget *dialog) {
        for (QLabel *l : dialog->findChildren<QLabel *>())
            out << plain(l->text());
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            out << plain(b->text()) << b->toolTip();
    };
    {
        QFileDialog dialog;
        // Only Qt's own dialog has child widgets to read; a native one would leave the search with
        // nothing.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("*.txt"));
        dialogTexts(&dialog);
    }
    {
        QColorDialog dialog;
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialogTexts(&dialog);
    }
    {
        QFontDialog dialog;
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        for (QLabel *l : dialog.findChildren<QLabel *>())
            out << plain(l->text());
    }
    const auto menuTexts = [&out](QMenu *menu) {
        // The caller owns a standard context menu, so it is deleted here when the lambda ends,
        // before the editor that made it.
        std::unique_ptr<QMenu> own(menu);
        // Edit menus put the shortcut after a tab: "Copy\tCtrl+C" is kept as "Copy".
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << plain(a->text()).section(QLatin1Char('\t'), 0, 0);
    };
    QLineEdit line(QStringLiteral("text"));
    menuTexts(line.createStandardContextMenu());
    QPlainTextEdit plainText(QStringLiteral("text"));
    menuTexts(plainText.createStandardContextMenu());
    QsciScintilla editor;
    editor.setText(QStringLiteral("text"));
    menuTexts(editor.createStandardContextMenu());
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

void ShowForWalk(QWidget *window, bool serviceWindow)
{
    if (serviceWindow) {
        // The size a service window has in the main window at its first start on this screen.
        const QRect area = AvailableAreaFor(window);
        // An area of 1920x1040 gives 1536 by 832 - 80 = 752. The size is set before show, so the
        // first layout already runs at it; other windows keep the size they choose themselves.
        window->resize(area.width() * 4 / 5, area.height() * 4 / 5 - 80);
    }
    window->show();
    // Callers measure right after this returns, so the pending layout has to be done by then.
    settle();
}

} // namespace qx::walk
