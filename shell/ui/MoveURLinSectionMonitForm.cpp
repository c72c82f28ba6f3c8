/*
 * Edits the ordered section list of the selected sites with two lists: the left one holds the
 * sites' sections, the right one the others on offer. Moves take an item from one list and put it
 * into the other, or shift it within the left one, and each ends in UpdateButtons(). The buttons'
 * enabled state carries the rules, and the moving methods check it before they act. The owner is
 * told nothing until OK, which hands over the left list from top to bottom; Cancel drops the
 * changes.
 */
#include "MoveURLinSectionMonitForm.h"

#include "SectionHost.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Compares the whole text with regard to case, so "News" and "news" are different sections.
bool listHas(const QListWidget *list, const QString &text)
{
    return !list->findItems(text, Qt::MatchExactly).isEmpty();
}

} // namespace

TMoveURLinSectionMonitForm::TMoveURLinSectionMonitForm(TSectionHost *owner, QWidget *parent)
    : QDialog(parent ? parent : owner->SectionHostWindow()), m_owner(owner)
{
    setObjectName(QStringLiteral("MoveURLinSectionMonitForm"));
    setWindowTitle(QStringLiteral("Перемещение сайтов"));
    auto *layout = new QVBoxLayout(this);
    auto *countRow = new QHBoxLayout;
    auto *countCaption = new QLabel(QStringLiteral("Сайтов для перемещения: "), this);
    countCaption->setObjectName(QStringLiteral("Label1"));
    countRow->addWidget(countCaption);
    CountLabel = new QLabel(QString::number(owner->SelectedSitesCount()), this);
    CountLabel->setObjectName(QStringLiteral("Label2"));
    countRow->addWidget(CountLabel);
    countRow->addStretch();
    layout->addLayout(countRow);

    auto *grid = new QGridLayout;
    auto *siteCaption = new QLabel(QStringLiteral("Текущие разделы сайта\\сайтов"), this);
    siteCaption->setObjectName(QStringLiteral("Label3"));
    auto *allCaption = new QLabel(QStringLiteral("Все разделы"), this);
    allCaption->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(siteCaption, 0, 0);
    grid->addWidget(allCaption, 0, 2);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    grid->addWidget(ListBox1, 1, 0);
    grid->addWidget(ListBox2, 1, 2);
    auto *middle = new QVBoxLayout;
    UpButton = new QPushButton(QStringLiteral("Переместить вверх"), this);
    DownButton = new QPushButton(QStringLiteral("Переместить вниз"), this);
    AddButton = new QPushButton(QStringLiteral("Добавить к разделам сайта\\сайтов"), this);
    RemoveButton = new QPushButton(QStringLiteral("Удалить из списка сайта\\сайтов"), this);
    UpButton->setObjectName(QStringLiteral("Button1"));
    DownButton->setObjectName(QStringLiteral("Button2"));
    AddButton->setObjectName(QStringLiteral("Button3"));
    RemoveButton->setObjectName(QStringLiteral("Button4"));
    for (QPushButton *b : {UpButton, DownButton, AddButton, RemoveButton})
        middle->addWidget(b);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    layout->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button5"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button6"));
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, ok, cancel));
    layout->addLayout(buttons);
    // The English interface: the [MoveURLinSectionMonitForm] section of the language file.
    LoadFormLanguage(this);

    ListBox1->addItems(owner->FocusedItemSections());
    const TSiteSectionElements *sections = owner->SectionsList();
    for (int32_t i = 0; i < sections->GetCount(); ++i) {
        const TSiteSectionElement *s = sections->Item(i);
        // The right list leaves out elements whose fSpecialId is 0 or more, as well as names for
        // which CheckForSection() returns true.
        if (s->fSpecialId < 0 && !owner->CheckForSection(s->Name()))
            ListBox2->addItem(s->Name());
    }

    // Key events reach the list itself and mouse presses its viewport, so the filter is installed
    // on both.
    for (QListWidget *list : {ListBox1, ListBox2}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::currentRowChanged, this, &TMoveURLinSectionMonitForm::UpdateButtons);
    }
    connect(UpButton, &QPushButton::clicked, this, &TMoveURLinSectionMonitForm::MoveUp);
    connect(DownButton, &QPushButton::clicked, this, &TMoveURLinSectionMonitForm::MoveDown);
    connect(AddButton, &QPushButton::clicked, this, &TMoveURLinSectionMonitForm::AddToSite);
    connect(RemoveButton, &QPushButton::clicked, this, &TMoveURLinSectionMonitForm::RemoveFromSite);
    connect(ok, &QPushButton::clicked, this, &TMoveURLinSectionMonitForm::OkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The rows were added without making one current, so the four buttons start disabled until the
    // user picks something.
    UpdateButtons();
}

// The filter sees an event before the list does, so the row read here is still the old one;
// currentRowChanged refreshes the buttons once the row has moved. The event is passed on, not
// consumed.
bool TMoveURLinSectionMonitForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::MouseButtonPress)
        && (watched == ListBox1 || watched == ListBox2 || watched == ListBox1->viewport()
            || watched == ListBox2->viewport()))
        UpdateButtons();
    return QDialog::eventFilter(watched, event);
}

// With three rows, row 0 allows only Down, row 1 both, and row 2 only Up, since 2 < 3 - 1 is
// false; no current row (-1) allows neither. Add and Remove are off when the target list already
// holds the same name, which keeps a transfer from creating a duplicate there.
void TMoveURLinSectionMonitForm::UpdateButtons()
{
    const int row = ListBox1->currentRow();
    UpButton->setEnabled(row >= 1);
    DownButton->setEnabled(row >= 0 && row < ListBox1->count() - 1);
    const QListWidgetItem *other = ListBox2->currentItem();
    AddButton->setEnabled(other && !listHas(ListBox1, other->text()));
    const QListWidgetItem *own = ListBox1->currentItem();
    RemoveButton->setEnabled(own && !listHas(ListBox2, own->text()));
}

// A negative step moves up, otherwise down. The enabled button guarantees that the current row and
// its target both exist, so the item is never taken out without a place to go.
void TMoveURLinSectionMonitForm::moveInSite(int step)
{
    QPushButton *button = step < 0 ? UpButton : DownButton;
    if (!button->isEnabled())
        return;
    const int p = ListBox1->currentRow();
    // The target index counts in the list after the removal: in A, B, C with p = 1, step 1 takes B
    // and inserts it at 2, giving A, C, B, while step -1 inserts it at 0, giving B, A, C.
    // takeItem() gives up ownership and insertItem() hands it back to the list.
    ListBox1->insertItem(p + step, ListBox1->takeItem(p));
    ListBox1->setCurrentRow(p + step);
    UpdateButtons();
}

// Moves the current item to the end of the other list and makes it current there, so a section
// just added can be shifted up at once.
void TMoveURLinSectionMonitForm::transfer(QListWidget *from, QListWidget *to)
{
    const int row = from->currentRow();
    QListWidgetItem *item = from->takeItem(row);
    // With no current row takeItem(-1) returns null and both lists stay unchanged.
    if (!item)
        return;
    to->addItem(item);
    to->setCurrentItem(item);
    if (from->count() > 0)
        from->setCurrentRow(qMin(row, from->count() - 1));
}

void TMoveURLinSectionMonitForm::AddToSite()
{
    // The button stands for the duplicate rule, so a call that does not come from a click is held
    // to it as well.
    if (!AddButton->isEnabled())
        return;
    transfer(ListBox2, ListBox1);
    UpdateButtons();
}

void TMoveURLinSectionMonitForm::RemoveFromSite()
{
    if (!RemoveButton->isEnabled())
        return;
    transfer(ListBox1, ListBox2);
    UpdateButtons();
}

// Only the left list is handed over, so a removed section disappears by being absent, and an empty
// list is passed on too. The new list is set before the tabs are repainted and TabSet1Click()
// runs, so that these steps follow the change. Override cursors stack, so an early return added in
// between would have to restore the cursor first.
void TMoveURLinSectionMonitForm::OkClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList sections;
    for (int i = 0; i < ListBox1->count(); ++i)
        sections << ListBox1->item(i)->text();
    m_owner->SetNewSectionList(sections);
    m_owner->TabSet1()->update();
    m_owner->ClearCurrentSectionName();
    m_owner->TabSet1Click();
    QApplication::restoreOverrideCursor();
    accept();
}
