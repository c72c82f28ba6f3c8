/*
 * Lets the user pick one row of a synonym list with the keyboard focus resting in a filter edit.
 * Typing hides the rows that do not fit and moves the choice; Up and Down pressed in the edit walk
 * through the rows still shown. The choice is the list's current row, and OK is enabled only while
 * that row exists and one row is selected.
 */
#include "SynSelectSynonymDialog.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "texttools/synonymizer/SynPickList.h"
#include "texttools/synonymizer/SynonimizerStrings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TSynSelectSynonymForm::TSynSelectSynonymForm(QWidget *parent, const QStringList &synonyms, const QString &word)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TSynSelectSynonymForm"));
    auto *layout = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->installEventFilter(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("uList"));
    m_list->setColumnCount(1);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (qsizetype i = 0; i < synonyms.size(); ++i) {
        auto *row = new QTreeWidgetItem(m_list, QStringList(synonyms[i]));
        row->setData(0, Qt::UserRole, QString::number(i));
    }
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button2"));
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addWidget(m_edit);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(320, 400);
    connect(m_edit, &QLineEdit::textChanged, this, &TSynSelectSynonymForm::Edit1Change);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &TSynSelectSynonymForm::UpdateList);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &TSynSelectSynonymForm::UpdateList);
    // Takes the same way as the OK button, so a double click cannot accept what OK would refuse.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        UpdateList();
        if (m_ok->isEnabled())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        UpdateList();
        if (m_ok->isEnabled())
            accept();
    });
    LoadFormLanguage(this);
    // Comes after LoadFormLanguage, so this title with the word in it is the one that stays.
    setWindowTitle(qx::str::synonymsforword.Text().replace(QStringLiteral("%s"), word));
    // indexOf compares with case and gives -1 for a word that is not in the list; choose(-1) then
    // leaves no row chosen and OK disabled.
    choose(int(synonyms.indexOf(word)));
    UpdateList();
}

QString TSynSelectSynonymForm::Chosen() const
{
    QTreeWidgetItem *row = m_list->currentItem();
    return row ? row->text(0) : QString();
}

void TSynSelectSynonymForm::choose(int row)
{
    QTreeWidgetItem *item = row >= 0 ? m_list->topLevelItem(row) : nullptr;
    // Current row and selection are two separate states of the list, and UpdateList() wants both.
    // A negative or unknown row ends with neither.
    m_list->clearSelection();
    m_list->setCurrentItem(item);
    if (item) {
        item->setSelected(true);
        m_list->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
}

void TSynSelectSynonymForm::Edit1Change()
{
    QStringList names;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        names << m_list->topLevelItem(i)->text(0);
    // The names of hidden rows go in as well, so a shortened filter text can bring them back. The
    // result is used by row number: `visible` must have one entry per name, in the same order.
    const qx::synonymizer::PickFilter f = qx::synonymizer::FilterPickList(names, m_edit->text());
    // Holds back painting while rows are hidden and shown one by one.
    m_list->setUpdatesEnabled(false);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setHidden(!f.visible[i]);
    choose(f.chosen);
    m_list->setUpdatesEnabled(true);
    UpdateList();
}

void TSynSelectSynonymForm::UpdateList()
{
    m_ok->setEnabled(m_list->currentItem() && m_list->selectedItems().size() == 1);
}

bool TSynSelectSynonymForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // -1 stands for no current row; the first row that is not hidden is then taken, for Up
            // as for Down.
            int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
            const int step = key == Qt::Key_Up ? -1 : 1;
            int next = row;
            if (row < 0) {
                // From the top row.
                for (next = 0; next < m_list->topLevelItemCount() && m_list->topLevelItem(next)->isHidden(); ++next) {
                }
            } else {
                // Steps over hidden rows: with row 2 hidden, Down from row 1 tries 2 and stops at
                // 3. Up from row 0 gives -1, which fails the range test below, so the choice stays
                // where it is.
                for (next = row + step; next >= 0 && next < m_list->topLevelItemCount() &&
                                        m_list->topLevelItem(next)->isHidden();
                     next += step) {
                }
            }
            if (next >= 0 && next < m_list->topLevelItemCount())
                choose(next);
            UpdateList();
            // The arrows are used up here, hidden rows or not; the edit does not get them.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSynSelectSynonymForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_edit->setFocus();
}
