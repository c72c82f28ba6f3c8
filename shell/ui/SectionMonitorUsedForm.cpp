/*
 * Runs one dialog with two uses, chosen at construction: editing or adding a section, or
 * reordering the owner's sections. Only the page for the chosen use is built, so the widgets of
 * the other page stay null. In edit use the sample panels and the combo box hold the pending
 * values, and nothing reaches the section, the list or the owner until OK is clicked. In move use
 * each step is applied at once to the list box, the owner's tabs and the owner's sections list, so
 * closing has nothing left to apply.
 */
#include "SectionMonitorUsedForm.h"

#include "SectionHost.h"
#include "shell/sections/SectionStrings.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/helpers/DialogButtons.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Qt keeps override cursors on a stack, so each one set has to be restored once. The destructor
// does that on every early return of the scope.
struct HourGlass {
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

// The label itself stores the choice: the text colour goes into its palette, from which panelFont
// reads it back when OK is clicked.
void setPanelFont(QLabel *panel, const QFont &font, const QColor &color)
{
    panel->setFont(font);
    QPalette p = panel->palette();
    p.setColor(QPalette::WindowText, color);
    panel->setPalette(p);
}

TSectionFont panelFont(const QLabel *panel)
{
    return qx::SectionFontFrom(panel->font(), panel->palette().color(QPalette::WindowText));
}

} // namespace

TSectionMonitorUsedForm::TSectionMonitorUsedForm(TSectionHost *owner, bool moveMode, TSiteSectionElement *section,
                                                 QWidget *parent)
    : QDialog(parent ? parent : owner->SectionHostWindow()), m_owner(owner), m_section(section)
{
    setObjectName(QStringLiteral("SectionMonitorUsedForm"));
    setWindowTitle(QStringLiteral("Разделы сайтов"));
    // The passed font is changed only on acceptance, so a cancelled choice leaves the caller's
    // font as it was.
    FontChooser = [](QFont &font, QWidget *p) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, p);
        if (ok)
            font = chosen;
        return ok;
    };
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(moveMode ? buildMovePage() : buildEditPage());
    // The English interface: the [SectionMonitorUsedForm] section of the language file.
    LoadFormLanguage(this);
    // Each of these calls uses widgets of its own page only, so the choice has to match the page
    // built above.
    if (moveMode)
        UpdateMoveButtons();
    else
        nameChanged();
}

QWidget *TSectionMonitorUsedForm::buildEditPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    page->setWindowTitle(QStringLiteral("Добавление\\Изменение раздела"));
    auto *layout = new QVBoxLayout(page);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *nameLabel = new QLabel(QStringLiteral("&Название раздела"), page);
    nameLabel->setObjectName(QStringLiteral("Label3"));
    nameLabel->setBuddy(Edit1);
    layout->addWidget(nameLabel);
    layout->addWidget(Edit1);
    // QLabel has no click signal, so each sample panel is watched through the dialog's event
    // filter, which turns a mouse release into PanelClick.
    const auto makePanel = [&](const QString &caption, const QString &labelName, const QString &name) {
        auto *label = new QLabel(caption, page);
        label->setObjectName(labelName);
        layout->addWidget(label);
        auto *panel = new QLabel(page);
        panel->setObjectName(name);
        panel->setFrameShape(QFrame::Panel);
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumHeight(28);
        panel->installEventFilter(this);
        layout->addWidget(panel);
        return panel;
    };
    Panel1 = makePanel(QStringLiteral("Не активный текст"), QStringLiteral("Label1"), QStringLiteral("Panel1"));
    Panel2 = makePanel(QStringLiteral("Текст активного раздела"), QStringLiteral("Label2"), QStringLiteral("Panel2"));
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Не отображать"), QStringLiteral("Отображать на неактивном разделе"),
                         QStringLiteral("Отображать на активном разделе"), QStringLiteral("Всегда отображать")});
    layout->addWidget(ComboBox1);
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("&OK"), page);
    OkButton->setObjectName(QStringLiteral("Button1"));
    OkButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Отмена"), page);
    cancel->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, OkButton, cancel));
    layout->addLayout(buttons);

    // A new section is previewed with the fonts of a temporary element. It lives only until this
    // method returns, which is enough because the panels take copies of the font and colour.
    TSiteSectionElement defaults(nullptr);
    const TSiteSectionElement *shown = m_section ? m_section : &defaults;
    setPanelFont(Panel1, qx::SectionQFont(shown->fTextFont), qx::TColorToQColor(shown->fTextFont.Color));
    setPanelFont(Panel2, qx::SectionQFont(shown->fTextSelectedFont), qx::TColorToQColor(shown->fTextSelectedFont.Color));
    // The combo box index is the stored count mode itself, 0 to 3, so the order of the entries
    // must not change. A stored value outside the range is clamped: 7 shows as 3.
    ComboBox1->setCurrentIndex(m_section ? qBound(0, m_section->fShowCount, 3) : 0);
    if (m_section) {
        Edit1->setText(m_section->Name());
        // A read-only section keeps its name, but its fonts and count mode can still be edited.
        // Button1Click looks at this enabled state before it renames.
        Edit1->setEnabled(!m_section->fReadOnly);
    }
    connect(Edit1, &QLineEdit::textChanged, this, &TSectionMonitorUsedForm::nameChanged);
    connect(OkButton, &QPushButton::clicked, this, &TSectionMonitorUsedForm::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return page;
}

QWidget *TSectionMonitorUsedForm::buildMovePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    page->setWindowTitle(QStringLiteral("Переместить раздел"));
    auto *layout = new QHBoxLayout(page);
    ListBox1 = new QListWidget(page);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    QTabBar *tabs = m_owner->TabSet1();
    // Rows are added in tab order, so a row number is also a tab index; moveBy depends on that.
    for (int i = 0; i < tabs->count(); ++i)
        ListBox1->addItem(tabs->tabText(i));
    // Mouse events of a list go to its viewport and key events to the list itself, so both are
    // watched.
    ListBox1->viewport()->installEventFilter(this);
    ListBox1->installEventFilter(this);
    layout->addWidget(ListBox1);
    auto *column = new QVBoxLayout;
    UpButton = new QPushButton(QStringLiteral("Переместить вверх"), page);
    DownButton = new QPushButton(QStringLiteral("Переместить вниз"), page);
    auto *close = new QPushButton(QStringLiteral("&Закрыть"), page);
    UpButton->setObjectName(QStringLiteral("Button3"));
    DownButton->setObjectName(QStringLiteral("Button4"));
    close->setObjectName(QStringLiteral("Button5"));
    column->addWidget(UpButton);
    column->addWidget(DownButton);
    column->addStretch();
    column->addWidget(close);
    layout->addLayout(column);
    connect(UpButton, &QPushButton::clicked, this, &TSectionMonitorUsedForm::MoveUp);
    connect(DownButton, &QPushButton::clicked, this, &TSectionMonitorUsedForm::MoveDown);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TSectionMonitorUsedForm::UpdateMoveButtons);
    return page;
}

// Handles clicks on the sample panels and keeps the move buttons in step with the list. A release
// on a panel is consumed; list events are only observed and passed on, so the list still selects
// as usual. ListBox1 is null in edit use, hence the test before its viewport is asked for.
bool TSectionMonitorUsedForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Panel1 || watched == Panel2) && event->type() == QEvent::MouseButtonRelease) {
        PanelClick(static_cast<QLabel *>(watched));
        return true;
    }
    if (ListBox1 && (watched == ListBox1 || watched == ListBox1->viewport())
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::KeyRelease))
        UpdateMoveButtons();
    return QDialog::eventFilter(watched, event);
}

// The trimmed text decides whether OK is enabled, while the samples show the text as typed. With
// only spaces typed, OK is off and the samples are blank; with nothing typed, they show the stock
// sample text.
void TSectionMonitorUsedForm::nameChanged()
{
    const QString name = Edit1->text().trimmed();
    OkButton->setEnabled(!name.isEmpty());
    const QString sample = Edit1->text().isEmpty() ? qx::str::section_sample_text.Text() : Edit1->text();
    Panel1->setText(sample);
    Panel2->setText(sample);
}

// Only the font is replaced; the panel's text colour stays and is saved with the new font.
void TSectionMonitorUsedForm::PanelClick(QLabel *panel)
{
    QFont font = panel->font();
    if (FontChooser && FontChooser(font, this))
        panel->setFont(font);
}

// Checks the name, renames or creates the section, copies the panels' fonts and the count mode
// into it, updates the tab and saves the list. Each early return leaves the dialog open for
// another try.
void TSectionMonitorUsedForm::Button1Click()
{
    if (!OkButton->isEnabled())
        return;
    TSiteSectionElements *list = m_owner->SectionsList();
    const QString name = Edit1->text().trimmed();
    {
        HourGlass wait;
        if (list->GetExistsItem(name, m_section ? m_section->Index : -1)) {
            // The wait cursor is lifted while the message box is up, then set again because the
            // destructor of `wait` will restore one on the way out.
            QApplication::restoreOverrideCursor();
            qx::ShowMessageBox(this, qx::Format(qx::str::sections_exists, {qx::FormatArg::fromStr(Edit1->text())}),
                               TDefaultMessageBox::mInformation, TDefaultMessageBox::mOK,
                               TDefaultMessageBox::CaptionOf(TDefaultMessageBox::mInformation));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        TSiteSectionElement *section = m_section;
        if (section) {
            if (Edit1->isEnabled() && name != section->Name()) {
                // The old name is copied first: after RenameItem the section answers with the new
                // one, and the owner needs both to rename it in its sites.
                const QString old = section->Name();
                // A non-empty answer stops here, before the owner's sites are touched.
                if (!section->RenameItem(name).isEmpty())
                    return;
                m_owner->RenameSection(old, name);
                // Without this the owner would still remember the old name as current; the
                // TabSet1Click further down then rebuilds the view.
                m_owner->ClearCurrentSectionName();
            }
        } else {
            section = list->AddNewItem(name, -1, qx::sections::clBlack, qx::sections::clBlue, true);
            if (!section)
                return;
        }
        section->SetfTextFont(panelFont(Panel1));
        section->SetfTextSelectedFont(panelFont(Panel2));
        section->SetfShowCount(ComboBox1->currentIndex());
        QTabBar *tabs = m_owner->TabSet1();
        if (!m_section) {
            qx::AddSectionTab(tabs, section);
            list->fModified = true;
        } else {
            // The tab is found by its element pointer, so the search does not depend on the list
            // and the tabs having the same order.
            for (int i = 0; i < tabs->count(); ++i)
                if (qx::SectionOfTab(tabs, i) == section)
                    qx::SetSectionTab(tabs, i, section);
        }
        QString error;
        // A failed write is only logged: the changes stay in memory and the dialog closes as
        // usual.
        if (!list->SaveList(&error))
            qWarning() << "section list not written:" << list->FilePath() << error;
        tabs->update();
        if (m_section)
            m_owner->TabSet1Click();
    }
    accept();
}

// Needs the move page, since ListBox1 is null otherwise. With three rows, row 0 allows only down,
// row 2 only up, and no current row (-1) allows neither.
void TSectionMonitorUsedForm::UpdateMoveButtons()
{
    const int row = ListBox1->currentRow();
    UpButton->setEnabled(row >= 1);
    DownButton->setEnabled(row >= 0 && row < ListBox1->count() - 1);
}

// Moves the current row and its tab by one place. The button's enabled state serves as the range
// check, so p and q are both valid rows past this point.
void TSectionMonitorUsedForm::moveBy(int step)
{
    QPushButton *button = step < 0 ? UpButton : DownButton;
    if (!button->isEnabled())
        return;
    HourGlass wait;
    const int p = ListBox1->currentRow();
    const int q = p + step;
    m_owner->ClearCurrentSectionName();
    // The item is taken out before it is inserted, so q counts in the shortened list. Moving A
    // down in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    ListBox1->insertItem(q, ListBox1->takeItem(p));
    ListBox1->setCurrentRow(q);
    QTabBar *tabs = m_owner->TabSet1();
    // Read before moveTab, because the strip changes its current index itself when tabs move.
    const int active = tabs->currentIndex();
    // Keeps the strip's signals from reaching the window while tabs are half moved; the view is
    // rebuilt once, by the explicit TabSet1Click at the end.
    const QSignalBlocker block(tabs);
    tabs->moveTab(p, q);
    // The active tab stays the one the user had: it follows its own move, or the one it swapped with.
    tabs->setCurrentIndex(active == p ? q : active == q ? p : active);
    // Has to follow moveTab, since the list takes its order from the tabs.
    m_owner->UpdateSectionsListItems();
    UpdateMoveButtons();
    m_owner->TabSet1Click();
}
