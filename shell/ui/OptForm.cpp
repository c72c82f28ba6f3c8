/*
 * Runs the modal settings dialog: a page tree on the left and a stack of scrolling pages on the
 * right, most of their controls generated from the settings schema. Control edits go straight into
 * the settings store, so the store, not the widgets, holds the current state, and
 * refreshControls() can redraw the controls from it at any time. Opening the dialog reloads the
 * store, OK saves it and notifies the service windows, and Cancel reloads it to drop the edits.
 * Enable rules for dependent controls run per page, on a page change, on a box click and after
 * each refresh. Dialogs and links to the main window go through the function objects in m_hooks.
 */
#include "OptForm.h"

#include "ClickLabel.h"
#include "ModifyCashParamForm.h"
#include "ModifyVariable.h"
#include "OptFormStrings.h"
#include "QuorvexAppForm.h"
#include "ServiceWindow.h"
#include "foundation/locale/LacaleAppObject.h"
#include "shell/services/WebAddresses.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/EBrouserFolderDlg.h"
#include "foundation/ui/components/SecretProblemNote.h"
#include "foundation/ui/components/WrappingCaptions.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"
#include "web/proxy/ProxyWindowHooks.h"
#include "web/ui/proxy/LinkLabel.h"
#include "web/ui/proxy/ProxyModiftForm.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/helpers/CaptionedRows.h"
#include "foundation/ui/helpers/DialogButtons.h"
#include "foundation/ui/helpers/FieldMark.h"
#include "foundation/ui/helpers/ScrollingPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using qx::SettingDef;
using qx::SettingKind;

namespace {

// Set near the end of the constructor. QPointer clears itself when the dialog is destroyed, so
// Instance() then returns null instead of a dangling pointer.
QPointer<TOptForm> g_instance;

// The hourglass while a page switch or a list command runs.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. The destructor
    // does that on early returns too, as when pickColour() ends without a choice; copying is
    // disabled because a copy would pop twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Red sits in the low byte, then green, then blue; bits above 24 are ignored. 33023 is 0x0080FF,
// which gives red 255, green 128, blue 0.
QColor fromWindowsColour(int c)
{
    return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

// The inverse of fromWindowsColour(): red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
// Alpha is dropped.
int toWindowsColour(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// Where a setting sits: its page and, on pages with sub-pages, the sub-page.
struct Place {
    int page;
    // Null on a page without sub-pages. Otherwise it points to a string literal, which lives as
    // long as the program, so a Place can be copied freely.
    const char16_t *sub;
};

// Maps a schema entry to its page index by section, and within some sections by key. The sub-page
// text has to match the tab titles created in buildPages() letter for letter, because form() looks
// tabs up by that text and would add another tab for a new spelling.
Place placeOf(const SettingDef &d)
{
    const QString section = QString::fromLatin1(d.section);
    const QString key = QString::fromLatin1(d.key);
    if (section == u"GeneralSittingPage")
        return {0, nullptr};
    if (section == u"ConnectData")
        return {3, nullptr};
    if (section == u"SMServNewLib")
        return {2, nullptr};
    if (section == u"FullSeoAnalizSiteComplex")
        return {6, nullptr};
    if (section == u"PascalScriptRedactor")
        return {7, key == u"UseAutoReplace" ? u"Авто замена\\вставка кода" : u"Общие"};
    if (section == u"FullSeoAnalizMonitorParams")
        return {9, nullptr};
    if (section == u"PositionEnginesURLMonitor")
        return {10, nullptr};
    if (section == u"ProxyCheckerServiceParam")
        return {11, nullptr};
    if (section == u"MassCheckParamsService")
        return {12, nullptr};
    if (section == u"Synonimizer") {
        if (key.startsWith(u"hgl"))
            return {13, u"Подсветка слов"};
        // Only these keys go to the analysis tab; the rest of the section, apart from the "hgl"
        // keys taken above, falls to "Основные". A key "minwordlen" therefore gives page 13,
        // "Анализ текста".
        static const QStringList analysis = {u"noruschars"_qs, u"ignorestopwords"_qs, u"ignoreblacklist"_qs,
                                             u"usenormform"_qs, u"minwordlen"_qs, u"maxformsnormcount"_qs};
        return {13, analysis.contains(key) ? u"Анализ текста" : u"Основные"};
    }
    if (section == u"SynonimizerphpMorphyLib")
        return {13, u"Морфология (phpMorphy)"};
    // The fallback for each section not named above, so an entry with a new section shows up here
    // until it gets a line of its own.
    return {14, u"Яндекс"};
}

// Suggestions only: the combo boxes that use them are editable, so the store may hold other
// values. A control not listed gets an empty list and is simply typed into.
QStringList comboEntries(const QString &control)
{
    if (control == u"ComboBox2")
        return {u"5"_qs, u"10"_qs, u"15"_qs, u"25"_qs};
    if (control == u"ComboBox6" || control == u"ComboBox7" || control == u"ComboBox4")
        return {u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"8"_qs, u"9"_qs, u"10"_qs, u"15"_qs};
    if (control == u"ComboBox8")
        return {u"1"_qs, u"10"_qs, u"25"_qs, u"50"_qs, u"100"_qs, u"200"_qs, u"500"_qs};
    return {};
}

// Page indices run from 0 to 14 and are shared by placeOf(), buildTree(), applyPageRule() and the
// caption tables. Adding a page means extending all of them together with this count.
const int kPageCount = 15;

} // namespace

// The templates folder is derived from a path that must end in a slash, so one is added when
// missing: "C:/App" becomes "C:/App/". The store is kept by reference and has to outlive the
// dialog.
TOptForm::TOptForm(qx::TSettingsStore &store, const QString &programFolder, QWidget *parent)
    : QDialog(parent), m_store(store), m_programFolder(programFolder), m_cache(TCashClass::Instance()),
      m_templates(qx::ReplacedListFolder(programFolder.endsWith(u'/') ? programFolder : programFolder + u'/'))
{
    setObjectName(QStringLiteral("OptForm"));
    setWindowTitle(qx::str::opt_caption);
    // Registered, so the address typed on the general page is saved with the other endpoints.
    m_store.RegisterEndpoint(QString::fromLatin1(qx::kUpdateServerEndpoint), QString());
    setModal(true);
    // An empty language prefix stands for the Russian interface. Without a locale object m_russian
    // is left as it was initialised.
    if (TLacaleAppObject *locale = ::LacaleAppObject())
        m_russian = locale->GetLanguagePriffex().isEmpty();

    opttree = new QTreeWidget(this);
    opttree->setObjectName(QStringLiteral("opttree"));
    opttree->setHeaderHidden(true);
    opttree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse events of an item view arrive at its viewport, not at the view itself, so the filter
    // has to sit there for eventFilter() to see the clicks.
    opttree->viewport()->installEventFilter(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *top = new QHBoxLayout;
    top->addWidget(opttree);
    top->addWidget(PageControl1, 1);

    Button1 = new QPushButton(qx::str::opt_cancel, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(qx::str::opt_ok, this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Push buttons in a QDialog are auto-default unless told otherwise. Switching it off here
    // keeps Enter tied to Button2, even when the focus is on this button.
    Button1->setAutoDefault(false);
    Button2->setDefault(true);
    auto *panel = new QHBoxLayout;
    panel->addStretch();
    panel->addWidget(qx::DialogButtons(this, Button2, Button1));
    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(panel);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    buildTree();
    buildPages();
    // Building the tabs already emits currentChanged, and the page rules dereference controls that
    // may not exist at that point. applyPageRule() does nothing until this flag is set, so it must
    // stay after buildPages().
    m_built = true;

    // The hooks are set after the pages are built. That works because the handlers connected there
    // look up m_hooks when they run, not when they are connected. Each lambda holds this, so a
    // hook must not be called after the dialog is gone.
    m_hooks.message = [this](const QString &text) {
        TDefaultMessageBox box(this);
        box.SetText(text);
        (void)box.Execute();
    };
    m_hooks.ask = [this](const QString &question) {
        TDefaultMessageBox box(this);
        box.SetText(question);
        box.setbutton(TDefaultMessageBox::mOKCancel);
        box.setsound(TDefaultMessageBox::mQuestion);
        return box.Execute() != TDefaultMessageBox::mrCancel;
    };
    // Edits the row in place and returns true only when accepted; on cancel the row is untouched.
    // The password problem is shown only when there is no readable password to put into the field.
    m_hooks.editProxy = [this](qx::TProxyRow &row) {
        TProxyModiftForm dialog(this);
        dialog.Host->setText(row.host);
        dialog.Port->setText(row.port);
        dialog.User->setText(row.user);
        dialog.Pass->setText(row.password);
        if (row.password.isEmpty())
            dialog.SetPasswordProblem(row.passwordProblem);
        dialog.SetProxyType(row.type);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // A stored password that cannot be read stays with the row while the field is left empty.
        row.host = dialog.Host->text().trimmed();
        row.port = dialog.Port->text().trimmed();
        row.user = dialog.User->text().trimmed();
        row.password = dialog.Pass->text().trimmed();
        row.type = dialog.GetProxyType();
        // A newly typed password takes the place of the stored one, so the kept text and its
        // problem message are cleared together.
        if (!row.password.isEmpty())
            row.keptPassword = row.passwordProblem = QString();
        return true;
    };
    m_hooks.editCash = [this](bool &use, int &days, QString &name, bool nameEditable) {
        TModifyCashParamForm dialog(this);
        dialog.CheckBox1->setChecked(use);
        dialog.UpDown1->setValue(days);
        dialog.Edit2->setText(name);
        dialog.Edit2->setEnabled(nameEditable);
        (void)dialog.exec();
        // The dialog reports acceptance through Tag() being 1, which is why the result of exec()
        // is discarded. The three reference arguments are written only in that case.
        if (dialog.Tag() != 1)
            return false;
        use = dialog.CheckBox1->isChecked();
        days = dialog.UpDown1->value();
        name = dialog.Edit2->text().trimmed();
        return true;
    };
    // The name is passed in but not copied back: only the value and the description can change
    // here.
    m_hooks.editVariable = [this](qx::TProgramVariable &var) {
        TModifyVariable dialog(var.name, var.value, var.description, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        var.value = dialog.Edit1->text();
        var.description = dialog.Edit2->text();
        return true;
    };
    m_hooks.exportFileName = [this] {
        QFileDialog dialog(this, qx::str::opt_exportcaption.Text() + QStringLiteral(" — ") +
                                     qx::str::opt_exportpasswords.Text());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("Text Files (*.txt)"));
        // The file dialog does not ask about a name that already exists; it returns it like a new
        // one. An empty string means the user cancelled.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                     : QString();
    };
    // An optional is needed because 0 is a valid colour, black, and could not double as
    // "cancelled". The colour is converted to QColor for the dialog and back for the store.
    m_hooks.pickColour = [this](int colour) -> std::optional<int> {
        const QColor chosen = QColorDialog::getColor(fromWindowsColour(colour), this);
        if (!chosen.isValid())
            return std::nullopt;
        return toWindowsColour(chosen);
    };
    // The ok flag separates an empty text that was confirmed from a cancelled prompt; only the
    // latter gives nullopt.
    m_hooks.askText = [this](const QString &caption, const QString &prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    m_hooks.browseFolder = [this] {
        TEBrouserFolderDlg dialog(this);
        dialog.SetCaption(qx::str::opt_browsecaption);
        return dialog.Execute() ? dialog.Directory() : QString();
    };
    m_hooks.openAddress = [this](const QString &address) {
        if (auto *app = qobject_cast<TQuorvexAppForm *>(parentWidget()))
            (void)app->GoToWebPage(address);
    };
    // The service windows belong to the main window, reached as this dialog's parent. With another
    // parent, or none, the result is null, and tellServices() tests for that.
    m_hooks.serviceWindow = [this](int type) -> TServiceWindow * {
        auto *app = qobject_cast<TQuorvexAppForm *>(parentWidget());
        return app ? app->ServiceWindow(type) : nullptr;
    };

    // The English interface: the [OptForm] section of the language file.
    LoadFormLanguage(this);
    g_instance = this;
    // Shows what the store holds at this moment without reading it again; the reload happens in
    // ShowOptionsForm(). It follows buildPages(), since the rules it runs at the end need the
    // controls.
    refreshControls();
    // The page tree is as wide as its longest caption, in either language.
    opttree->resizeColumnToContents(0);
    // The column's width plus the frame on both sides plus room for a vertical scroll bar, so that
    // captions are not cut when the bar appears. A column of 200, a frame of 1 and a bar of 17
    // give 219.
    opttree->setMinimumWidth(opttree->columnWidth(0) + 2 * opttree->frameWidth() +
                             opttree->verticalScrollBar()->sizeHint().width());
    // Large enough to show every page whole (a window of no set size opens at two thirds of the screen, and
    // its pages would scroll); on a smaller screen the placement makes it fit, and the pages scroll.
    resize(sizeHint());
}

TOptForm::~TOptForm() = default;

TOptForm *TOptForm::Instance()
{
    return g_instance.data();
}

// Of the enable rules here, only the synonymizer page's reads m_russian, for CheckBox65, so it is
// the one rerun.
void TOptForm::SetRussianInterface(bool russian)
{
    m_russian = russian;
    UpdateSynonimizerPage();
}

// Returns null for an unknown name. setOn() and checked() allow for that, but the page rules that
// call isEnabled() on the result directly do not.
QWidget *TOptForm::Control(const QString &name) const
{
    return m_controls.value(name);
}

// ------------------------------------------------------------------------------------------ layout

void TOptForm::buildTree()
{
    // The page index is stored in the item's user data, so the tree can be ordered and nested
    // differently from the stack. eventFilter() reads it to pick a page and switchTo() to find the
    // item again.
    auto entry = [this](QTreeWidgetItem *parent, int page) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(opttree);
        item->setText(0, qx::str::opt_tree[page]);
        item->setData(0, Qt::UserRole, page);
        return item;
    };
    // Each of the 15 pages appears in the tree exactly once, the service pages as children of page
    // 1. A page left out could be shown by code but not picked in the tree.
    entry(nullptr, 0);
    entry(nullptr, 3);
    entry(nullptr, 4);
    QTreeWidgetItem *services = entry(nullptr, 1);
    for (int page : {2, 6, 9, 10, 11, 12, 13})
        entry(services, page);
    for (int page : {5, 7, 8, 14})
        entry(nullptr, page);
    opttree->expandAll();
}

// The cast relies on buildPages() wrapping each page in a ScrollingPage before adding it. The
// index must belong to a page already added, as the stack returns null for any other and the
// result is dereferenced.
QWidget *TOptForm::page(int index) const
{
    return static_cast<qx::ScrollingPage *>(PageControl1->widget(index))->widget();
}

// Finds or creates the rows of a page or sub-page, so callers can ask for the same place
// repeatedly and keep appending. The key joins both parts: "13/Основные" for a tab, "0/" for a
// page without tabs.
qx::CaptionedRows *TOptForm::form(int pageIndex, const QString &sub)
{
    const QString key = QString::number(pageIndex) + u'/' + sub;
    if (qx::CaptionedRows *f = m_forms.value(key))
        return f;
    QWidget *host = page(pageIndex);
    QWidget *holder = new QWidget;
    if (sub.isEmpty()) {
        host->layout()->addWidget(holder);
    } else {
        QTabWidget *tabs = m_subPages.value(pageIndex);
        // The first sub-page asked for creates the page's tab widget; later ones join it. Tabs
        // therefore appear in the order of the first calls, which is why buildPages() requests
        // them up front.
        if (!tabs) {
            tabs = new QTabWidget(host);
            tabs->setObjectName(QStringLiteral("PageControl%1").arg(pageIndex)); // its tabs: PageControl7.Tabs[n]
            host->layout()->addWidget(tabs);
            m_subPages.insert(pageIndex, tabs);
            connect(tabs, &QTabWidget::currentChanged, this, [this, pageIndex] { applyPageRule(pageIndex); });
        }
        tabs->addTab(holder, sub);
    }
    // Long captions wrap where the page is narrow.
    auto *f = new qx::CaptionedRows(holder);
    m_forms.insert(key, f);
    return f;
}

// Registers the label under its name so that Control() finds it. With a null into it is placed
// nowhere and has no parent, so the caller must add it to a layout.
qx::LinkLabel *TOptForm::link(const QString &name, const QString &text, qx::CaptionedRows *into)
{
    auto *label = new qx::LinkLabel(text);
    label->setObjectName(name);
    m_controls.insert(name, label);
    if (into)
        into->addRow(label);
    return label;
}

void TOptForm::buildPages()
{
    for (int i = 0; i < kPageCount; ++i) {
        auto *p = new QWidget;
        p->setObjectName(QStringLiteral("TabSheet%1").arg(i));
        auto *layout = new QVBoxLayout(p);
        auto *title = new QLabel(qx::str::opt_pages[i], p);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        layout->addWidget(title);
        // A page taller than a small screen's room scrolls; a narrow one wraps its long captions.
        PageControl1->addWidget(new qx::ScrollingPage(p, nullptr, qx::ScrollingPage::Scrolls::Down));
    }
    // Sub-pages in their order before the settings fill them.
    form(7, QStringLiteral("Общие"));
    form(7, QStringLiteral("Авто замена\\вставка кода"));
    form(7, QStringLiteral("Каталоги модулей (uses)"));
    for (const char16_t *sub : {u"Основные", u"Анализ текста", u"Подсветка слов", u"Морфология (phpMorphy)"})
        form(13, QString::fromUtf16(sub));
    // Rows are appended, so the order of these calls sets the order within a page. The proxy list
    // buttons come last and so end up below the settings generated from the schema.
    buildServicesPage();
    buildConnectPage();
    buildSchemaControls();
    buildProxyPage();
    buildCashPage();
    buildScriptPage();
    buildTemplatesPage();
    buildVariablesPage();
    buildProxyButtons();
    // The stretch pushes the rows to the top. It has to follow all the builders, or later widgets
    // would land beneath the empty space.
    for (int i = 0; i < kPageCount; ++i)
        static_cast<QVBoxLayout *>(page(i)->layout())->addStretch();
    // Connected only after the pages are in: a stacked widget already reports a change when it
    // receives its first page.
    connect(PageControl1, &QStackedWidget::currentChanged, this, [this](int i) { applyPageRule(i); });
}

void TOptForm::buildSchemaControls()
{
    // Makes one control per schema entry: the kind picks the widget, and for some kinds the start
    // of the control's name refines it. Each widget writes its change to the store at once, so
    // Cancel has to reload the store to undo it.
    for (const SettingDef &d : qx::SettingsSchema()) {
        const Place place = placeOf(d);
        qx::CaptionedRows *f = form(place.page, place.sub ? QString::fromUtf16(place.sub) : QString());
        const QString control = QString::fromLatin1(d.control);
        const QString caption = QString::fromUtf8(d.caption);
        QWidget *w = nullptr;
        switch (d.kind) {
        case SettingKind::Boolean: {
            auto *box = new qx::WrappingCheckBox(caption);
            connect(box, &QCheckBox::toggled, this, [this, control](bool on) {
                m_store.SetValueOf(control, on ? QStringLiteral("1") : QStringLiteral("0"));
            });
            f->addRow(box);
            w = box;
            break;
        }
        case SettingKind::Colour: {
            auto *label = new qx::ClickLabel(caption);
            // A "Panel" colour is shown as a blank swatch with a separate caption; any other
            // colour control is a clickable caption drawn in the colour itself. refreshControls()
            // makes the same distinction by name.
            if (control.startsWith(u"Panel")) {
                label->setMinimumSize(48, 18);
                label->setText(QString());
                label->setAutoFillBackground(true);
                auto *caption_ = new qx::WrappingLabel(caption);
                m_captions.insert(control, caption_);
                f->addRow(caption_, label);
            } else {
                f->addRow(label);
            }
            connect(label, &qx::ClickLabel::clicked, this, [this, control] { pickColour(control); });
            w = label;
            break;
        }
        case SettingKind::Method:
        case SettingKind::Index: {
            auto *combo = new QComboBox;
            if (d.kind == SettingKind::Method)
                combo->addItems({QStringLiteral("GET"), QStringLiteral("POST")});
            else
                for (int i = 0; i < qx::str::opt_syngettype.Count(); ++i)
                    combo->addItem(qx::str::opt_syngettype[i]);
            // A method is stored as its text and an index as its number: picking the second entry
            // writes "POST" in the first case and "1" in the second.
            const bool method = d.kind == SettingKind::Method;
            // Connected after the items are added, because the first item added to an empty combo
            // box becomes current and would be written to the store as if the user had picked it.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, control, combo, method](int i) {
                m_store.SetValueOf(control, method ? combo->currentText() : QString::number(i));
            });
            auto *label = new qx::WrappingLabel(caption);
            m_captions.insert(control, label);
            f->addRow(label, combo);
            w = combo;
            break;
        }
        default: {
            auto *label = new qx::WrappingLabel(caption);
            m_captions.insert(control, label);
            if (control.startsWith(u"ComboBox")) {
                auto *combo = new QComboBox;
                combo->setEditable(true);
                combo->addItems(comboEntries(control));
                // Here too the presets go in before the connection; otherwise the first of them
                // would fill the edit text and overwrite the stored value.
                connect(combo, &QComboBox::editTextChanged, this,
                        [this, control](const QString &t) { m_store.SetValueOf(control, t); });
                w = combo;
            } else {
                auto *edit = new QLineEdit;
                if (d.kind == SettingKind::Secret)
                    edit->setEchoMode(QLineEdit::Password);
                connect(edit, &QLineEdit::textChanged, this,
                        [this, control](const QString &t) { m_store.SetValueOf(control, t); });
                w = edit;
            }
            f->addRow(label, w);
            if (d.kind == SettingKind::Secret) {
                // The note sits on its own row under the secret field; refreshControls() later
                // fills it with the problem the store reports for that secret.
                QLabel *note = qx::MakeSecretProblemNote(control + QStringLiteral("Note"));
                m_secretNotes.insert(control, note);
                f->addRow(note);
            }
            break;
        }
        }
        w->setObjectName(control);
        // Control(), the page rules and refreshControls() find widgets through this map. Names
        // must be unique in the schema, since a second insert replaces the first.
        m_controls.insert(control, w);
    }

    // The captions beside the controls take the control's name and "Label": "Edit1Label".
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        it.value()->setObjectName(it.key() + QStringLiteral("Label"));

    buildNotes();

    // Each page's rule on exactly its own boxes' clicks.
    auto onClick = [this](std::initializer_list<const char *> boxes, void (TOptForm::*rule)()) {
        for (const char *name : boxes)
            if (auto *box = qobject_cast<QCheckBox *>(Control(QString::fromLatin1(name))))
                connect(box, &QCheckBox::clicked, this, rule);
    };
    // The rules hang on clicked, which only user action emits. setChecked() in refreshControls()
    // does not trigger them, so that method runs the rules itself once all values are in. Names
    // that match no check box are skipped.
    onClick({"CheckBox89"}, &TOptForm::UpdateFullMonitorPage);
    onClick({"CheckBox42", "CheckBox46", "CheckBox44", "CheckBox45", "CheckBox90", "CheckBox47"},
            &TOptForm::UpdatePositionMonitorPage);
    onClick({"CheckBox39", "CheckBox40", "CheckBox41"}, &TOptForm::UpdateProxyCheckerPage);
    onClick({"CheckBox67", "CheckBox80", "CheckBox66", "CheckBox70", "CheckBox75"}, &TOptForm::UpdateSynonimizerPage);
    // CheckBox60 also governs CheckBox66 on the synonymizer side. It needs listing only here,
    // because this rule ends by calling UpdateSynonimizerPage().
    onClick({"CheckBox1", "CheckBox12", "CheckBox56", "CheckBox59", "CheckBox60", "CheckBox61"},
            &TOptForm::UpdatePhpMorphyPage);
    onClick({"CheckBox85", "CheckBox86"}, &TOptForm::UpdateXMLAPIPage);
}

void TOptForm::buildNotes()
{
    // The update server beside the update check: program updates, engine update dates and dictionaries.
    auto *server = new QLineEdit;
    server->setObjectName(QStringLiteral("EditUpdateServer"));
    server->setPlaceholderText(QStringLiteral("https://"));
    auto *serverCaption = new qx::WrappingLabel(qx::str::opt_updateserver);
    serverCaption->setObjectName(QStringLiteral("EditUpdateServerLabel"));
    serverCaption->setBuddy(server);
    m_controls.insert(server->objectName(), server);
    form(0)->addRow(serverCaption, server);
    auto *serverNote = new QLabel(qx::str::opt_updateservernote);
    serverNote->setWordWrap(true);
    form(0)->addRow(serverNote);
    connect(server, &QLineEdit::textChanged, this, [this](const QString &text) {
        // This field is an endpoint, not a schema entry, so it has its own write here and its own
        // read in refreshControls(). Spaces around the address are trimmed before it is stored.
        m_store.SetEndpoint(QString::fromLatin1(qx::kUpdateServerEndpoint), text.trimmed());
    });

    auto *crawlCap = new QLabel(qx::str::opt_crawlcap);
    crawlCap->setObjectName(QStringLiteral("CrawlBodyCapNote"));
    crawlCap->setWordWrap(true);
    form(2)->addRow(crawlCap);

    auto *checker = new QLabel(qx::str::opt_checkernote);
    checker->setObjectName(QStringLiteral("CheckerProxyNote"));
    checker->setWordWrap(true);
    form(11)->addRow(checker);

    qx::CaptionedRows *morph = form(13, QStringLiteral("Морфология (phpMorphy)"));
    auto *morphNote = new QLabel(qx::str::opt_morphnote);
    morphNote->setWordWrap(true);
    morph->addRow(morphNote);
    qx::LinkLabel *downloads =
        link(QStringLiteral("Label22"), QStringLiteral("http://sourceforge.net/projects/phpmorphy/files/"), morph);
    connect(downloads, &qx::LinkLabel::Clicked, this, [this, downloads] { m_hooks.openAddress(downloads->text()); });
    auto *html = new QLabel;
    html->setObjectName(QStringLiteral("HTMLabel2"));
    html->setWordWrap(true);
    html->setTextFormat(Qt::RichText);
    // The help address is worked out once, while the page is built. It is escaped before going
    // into the rich text, so characters such as & or quotes cannot break the markup.
    const QString help = qx::MakeWebAddresses(m_store.Endpoint(QString::fromLatin1(qx::kMakerSiteEndpoint))).help;
    html->setText(QString(qx::str::opt_morphdicts).replace(QStringLiteral("%s"), help.toHtmlEscaped()));
    m_controls.insert(html->objectName(), html);
    morph->addRow(html);
    connect(html, &QLabel::linkHovered, this, [html](const QString &address) {
        html->setToolTip(address.isEmpty() ? QString() : QString(qx::str::opt_helphint));
    });
    // QLabel does not open links by itself by default; it only emits this signal, and the address
    // goes to the main window through the hook.
    connect(html, &QLabel::linkActivated, this, [this](const QString &address) {
        if (!address.isEmpty())
            m_hooks.openAddress(address);
    });
}

void TOptForm::buildServicesPage()
{
    qx::CaptionedRows *f = form(1);
    f->addRow(new QLabel(qx::str::opt_servicesprompt));
    const std::pair<int, const char16_t *> links[] = {
        {2, u"Управление SiteMap"},
        {6, u"Комплексный анализ показателей сайта"},
        {9, u"Мониторинг показателей сайта"},
        {10, u"Мониторинг позиций сайта в поисковиках"},
        {11, u"Проверка прокси серверов"},
        {12, u"Массовая проверка показателей"},
        {13, u"Синонимайзер текста"},
    };
    for (const auto &[target, text] : links) {
        qx::LinkLabel *label = link(QStringLiteral("ServiceLink%1").arg(target), QString::fromUtf16(text), f);
        // A copy is needed because target is a structured binding, which lambdas cannot capture
        // before C++20. The value doubles as the page to open, and passing true keeps edits made
        // so far.
        const int tag = target;
        label->setProperty("tag", tag);
        connect(label, &qx::LinkLabel::Clicked, this, [this, tag] { ShowOptionsForm(tag, true); });
    }
}

void TOptForm::buildProxyButtons()
{
    const std::pair<const char *, int> buttons[] = {
        {"Button7", 2}, {"Button3", 6}, {"Button4", 9}, {"Button5", 10}, {"Button6", 12}};
    for (const auto &[name, pageIndex] : buttons) {
        auto *button = new QPushButton(qx::str::opt_proxylist);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        m_controls.insert(button->objectName(), button);
        form(pageIndex)->addRow(button);
        // The number comes from the name itself: skipping the six letters of "Button" turns
        // "Button7" into 7. Names in this table must keep that form.
        const int number = QString::fromLatin1(name + 6).toInt();
        connect(button, &QPushButton::clicked, this, [this, number] { OpenServiceProxyList(number); });
    }
}

// ------------------------------------------------------------------------------------ page moves

int TOptForm::CurrentPage() const
{
    return PageControl1->currentIndex();
}

bool TOptForm::eventFilter(QObject *watched, QEvent *event)
{
    // Clicking a tree item shows its page without reloading, so unsaved edits survive moving
    // between pages. A click on empty space finds no item, and the event is passed on in either
    // case so the tree handles it as usual.
    if (watched == opttree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (QTreeWidgetItem *item = opttree->itemAt(mouse->position().toPoint()))
            ShowOptionsForm(item->data(0, Qt::UserRole).toInt(), true);
    }
    return QDialog::eventFilter(watched, event);
}

void TOptForm::switchTo(int pageIndex)
{
    BusyCursor busy;
    // An index out of range opens page 0 instead of failing.
    if (pageIndex < 0 || pageIndex >= kPageCount)
        pageIndex = 0;
    // The stack emits currentChanged only when the index really changes, so for the page already
    // shown the rule has to be run by hand.
    const bool same = PageControl1->currentIndex() == pageIndex;
    PageControl1->setCurrentIndex(pageIndex);
    if (same)
        applyPageRule(pageIndex);
    // Brings the tree's selection in line when the page was opened from a link or from code. This
    // cannot loop back, since only mouse releases in the tree switch pages.
    for (QTreeWidgetItemIterator it(opttree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == pageIndex) {
            opttree->setCurrentItem(*it);
            break;
        }
}

void TOptForm::ShowOptionsForm(int pageIndex, bool noReload)
{
    // With noReload the method only changes the page; it neither opens the window nor touches the
    // store.
    if (noReload) {
        switchTo(pageIndex);
        return;
    }
    // A previous OK or Cancel left the flag set, and with it set reject() would skip the Cancel
    // action. LoadAll() then discards whatever unsaved values the store held. If the window is
    // hidden, exec() blocks until it closes.
    m_closeFlag = false;
    LoadAll();
    switchTo(pageIndex);
    if (!isVisible())
        exec();
}

void TOptForm::ShowProxyOptionsPage()
{
    // If the window is open, only the page changes and the edits stay. If it is hidden, the
    // settings are loaded afresh and the window is opened.
    ShowOptionsForm(4, isVisible());
}

void TOptForm::applyPageRule(int pageIndex)
{
    if (!m_built)
        return;
    // Pages 7 and 13 run two rules because their sub-pages share one page index. Pages without a
    // case have no dependent controls to update.
    switch (pageIndex) {
    case 3: UpdateConnectPage(); break;
    case 4: UpdateProxyPage(); break;
    case 5: UpdateCashPage(); break;
    case 7:
        UpdateScriptRedactor();
        UpdateTemplatesPage();
        break;
    case 8: UpdateVariablesPage(); break;
    case 9: UpdateFullMonitorPage(); break;
    case 10: UpdatePositionMonitorPage(); break;
    case 11: UpdateProxyCheckerPage(); break;
    case 13:
        UpdateSynonimizerPage();
        UpdatePhpMorphyPage();
        break;
    case 14: UpdateXMLAPIPage(); break;
    default: break;
    }
}

// ------------------------------------------------------------------------------------ enable rules

void TOptForm::setOn(const char *control, bool on)
{
    // Enables a control along with its caption, if it has a separate one. Check boxes carry their
    // own text and have no entry in m_captions, so only the widget changes for them.
    const QString name = QString::fromLatin1(control);
    if (QWidget *w = Control(name))
        w->setEnabled(on);
    if (QLabel *caption = m_captions.value(name))
        caption->setEnabled(on);
}

bool TOptForm::checked(const char *control) const
{
    auto *box = qobject_cast<QCheckBox *>(Control(QString::fromLatin1(control)));
    return box && box->isChecked();
}

void TOptForm::UpdateFullMonitorPage()
{
    // CheckBox89 chooses between two alternatives: ticked enables ComboBox6 and disables
    // CheckBox36, unticked does the reverse.
    setOn("CheckBox36", !checked("CheckBox89"));
    setOn("ComboBox6", checked("CheckBox89"));
}

void TOptForm::UpdatePositionMonitorPage()
{
    for (const char *box : {"CheckBox46", "CheckBox44", "CheckBox45"})
        setOn(box, checked("CheckBox42"));
    setOn("CheckBox47", !checked("CheckBox90"));
    setOn("ComboBox7", checked("CheckBox90"));
}

void TOptForm::UpdateProxyCheckerPage()
{
    setOn("Edit8", checked("CheckBox39"));
    setOn("Edit9", checked("CheckBox39"));
    setOn("CheckBox41", checked("CheckBox40"));
}

void TOptForm::UpdateSynonimizerPage()
{
    setOn("CheckBox66", checked("CheckBox60"));
    // Must follow the line above, which sets the enabled state read here. A ticked but disabled
    // CheckBox66 does not count, so Edit6 stays off while CheckBox60 is unticked.
    setOn("Edit6", Control(QStringLiteral("CheckBox66"))->isEnabled() && checked("CheckBox66"));
    setOn("CheckBox81", checked("CheckBox80"));
    setOn("CheckBox65", m_russian);
    for (const char *c : {"CheckBox71", "CheckBox72", "CheckBox73", "CheckBox74", "Panel2", "Panel3"})
        setOn(c, checked("CheckBox70"));
    for (const char *c : {"CheckBox76", "CheckBox77", "CheckBox78", "CheckBox79", "Panel4", "Panel5"})
        setOn(c, checked("CheckBox75"));
}

void TOptForm::UpdatePhpMorphyPage()
{
    const bool morph = checked("CheckBox60");
    // Reads the state the earlier lines have just set, so the order of the calls below matters.
    // There is no null check: each box named here must exist in the schema.
    auto enabled = [this](const char *c) { return Control(QString::fromLatin1(c))->isEnabled(); };
    setOn("CheckBox61", morph);
    setOn("CheckBox62", checked("CheckBox61") && enabled("CheckBox61"));
    setOn("CheckBox63", enabled("CheckBox62"));
    setOn("CheckBox64", enabled("CheckBox62"));
    setOn("CheckBox1", morph);
    setOn("CheckBox12", morph);
    setOn("CheckBox56", !checked("CheckBox12") && enabled("CheckBox12"));
    // On when morphology is on and CheckBox56 is not both ticked and enabled. With 60 and 56
    // ticked and 12 unticked, 56 is enabled, so 57 goes off and 58 with it. Ticking 12 disables
    // 56, and 57 comes back on although 56 is still ticked.
    setOn("CheckBox57", !(!morph || (checked("CheckBox56") && enabled("CheckBox56"))));
    setOn("CheckBox58", enabled("CheckBox57"));
    setOn("CheckBox59", morph);
    // The morphology box also rules the normal-form box of "Анализ текста".
    UpdateSynonimizerPage();
}

void TOptForm::UpdateXMLAPIPage()
{
    for (const char *c : {"Edit12", "Edit13", "CheckBox86"})
        setOn(c, checked("CheckBox85"));
}

// ---------------------------------------------------------------------------------- load / save

void TOptForm::LoadAll()
{
    // The store is read first because the variable list is filled from it, and the controls are
    // redrawn last, once all the sources are loaded.
    m_store.LoadAll();
    m_templates.LoadList();
    TVariableListClass::Global().LoadFrom(m_store);
    if (m_cache) {
        try {
            m_cache->LoadOptList();
        } catch (...) {
            // The cache's own errors do not stop the settings.
        }
    }
    refreshControls();
}

void TOptForm::refreshControls()
{
    for (const SettingDef &d : qx::SettingsSchema()) {
        const QString control = QString::fromLatin1(d.control);
        QWidget *w = Control(control);
        // Setting a widget would otherwise fire its change handler and write the value back to the
        // store. QSignalBlocker accepts a null pointer, so a missing widget is harmless at this
        // line.
        const QSignalBlocker block(w);
        const QString value = m_store.ValueOf(control);
        if (auto *box = qobject_cast<QCheckBox *>(w)) {
            box->setChecked(m_store.BoolOf(control));
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(value);
            if (d.kind == SettingKind::Secret)
                qx::ShowSecretProblem(m_secretNotes.value(control), edit, m_store.SecretProblemOf(control));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // Editable boxes take the stored text as it is. For a method, anything but "POST"
            // shows as GET. An index is clamped to the list: "7" with three entries selects 2, and
            // text that is no number selects 0. The store keeps its value until the user changes
            // the box.
            if (combo->isEditable())
                combo->setEditText(value);
            else if (d.kind == SettingKind::Method)
                combo->setCurrentIndex(value == u"POST" ? 1 : 0);
            else
                combo->setCurrentIndex(qBound(0, value.toInt(), combo->count() - 1));
        } else if (auto *label = qobject_cast<qx::ClickLabel *>(w)) {
            const int colour = value.toInt();
            if (control.startsWith(u"Panel")) {
                QPalette palette = label->palette();
                palette.setColor(QPalette::Window, fromWindowsColour(colour));
                label->setPalette(palette);
                label->setProperty("colour", colour);
            } else {
                label->SetTextColor(colour);
            }
        }
    }
    if (auto *server = qobject_cast<QLineEdit *>(Control(QStringLiteral("EditUpdateServer")))) {
        const QSignalBlocker block(server);
        server->setText(m_store.Endpoint(QString::fromLatin1(qx::kUpdateServerEndpoint)));
    }
    refreshMime();
    refreshProxies();
    refreshCash();
    refreshVariables();
    refreshUnits();
    refreshTemplates();
    // Signals were blocked and the rules react only to clicks, so the enabled states are brought
    // up to date here for all pages, hidden ones included.
    for (int i = 0; i < kPageCount; ++i)
        applyPageRule(i);
}

void TOptForm::pickColour(const QString &control)
{
    BusyCursor busy;
    const std::optional<int> chosen = m_hooks.pickColour(m_store.ValueOf(control).toInt());
    if (!chosen)
        return;
    m_store.SetValueOf(control, QString::number(*chosen));
    // Redraws all controls, not just this one. Other unsaved edits survive because they are
    // already in the store.
    refreshControls();
}

void TOptForm::refuseValue(qx::SettingId id)
{
    const SettingDef &d = qx::Setting(id);
    const QString control = QString::fromLatin1(d.control);
    const Place place = placeOf(d);
    switchTo(place.page);
    // form() returns the existing rows, whose parent is the holder widget given to addTab(), so
    // that is the tab to bring forward. Pages without sub-pages skip this step.
    if (QTabWidget *tabs = place.sub ? m_subPages.value(place.page) : nullptr)
        tabs->setCurrentWidget(form(place.page, QString::fromUtf16(place.sub))->parentWidget());
    // Said with the caption the window shows, in the interface's language.
    const QLabel *caption = m_captions.value(control);
    // Controls without a separate caption fall back to the caption from the schema. The message
    // names the field, the value the store holds and the permitted range.
    const QString why = qx::WholeFieldMessage(caption ? caption->text() : QString::fromUtf8(d.caption),
                                              m_store.ValueOf(control), d.range);
    QWidget *field = Control(control);
    qx::MarkRefusedField(field, why);
    field->setFocus();
    m_hooks.message(why);
}

bool TOptForm::SaveAll()
{
    QString error;
    // Filled in by the store when it rejects a value, and used only for that result. Both failures
    // return false, which keeps the dialog open with the edits intact.
    qx::SettingId refused{};
    switch (m_store.SaveAll(&error, &refused)) {
    case qx::TSettingsStore::SaveResult::ValueRefused:
        refuseValue(refused);
        return false;
    case qx::TSettingsStore::SaveResult::WriteFailed:
        m_hooks.message(error);
        return false;
    case qx::TSettingsStore::SaveResult::Saved:
        break;
    }
    // Reached only after the store has been saved. A failed template save is reported but does not
    // undo that: the method still returns true and the dialog closes.
    saveCashPage();
    if (!m_templates.SaveList())
        m_hooks.message(qx::str::opt_tplsavefailed.Text().arg(m_templates.FileName()));
    tellServices();
    return true;
}

void TOptForm::tellServices()
{
    // Called after saving, so the two service windows are told only about settings that were
    // written. A window that is not available gives null and is skipped.
    if (TServiceWindow *sitemap = m_hooks.serviceWindow(qx::kServiceSiteMap))
        (void)sitemap->RunCommand(QStringLiteral("AssignServiceParams"), 0);
    if (TServiceWindow *synonymizer = m_hooks.serviceWindow(qx::kServiceSynonimizer))
        (void)synonymizer->RunCommand(QStringLiteral("DoLoadOptionsHigl"), 0);
}

void TOptForm::Button2Click()
{
    if (!SaveAll())
        return;
    // Set before closing, so that a reject() arriving during the close goes straight to QDialog
    // and does not run the Cancel action after a successful OK.
    m_closeFlag = true;
    accept();
}

void TOptForm::Button1Click()
{
    // Edits are already in the store by now, so cancelling means reading everything again. The
    // flag then lets the close happen once and is set beforehand, so a reject() during closing
    // does not reload a second time.
    LoadAll();
    if (!m_closeFlag) {
        m_closeFlag = true;
        QDialog::reject();
    }
}

void TOptForm::reject()
{
    // The close box, Escape: the Cancel action once; nothing more after OK or Cancel began the close.
    if (!m_closeFlag)
        Button1Click();
    else
        QDialog::reject();
}

// ------------------------------------------------------------------------------------ proxy menu

void TOptForm::CreateProxyMenu(const QString &currentHost, QMenu *menu, std::function<void(const QString &)> pick)
{
    // Rebuilds the menu from the store's entries on each call. "psh" opens the proxy page, names
    // starting with "pr" are checkable choices handed to pick, and other entries get no handler.
    menu->clear();
    for (const qx::TProxyMenuEntry &entry : m_store.ProxyMenuData(currentHost)) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(entry.caption);
        action->setObjectName(entry.name);
        action->setEnabled(entry.enabled);
        if (entry.name == u"psh") {
            connect(action, &QAction::triggered, this, [this] { ShowProxyOptionsPage(); });
        } else if (entry.name.startsWith(u"pr")) {
            action->setCheckable(true);
            action->setChecked(entry.checked);
            action->setData(entry.data);
            // The entry's data is copied into the lambda because entry refers to a list that is
            // gone once the loop ends, while the click comes later. An empty pick is allowed and
            // makes the choice do nothing.
            connect(action, &QAction::triggered, this, [pick, data = entry.data] {
                if (pick)
                    pick(data);
            });
        }
    }
}

// ------------------------------------------------------------------------------------ registration

TOptForm *qx::RegisterSettingsWindow(TQuorvexAppForm *mainWindow)
{
    // Returns null when there is no settings store or no main window, and then registers neither
    // the command nor the hook.
    TSettingsStore *store = TSettingsStore::Instance();
    if (!store || !mainWindow)
        return nullptr;
    // The folder of the settings file serves as the program folder. The main window is the parent,
    // so it owns the form, and the form's hooks reach it through parentWidget().
    auto *form = new TOptForm(*store, QFileInfo(store->FilePath()).absolutePath(), mainWindow);
    form->setWindowFlag(Qt::Dialog);
    // The menu command opens the first page with a full reload, dropping any values left unsaved
    // in the store.
    mainWindow->SetCommand(QStringLiteral("N28"), [form] { form->ShowOptionsForm(0, false); });
    // The hook is registered outside the form and may be called after the form is gone. The
    // guarded pointer turns such a call into a no-op.
    QPointer<TOptForm> guard(form);
    SetProxyOptionsPageHook([guard] {
        if (guard)
            guard->ShowProxyOptionsPage();
    });
    return form;
}
