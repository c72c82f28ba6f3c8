// The code templates of the script editor (page 7, "Авто замена\вставка кода"): a check list of the
// templates (check = enabled), the template's text in a Pascal editor, its trigger word and the blank
// line box. Edits change the template list at once; OK saves it, Cancel reloads it.
#include "OptForm.h"
#include "foundation/ui/helpers/CaptionedRows.h"
#include "OptFormStrings.h"
#include "web/ui/proxy/LinkLabel.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>

namespace {
// Held in m_currentWord while no template is shown, so that it doesn't keep the trigger word of a
// line that is no longer current.
const QString kNoWord = QStringLiteral("a s d f g");
// Trigger word that AddTemplate gives a new template; the next one can be added only after this
// word has been changed by Apply or its line deleted.
const QString kNewWord = QStringLiteral("select_word");
const QString kCursor = QStringLiteral("[cursor]");

// The hourglass until the returned guard goes.
auto busyCursor()
{
    // Qt stacks override cursors, so each set needs one restore. The guard does it on every way
    // out, but the caller has to keep it in a variable, or the hourglass would go at once.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}
} // namespace

// Makes the widgets, lays them out and only then connects them, because clicked() finds the links
// by name and they must exist by that time. The list starts empty here; refreshTemplates fills it
// from m_templates.
void TOptForm::buildTemplatesPage()
{
    qx::CaptionedRows *f = form(7, QStringLiteral("Авто замена\\вставка кода"));
    ListRedactorWordsReplaced = new QListWidget;
    ListRedactorWordsReplaced->setObjectName(QStringLiteral("ListRedactorWordsReplaced"));
    Memo1 = new QsciScintilla;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The editor does not take ownership of a lexer through setLexer; the parent passed here does,
    // and deletes it with Memo1.
    Memo1->setLexer(new QsciLexerPascal(Memo1));
    Memo1->setEolMode(QsciScintilla::EolWindows);
    Memo1->setAutoIndent(true);
    Memo1->setMinimumHeight(140);
    Edit3 = new QLineEdit;
    Edit3->setObjectName(QStringLiteral("Edit3"));
    CheckBox22 = new QCheckBox(qx::str::opt_tplemptyline);
    CheckBox22->setObjectName(QStringLiteral("CheckBox22"));
    for (QWidget *w : std::initializer_list<QWidget *>{ListRedactorWordsReplaced, Memo1, Edit3, CheckBox22})
        m_controls.insert(w->objectName(), w);

    auto *links = new QHBoxLayout;
    links->addWidget(link(QStringLiteral("Label36"), qx::str::opt_add, nullptr));
    links->addWidget(link(QStringLiteral("Label37"), qx::str::opt_delete, nullptr));
    links->addStretch();
    f->addRow(links);
    f->addRow(ListRedactorWordsReplaced);
    f->addRow(Memo1);
    f->addRow(new QLabel(qx::str::opt_tplword), Edit3);
    f->addRow(CheckBox22);
    auto *cursorRow = new QHBoxLayout;
    cursorRow->addWidget(new QLabel(qx::str::opt_tplcursorat));
    cursorRow->addWidget(link(QStringLiteral("Label41"), kCursor, nullptr));
    cursorRow->addStretch();
    cursorRow->addWidget(link(QStringLiteral("Label38"), qx::str::opt_apply, nullptr));
    f->addRow(cursorRow);

    auto clicked = [this](const char *name, void (TOptForm::*fn)()) {
        connect(static_cast<qx::LinkLabel *>(Control(QString::fromLatin1(name))), &qx::LinkLabel::Clicked, this, fn);
    };
    clicked("Label36", &TOptForm::AddTemplate);
    clicked("Label37", &TOptForm::DeleteTemplate);
    clicked("Label38", &TOptForm::ApplyTemplate);
    clicked("Label41", &TOptForm::InsertCursorMarker);
    connect(ListRedactorWordsReplaced, &QListWidget::currentRowChanged, this, [this] {
        ShowTemplate();
        UpdateTemplatesPage();
    });
    connect(ListRedactorWordsReplaced, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_templates.SetEnabled(item->text(), item->checkState() == Qt::Checked);
        if (item == ListRedactorWordsReplaced->currentItem())
            ShowTemplate();
        UpdateTemplatesPage();
    });
    connect(Edit3, &QLineEdit::textChanged, this, &TOptForm::UpdateTemplatesPage);
}

void TOptForm::clearTemplateFields()
{
    Memo1->clear();
    Edit3->clear();
    CheckBox22->setChecked(false);
    m_currentWord = kNoWord;
}

void TOptForm::refreshTemplates()
{
    // New items report their check state as changed once they belong to the list, and filling it
    // would call SetEnabled for them. With the signals blocked the row handler does not run
    // either, so the fields and links are reset by hand at the end.
    const QSignalBlocker block(ListRedactorWordsReplaced);
    ListRedactorWordsReplaced->clear();
    int widest = 0;
    const QFontMetrics metrics(ListRedactorWordsReplaced->font());
    for (int i = 0; i < m_templates.GetCount(); ++i) {
        const qx::TReplaceDataItem *t = m_templates.GetItem(i);
        auto *item = new QListWidgetItem(t->Name, ListRedactorWordsReplaced);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(t->Enabled ? Qt::Checked : Qt::Unchecked);
        widest = std::max(widest, metrics.horizontalAdvance(t->Name) + 3);
    }
    // A widest name of 120 pixels gives 123, one of 600 gives 400, and an empty list gives 0.
    ListRedactorWordsReplaced->setMinimumWidth(std::min(widest, 400));
    ListRedactorWordsReplaced->setCurrentRow(-1);
    clearTemplateFields();
    UpdateTemplatesPage();
}

void TOptForm::ShowTemplate()
{
    const QListWidgetItem *item = ListRedactorWordsReplaced->currentItem();
    const qx::TReplaceDataItem *t = item ? m_templates.GetItemByStringDataName(item->text(), 0) : nullptr;
    if (!t) {
        clearTemplateFields();
        return;
    }
    Memo1->setText(t->Text);
    Edit3->setText(t->Word);
    // Keeps the trigger word as stored, since ApplyTemplate has to pass the old word beside
    // whatever is typed in Edit3.
    m_currentWord = t->Word;
    CheckBox22->setChecked(t->AddEmptyLine);
}

void TOptForm::UpdateTemplatesPage()
{
    const bool selected = ListRedactorWordsReplaced->currentItem() != nullptr;
    setOn("Label37", selected);
    setOn("Label38", selected && !Edit3->text().trimmed().isEmpty());
}

void TOptForm::AddTemplate()
{
    // Asked before the hourglass is set, so it doesn't cover the dialog. A cancelled dialog and a
    // blank name both leave name empty and add nothing.
    const std::optional<QString> answer = m_hooks.askText(qx::str::opt_tplcaption, qx::str::opt_tplname);
    const auto busy = busyCursor();
    const QString name = answer ? answer->trimmed() : QString();
    // A second new template would share the trigger word "select_word", which the list refuses: the
    // page refuses it too instead of showing a line that holds nothing.
    if (!name.isEmpty() && !m_templates.GetItemByStringDataName(name, 0) && !m_templates.FindItem(kNewWord)) {
        m_templates.AddItem(name, kNewWord, QString());
        auto *item = new QListWidgetItem(name);
        // Set before the item joins the list, so no itemChanged is sent for it.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        {
            const QSignalBlocker block(ListRedactorWordsReplaced);
            ListRedactorWordsReplaced->addItem(item);
        }
        ListRedactorWordsReplaced->setCurrentItem(item);
        ShowTemplate();
    } else if (!name.isEmpty() && m_templates.FindItem(kNewWord)) {
        m_hooks.message(qx::str::opt_duplicate);
    }
    UpdateTemplatesPage();
}

void TOptForm::DeleteTemplate()
{
    const auto busy = busyCursor();
    if (QListWidgetItem *item = ListRedactorWordsReplaced->currentItem()) {
        // The item's text is the key, so this comes before the item is deleted.
        m_templates.DeleteItem(item->text());
        const QSignalBlocker block(ListRedactorWordsReplaced);
        // Deleting the item takes it out of the list, and Qt may then make a neighbour current.
        // The block keeps that passing choice from loading its template before the row is set to
        // -1.
        delete item;
        ListRedactorWordsReplaced->setCurrentRow(-1);
        clearTemplateFields();
    }
    UpdateTemplatesPage();
}

void TOptForm::ApplyTemplate()
{
    const QListWidgetItem *item = ListRedactorWordsReplaced->currentItem();
    if (!item || Edit3->text().trimmed().isEmpty())
        return;
    const QString word = Edit3->text().trimmed();
    (void)m_templates.ModifyItem(item->text(), m_currentWord, Memo1->text(), word, QString(),
                                 item->checkState() == Qt::Checked, CheckBox22->isChecked());
    // Reads back the word the list now holds. If "beg" is changed to "begin", ModifyItem gets
    // both, and the next Apply has to start from the one that was kept.
    if (const qx::TReplaceDataItem *t = m_templates.GetItemByStringDataName(item->text(), 0))
        m_currentWord = t->Word;
    m_hooks.message(qx::str::opt_tplsaved);
    UpdateTemplatesPage();
}

void TOptForm::InsertCursorMarker()
{
    // typed as from the keyboard, so the editor's own typing rules apply
    for (const QChar c : kCursor) {
        // sendEvent handles the press before it returns, so the event may live on the stack and
        // the eight characters arrive in order.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Memo1, &press);
    }
    Memo1->setFocus();
    UpdateTemplatesPage();
}
