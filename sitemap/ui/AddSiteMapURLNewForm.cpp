/*
 * Builds a modal tabbed dialog in code that either adds a new site to a site list or edits a given
 * one. The constructor creates the pages, loads stored defaults, then for an existing site lays
 * that site's values over them. Control changes lead to UpdateButtonState, which enables dependent
 * fields and decides whether OK is allowed. On OK the site is added if new, filled from the
 * controls and saved; only then are the remembered defaults and recent folders written and the
 * dialog closed. The controls themselves hold the edited state until that moment.
 */
#include "AddSiteMapURLNewForm.h"

#include "SiteMapTemplateEditor.h"

#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/SecretProblemNote.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "settings/SettingsStore.h"
#include "shell/ui/ClickLabel.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapSiteDialogModel.h"
#include "sitemap/lib/SiteMapWindowModel.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/lib/sitemap_lib.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// Section of the ini file that holds the remembered defaults; LoadParams reads it and SaveParams
// writes it, so both must use the same name.
const QString kAddDef = QStringLiteral("ADDDEF");
// Kept with the placeholder unexpanded, because this text is what the folder box shows and what
// gets stored; realFolder() turns it into a path on disk.
const QString kDefaultFolder = QStringLiteral("$quorvexpath$\\projects\\sitemap\\sitemapstemp\\");
// Ini keys for the ten parameter check boxes. Position is the link: entry i belongs to
// ParamBoxes[i] and kParamFields[i], so an insertion or reordering must be made in every one of
// these arrays, and a renamed key loses the value users have already remembered.
const char *const kParamKeys[] = {"onlyworklinks",  "withinsideparam", "checkinmetarobots", "checkinrobotstxt",
                                  "checkinrelparam", "nousenoindextag", "usesubdomainlinks",
                                  "sublinksasoutsidelinks", "checkoutsidelinks", "checkimagesget"};
// Serves twice: as the offers in the entry box of the MIME page, and as the starting list for a
// new site when the settings store gives none.
const QStringList kDefaultMimes = {QStringLiteral("text/html"), QStringLiteral("text/plain"),
                                   QStringLiteral("text/richtext"), QStringLiteral("text/xml"),
                                   QStringLiteral("application/xml")};
// Offers in the entry box of the ignore list and also its starting content for a new site without
// remembered defaults.
const QStringList kDefaultIgnores = {QStringLiteral("mailto:"), QStringLiteral("emailto:"),
                                     QStringLiteral("javascript:"), QStringLiteral("wmk:")};

// The ten parameter fields in the order of kParamKeys.
bool TSiteMapItemNewParams::*const kParamFields[] = {
    &TSiteMapItemNewParams::UseOnlyWorkLinks,   &TSiteMapItemNewParams::UseReshotka,
    &TSiteMapItemNewParams::UseMetaRobots,      &TSiteMapItemNewParams::UseFileRobots,
    &TSiteMapItemNewParams::UseRelParamOnLink,  &TSiteMapItemNewParams::CheckForTagNoIndex,
    &TSiteMapItemNewParams::ScanSubDomains,     &TSiteMapItemNewParams::SubLinksAsOutSideLinks,
    &TSiteMapItemNewParams::CheckOutSiteLinks,  &TSiteMapItemNewParams::CheckPicsAccess};

QStringList readLines(const QString &path)
{
    // The recent-folder reader is reused for the MIME and prefix lists, so its way of reading
    // lines applies to them as well.
    return qx::ReadRecentFolders(path, 1000);
}

// Writes one entry a line; a failure (the old file stays) joins `failures` with the file and the cause.
void writeLines(const QString &path, const QStringList &lines, QStringList &failures)
{
    // Entries are joined with CRLF and none follows the last one; an empty list therefore writes
    // an empty file rather than leaving the old entries in place.
    QString why;
    if (!qx::SaveFileAtomic(path, lines.join(QStringLiteral("\r\n")).toUtf8(), &why))
        failures << qx::FileNotSavedText(path, why);
}

// A label with a name, so that the language file reaches it.
QLabel *namedLabel(const QString &text, QWidget *parent, const QString &name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

// Order matters here: hooks, widgets, language, stored values, window position, button state. File
// paths are made by appending to m_root directly, so a dataRoot passed in has to end with a slash.
// An activeSection preselects the section for a new site, and the mode stays fixed in m_new for
// the dialog's whole life, even after m_site is set.
TAddSiteMapURLNewForm::TAddSiteMapURLNewForm(TSiteMapItemsNew *list, TSiteMapItemNew *site, const QString &dataRoot,
                                             const QString &activeSection, QWidget *parent, THooks hooks)
    : QDialog(parent), m_list(list), m_site(site), m_new(site == nullptr),
      m_root(dataRoot.isEmpty() ? qx::DataRoot() : dataRoot), m_activeSection(activeSection), m_hooks(std::move(hooks))
{
    // Defaults are installed only where the caller gave no hook, so a caller can replace both
    // modal windows, the message box and the folder picker, and run the dialog without them.
    if (!m_hooks.message)
        m_hooks.message = [this](const QString &text) {
            TDefaultMessageBox box(this);
            box.SetText(text);
            box.setbutton(TDefaultMessageBox::mOK);
            box.setsound(TDefaultMessageBox::mWarning);
            (void)box.Execute();
        };
    // A cancelled picker returns an empty string, which the browse handler takes as "leave the
    // folder alone".
    if (!m_hooks.chooseFolder)
        m_hooks.chooseFolder = [this](const QString &start) {
            return QFileDialog::getExistingDirectory(this, QString(), start);
        };
    setObjectName(QStringLiteral("TAddSiteMapURLNewForm"));
    setWindowTitle(QStringLiteral("Добавление сайта"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);
    // One row a tab, in display order. The builders are member pointers, so a new page needs a row
    // here and a build method taking the page widget.
    const struct {
        const char *name;
        QString caption;
        void (TAddSiteMapURLNewForm::*build)(QWidget *);
    } pages[] = {{"TabSheet1", QStringLiteral("Общие"), &TAddSiteMapURLNewForm::buildGeneral},
                 {"TabSheet2", QStringLiteral("MIME-типы"), &TAddSiteMapURLNewForm::buildMimes},
                 {"TabSheet3", QStringLiteral("FTP данные"), &TAddSiteMapURLNewForm::buildFtp},
                 {"TabSheet4", QStringLiteral("Создание файла"), &TAddSiteMapURLNewForm::buildGeneration},
                 {"TabSheet5", QStringLiteral("Дополнительно"), &TAddSiteMapURLNewForm::buildExtra}};
    for (const auto &p : pages) {
        auto *page = new QWidget(PageControl1);
        // The name has to be set before the builder runs, since buildListPage derives the names of
        // its labels and buttons from the page's own name.
        page->setObjectName(QLatin1String(p.name));
        (this->*p.build)(page);
        PageControl1->addTab(page, p.caption);
    }
    auto *bottom = new QHBoxLayout;
    RememberBox = new QCheckBox(QStringLiteral("&Запомнить по умолчанию"), this);
    RememberBox->setObjectName(QStringLiteral("CheckBox20"));
    bottom->addWidget(RememberBox);
    bottom->addStretch(1);
    // Created after the pages on purpose: while this pointer is null UpdateButtonState returns at
    // once, so signals sent during building cannot touch controls that do not exist yet.
    Button2 = new QPushButton(QStringLiteral("&OK"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(qx::DialogButtons(this, Button2, Button1));
    layout->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TAddSiteMapURLNewForm::Button2Click);

    // Runs once every widget has its object name, by which the language file finds it, and before
    // GetAllParameters, which sets a title containing the site's URL that a later language pass
    // could replace.
    LoadFormLanguage(this);
    // Also needed when editing, because it fills the folder history and the "remember" box; the
    // site's own values then go over the top.
    LoadParams();
    if (!m_new)
        GetAllParameters();
    qx::LoadFormPositionAction(this, QStringLiteral("SiteMapURLNewAddWND"), 0);
    // Loading a value equal to the one already shown sends no signal, so the state is computed
    // once more here instead of relying on the handlers having run.
    UpdateButtonState();
}

TAddSiteMapURLNewForm::~TAddSiteMapURLNewForm() = default;

// Holds the remembered defaults, not the data of any single site.
QString TAddSiteMapURLNewForm::iniFile() const { return m_root + QStringLiteral("projects/sitemap/pow.ini"); }
QString TAddSiteMapURLNewForm::listFile(const char *name) const
{
    // Used for the two side files with the remembered MIME types and ignored prefixes, which lie
    // beside the ini file.
    return m_root + QStringLiteral("projects/sitemap/") + QLatin1String(name);
}

// --- pages ----------------------------------------------------------------------------------------

void TAddSiteMapURLNewForm::buildGeneral(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    // Gives each caption an object name as well as its text, so the language pass can reach it.
    const auto label = [page](const char *name, const QString &text) {
        auto *l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(label("Label1", QStringLiteral("URL сайта")), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Item 0 stands for no particular section and carries no data; Button2Click relies on that and
    // passes an empty section name for it.
    ComboBox1->addItem(qx::str::sms_all_sites_only);
    // Only sections with a negative fSpecialId are offered. The visible text has a " + " prefix,
    // while the bare name goes into the item data, which is what gets searched and handed on when
    // the site is added.
    if (m_list && m_list->Sections())
        for (int i = 0; i < m_list->Sections()->GetCount(); ++i)
            if (TSiteSectionElement *s = m_list->Sections()->Item(i); s && s->fSpecialId < 0)
                ComboBox1->addItem(QStringLiteral(" + ") + s->Name(), s->Name());
    // findData gives -1 for a name that is not offered, and 0 is the general item, so just a real
    // section changes the selection.
    if (!m_activeSection.isEmpty())
        if (const int at = ComboBox1->findData(m_activeSection); at > 0)
            ComboBox1->setCurrentIndex(at);
    grid->addWidget(label("Label2", QStringLiteral("Раздел")), 1, 0);
    grid->addWidget(ComboBox1, 1, 1, 1, 2);
    DateTimePicker1 = new QDateEdit(QDate::currentDate(), page);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    CheckBox1 = new QCheckBox(QStringLiteral("Использовать дату обновления сайта"), page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    grid->addWidget(label("Label3", QStringLiteral("Дата последнего обновления сайта")), 2, 0);
    grid->addWidget(DateTimePicker1, 2, 1);
    grid->addWidget(CheckBox1, 2, 2);
    ComboBox2 = new QComboBox(page);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The combo index is itself the stored value: 0 for no frequency, 1 to 7 for the named ones.
    // Adding or reordering items would change the meaning of saved sites and defaults.
    ComboBox2->addItem(qx::str::sms_no_change_freq);
    for (int i = 1; i <= 7; ++i)
        ComboBox2->addItem(GetChangeFreqByIndex2(i));
    ComboBox2->setCurrentIndex(3);
    grid->addWidget(label("Label4", QStringLiteral("Частота обновления сайта")), 3, 0);
    grid->addWidget(ComboBox2, 3, 1, 1, 2);
    ComboBox3 = new QComboBox(page);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    // As with the frequency, the index is what is stored: 0 for no priority, 1 to 10 for the
    // values from GetPriorityByIndex.
    ComboBox3->addItem(qx::str::sms_no_priority);
    for (int i = 1; i <= 10; ++i)
        ComboBox3->addItem(GetPriorityByIndex(i));
    ComboBox3->setCurrentIndex(5);
    grid->addWidget(label("Label5", QStringLiteral("Приоритет")), 4, 0);
    grid->addWidget(ComboBox3, 4, 1, 1, 2);
    CheckBox2 = new QCheckBox(QStringLiteral("&Автоматически понижать приоритет при углублении каталога"), page);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    grid->addWidget(CheckBox2, 5, 0, 1, 3);
    ComboBox4 = new QComboBox(page);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    // Editable, so the step is handled as text throughout and not by index; qx::IsPriorityStep
    // checks it when it is loaded.
    ComboBox4->setEditable(true);
    for (int i = 1; i <= 10; ++i)
        ComboBox4->addItem(GetPriorityByIndex(i));
    ComboBox4->setCurrentText(QStringLiteral("0.1"));
    grid->addWidget(label("Label6", QStringLiteral("Понижать на указанное число")), 6, 0);
    grid->addWidget(ComboBox4, 6, 1);
    // Captions in the same order as kParamKeys and kParamFields; the defaults array below follows
    // that order too.
    const QString boxes[] = {QStringLiteral("&Учитывать только рабочие ссылки"),
                             QStringLiteral("&Анализировать ссылки с внутренним параметром (#parameter)"),
                             QStringLiteral("&Учитывать информацию о индексации в мета тэге robots"),
                             QStringLiteral("&Учитывать информацию о индексации в файле robots.txt"),
                             QStringLiteral("&Учитывать информацию из параметра Rel ссылки"),
                             QStringLiteral("&Не учитывать ссылки в тэге <noindex></noindex>"),
                             QStringLiteral("&Включать в обработку ссылки на поддомены сайта"),
                             QStringLiteral("&Принимать ссылки на поддомены за внешние ссылки"),
                             QStringLiteral("&Проверять существование внешних ссылок"),
                             QStringLiteral("&Проверять доступность изображений на страницах")};
    // "Working links only" as a site added anywhere else (the console's) has it.
    const bool defaults[] = {TSiteMapItemNewParams().UseOnlyWorkLinks, false, true, true, true, true, false, false, true, false};
    // Box i gets the name CheckBox(3 + i) and grid row 7 + i, so the ten run from CheckBox3 in row
    // 7 to CheckBox12 in row 16.
    for (int i = 0; i < 10; ++i) {
        auto *box = new QCheckBox(boxes[i], page);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(3 + i));
        box->setChecked(defaults[i]);
        grid->addWidget(box, 7 + i, 0, 1, 3);
        ParamBoxes << box;
        connect(box, &QCheckBox::toggled, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    }
    // Row 17 is the first one below the last check box; giving it the stretch keeps spare height
    // at the bottom instead of spreading the rows apart.
    grid->setRowStretch(17, 1);
    connect(Edit1, &QLineEdit::textChanged, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    connect(CheckBox1, &QCheckBox::toggled, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    connect(CheckBox2, &QCheckBox::toggled, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    connect(ComboBox3, &QComboBox::currentIndexChanged, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    connect(ComboBox4, &QComboBox::currentTextChanged, this, &TAddSiteMapURLNewForm::UpdateButtonState);
}

// Shared builder for the MIME list and the ignored prefixes: an entry box, a list and four buttons
// to add, remove, move up and move down. The references entry, list and buttons are outputs set
// here. The parent needs an object name beforehand, and buttons must arrive empty, because the
// handlers address them as 0 to 3.
void TAddSiteMapURLNewForm::buildListPage(QWidget *page, QComboBox *&entry, QListWidget *&list,
                                          QList<QPushButton *> &buttons, const QString &entryCaption,
                                          const QStringList &offers, const QString &listCaption, const QString &help)
{
    auto *grid = new QGridLayout(page);
    // Keeps the two uses apart: the MIME page yields TabSheet2Button1 to TabSheet2Button4, the
    // ignore group GroupBox3Button1 to GroupBox3Button4.
    const QString prefix = page->objectName();
    grid->addWidget(namedLabel(entryCaption, page, prefix + QStringLiteral("EntryLabel")), 0, 0);
    entry = new QComboBox(page);
    entry->setEditable(true);
    entry->addItems(offers);
    // Filling the combo selects its first offer; the text is cleared so that the dialog opens with
    // nothing ready to add.
    entry->setCurrentText(QString());
    grid->addWidget(entry, 1, 0);
    grid->addWidget(namedLabel(listCaption, page, prefix + QStringLiteral("ListLabel")), 2, 0);
    list = new QListWidget(page);
    // The list spans rows 3 to 7, leaving those rows in column 1 for the buttons that act on it.
    grid->addWidget(list, 3, 0, 5, 1);
    const QString captions[] = {QStringLiteral("Добавить"), QStringLiteral("Удалить"),
                                QStringLiteral("Переместить вверх"), QStringLiteral("Переместить вниз")};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(captions[i], page);
        b->setObjectName(prefix + QStringLiteral("Button%1").arg(i + 1));
        buttons << b;
        // The add button sits in row 1 beside the entry box; the other three, i = 1 to 3, land in
        // rows 3 to 5 beside the list.
        grid->addWidget(b, i == 0 ? 1 : 2 + i, 1);
    }
    auto *helpLabel = namedLabel(help, page, prefix + QStringLiteral("HelpLabel"));
    helpLabel->setWordWrap(true);
    grid->addWidget(helpLabel, 8, 0, 1, 2);
    // The handlers outlive this call, so they capture plain copies of the pointers. The button
    // list is copied after the loop, when all four are in it.
    QComboBox *e = entry;
    QListWidget *l = list;
    const QList<QPushButton *> b = buttons;
    // Entries are kept in lower case.
    connect(e, &QComboBox::editTextChanged, this, [this, e, l, b](const QString &text) {
        // Setting the text from inside its own handler calls the handler again; the second call
        // finds nothing to lower, which ends the recursion. The cursor is put back because
        // setEditText moves it to the end, which would disturb typing in the middle of a word.
        if (text != text.toLower()) {
            const int at = e->lineEdit()->cursorPosition();
            e->setEditText(text.toLower());
            e->lineEdit()->setCursorPosition(at);
        }
        updateListButtons(e, l, b);
    });
    connect(l, &QListWidget::currentRowChanged, this, [this, e, l, b] { updateListButtons(e, l, b); });
    connect(b[0], &QPushButton::clicked, this, [this, e, l, b] {
        // No check for empty or duplicate text is needed at this point, as updateListButtons
        // enables the button only when the trimmed text is neither. The refresh afterwards
        // disables it, since the text is now in the list.
        l->addItem(e->currentText().trimmed());
        updateListButtons(e, l, b);
    });
    connect(b[1], &QPushButton::clicked, this, [this, e, l, b] {
        const int row = l->currentRow();
        if (row < 0)
            return;
        // takeItem hands ownership to the caller, so the item must be deleted here.
        delete l->takeItem(row);
        // Keeps a selection near the removed entry so that several can be removed in a row. With
        // three entries and row 2 removed, two remain and min(2, 1) selects row 1.
        if (l->count() > 0)
            l->setCurrentRow(std::min(row, l->count() - 1));
        // Needed beyond the selection signal: removing an entry equal to the text in the entry box
        // makes that text addable again.
        updateListButtons(e, l, b);
    });
    const auto move = [this, e, l, b](int by) {
        const int row = l->currentRow();
        // Rejects a missing selection and moves past either end, for example row 0 with by = -1.
        if (row < 0 || row + by < 0 || row + by >= l->count())
            return;
        // The target index is still right after the removal. Moving A down in A, B, C takes it
        // out, leaving B, C, and inserts it at 1, giving B, A, C. The item goes back into the
        // list, so nothing is deleted.
        QListWidgetItem *item = l->takeItem(row);
        l->insertItem(row + by, item);
        l->setCurrentRow(row + by);
        updateListButtons(e, l, b);
    };
    connect(b[2], &QPushButton::clicked, this, [move] { move(-1); });
    connect(b[3], &QPushButton::clicked, this, [move] { move(1); });
    updateListButtons(e, l, b);
}

// Derives all four buttons from the entry text and the current row. This is the only guard against
// duplicates in the add path, so it has to run after each change to the text, the list or the
// selection.
void TAddSiteMapURLNewForm::updateListButtons(QComboBox *entry, QListWidget *list, const QList<QPushButton *> &b)
{
    const QString text = entry->currentText().trimmed();
    // The comparison is on the trimmed text, the same form in which the add handler stores it.
    b[0]->setEnabled(!text.isEmpty() && list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty());
    const int row = list->currentRow();
    b[1]->setEnabled(row >= 0);
    b[2]->setEnabled(row > 0);
    // The last row cannot move down: with three entries, row 2 fails 2 < 2. With no selection the
    // row is -1, hence the first condition.
    b[3]->setEnabled(row >= 0 && row < list->count() - 1);
}

void TAddSiteMapURLNewForm::buildMimes(QWidget *page)
{
    buildListPage(page, MimeEdit, MimeList, MimeButtons, QStringLiteral("MIME-тип страницы"), kDefaultMimes,
                  QStringLiteral("Список допустимых MIME-типов страниц"),
                  QStringLiteral("Список определяет, документы каких типов участвуют в сканировании и в карте сайта. "
                                 "Пустой список принимает документы любого типа, включая файлы архивов и программ."));
    // buildListPage leaves the entry box and list unnamed, so each caller gives them its own fixed
    // names.
    MimeEdit->setObjectName(QStringLiteral("ComboBox5"));
    MimeList->setObjectName(QStringLiteral("ListBox1"));
}

void TAddSiteMapURLNewForm::buildFtp(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    // Placed on the page itself and not in a group box: UpdateButtonState disables every group box
    // on this page when the box is off, and inside one it could not be switched on again.
    FtpUse = new QCheckBox(QStringLiteral("&Использовать данные FTP для быстрой загрузки файла"), page);
    FtpUse->setObjectName(QStringLiteral("CheckBox13"));
    layout->addWidget(FtpUse);
    auto *account = new QGroupBox(QStringLiteral("Данные FTP"), page);
    account->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(account);
    // Creates one captioned field of the account group. The value goes in before the signal is
    // connected, so building sends no updates.
    const auto edit = [&](QLineEdit *&e, const char *name, const QString &caption, const QString &value) {
        e = new QLineEdit(value, account);
        e->setObjectName(QLatin1String(name));
        form->addRow(namedLabel(caption, account, QLatin1String(name) + QStringLiteral("Label")), e);
        connect(e, &QLineEdit::textChanged, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    };
    edit(FtpHost, "Edit3", QStringLiteral("Хост"), QString());
    // 21 is the standard FTP control port.
    edit(FtpPort, "Edit4", QStringLiteral("Порт"), QStringLiteral("21"));
    edit(FtpUser, "Edit5", QStringLiteral("Имя пользователя"), QString());
    edit(FtpPassword, "Edit6", QStringLiteral("Пароль"), QString());
    FtpPassword->setEchoMode(QLineEdit::Password);
    // Stays below the password field; GetAllParameters gives it the reason when a stored login
    // cannot be read.
    FtpLoginNote = qx::MakeSecretProblemNote(QStringLiteral("FtpLoginNote"), account);
    form->addRow(FtpLoginNote);
    edit(FtpFolder, "Edit7", QStringLiteral("Каталог на сервере"), QStringLiteral("/"));
    FtpTls = new QComboBox(account);
    FtpTls->setObjectName(QStringLiteral("ComboBox9"));
    // The index is stored as the site's Tls value: 0 plain, 1 TLS when offered, 2 TLS only. The
    // order of these items is therefore part of the stored data.
    FtpTls->addItems({QStringLiteral("Без шифрования (пароль передаётся открытым текстом)"),
                      QStringLiteral("TLS, если сервер его предлагает (иначе без шифрования)"),
                      QStringLiteral("Только TLS")});
    // A new site starts with TLS only, so sending the password unencrypted takes a deliberate
    // choice.
    FtpTls->setCurrentIndex(2);
    form->addRow(namedLabel(QStringLiteral("Шифрование"), account, QStringLiteral("ComboBox9Label")), FtpTls);
    layout->addWidget(account);
    auto *files = new QGroupBox(QStringLiteral("Загружаемые файлы"), page);
    files->setObjectName(QStringLiteral("GroupBox2"));
    // The same variable now points at the second group's layout; edit holds it by reference and
    // must not be used for account fields after this.
    form = new QFormLayout(files);
    // Unlike edit, it connects nothing, because the file names play no part in the OK decision;
    // SetAllParameters puts in a default for an empty one.
    const auto edit2 = [&](QLineEdit *&e, const char *name, const QString &caption, const QString &value) {
        e = new QLineEdit(value, files);
        e->setObjectName(QLatin1String(name));
        form->addRow(namedLabel(caption, files, QLatin1String(name) + QStringLiteral("Label")), e);
    };
    edit2(FtpFileName, "Edit8", QStringLiteral("Имя одиночного SiteMap файла"), QStringLiteral("sitemap"));
    edit2(FtpIndexName, "Edit9", QStringLiteral("Имя индексного SiteMap файла"), QStringLiteral("sitemap-index"));
    layout->addWidget(files);
    auto *help = namedLabel(QStringLiteral("Логин и пароль хранятся в зашифрованном виде. Данные FTP позволяют быстро "
                                           "загружать файлы на сервер и выполнять задания по расписанию; они не "
                                           "запоминаются по умолчанию. Имена файлов на сервере указываются без "
                                           "расширения: \".xml\" или \".gz\" добавляется по формату."),
                            page, QStringLiteral("FtpHelpLabel"));
    help->setWordWrap(true);
    layout->addWidget(help);
    layout->addStretch(1);
    connect(FtpUse, &QCheckBox::toggled, this, &TAddSiteMapURLNewForm::UpdateButtonState);
}

// Output settings: folder, splitting, packing, format and entry template. Handlers are connected
// here although the page is incomplete, which works because UpdateButtonState does nothing until
// the whole dialog is built.
void TAddSiteMapURLNewForm::buildGeneration(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->addWidget(namedLabel(QStringLiteral("Генерация файла SiteMap в каталог:"), page, QStringLiteral("Label23")), 0, 0, 1, 2);
    FolderBox = new QComboBox(page);
    FolderBox->setObjectName(QStringLiteral("ComboBox6"));
    FolderBox->setEditable(true);
    grid->addWidget(FolderBox, 1, 0);
    BrowseLink = new qx::ClickLabel(QStringLiteral("Обзор"), page);
    BrowseLink->setObjectName(QStringLiteral("Label20"));
    BrowseLink->SetHoverColors(true);
    grid->addWidget(BrowseLink, 1, 1);
    // The initial tick is set before connecting, so it triggers no update.
    const auto box = [&](QCheckBox *&b, const char *name, const QString &caption, bool on, int row) {
        b = new QCheckBox(caption, page);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
        grid->addWidget(b, row, 0, 1, 2);
        connect(b, &QCheckBox::toggled, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    };
    box(CreateFolder, "CheckBox14", QStringLiteral("&Создать каталог если не существует"), true, 2);
    box(HostSubfolder, "CheckBox15", QStringLiteral("&Хранить файлы в подкаталоге с именем (хостом) сайта"), false, 3);
    grid->addWidget(namedLabel(QStringLiteral("Разбить файл SiteMap на части по количеству страниц в каждом:"), page,
                               QStringLiteral("Label24")), 4, 0);
    SplitCount = new QLineEdit(QStringLiteral("10000"), page);
    SplitCount->setObjectName(QStringLiteral("Edit10"));
    grid->addWidget(SplitCount, 4, 1);
    box(IndexFile, "CheckBox16", QStringLiteral("&Создать индексный файл, разбить SiteMap на части"), false, 5);
    box(GzBox, "CheckBox17", QStringLiteral("&Архивировать файл карты сайта в архив \".gz\""), false, 6);
    box(AutoTemplate, "CheckBox18", QStringLiteral("&Автоматически генерировать шаблон по данным сканирования"), true, 7);
    box(SkipBroken, "CheckBox19", QStringLiteral("&Пропускать битые ссылки при построении карты"), true, 8);
    box(EncodeHost, "CheckBox21", QStringLiteral("&Кодировать домен (если на кириллице) [сайт.рф]"), false, 9);
    FormatBox = new QComboBox(page);
    FormatBox->setObjectName(QStringLiteral("ComboBox7"));
    // The index is the format number, passed to DefaultTemplate and stored in the generator
    // settings: 0 XML, 1 HTML, 2 CSV, 3 TXT.
    FormatBox->addItems({QStringLiteral("Генерировать в формате \".XML\""), QStringLiteral("Генерировать в формате \".HTML\""),
                         QStringLiteral("Генерировать в формате \".CSV\""), QStringLiteral("Генерировать в формате \".TXT\"")});
    grid->addWidget(FormatBox, 10, 0, 1, 2);
    TemplateLabel = new QLabel(QStringLiteral("Шаблон элемента страницы в файле"), page);
    TemplateLabel->setObjectName(QStringLiteral("Label21"));
    grid->addWidget(TemplateLabel, 11, 0);
    InsertLink = new qx::ClickLabel(QStringLiteral("Вставить параметр замены"), page);
    InsertLink->setObjectName(QStringLiteral("Label22"));
    InsertLink->SetHoverColors(true);
    grid->addWidget(InsertLink, 11, 1);
    // Starts with the template of format 0, matching the format combo's initial selection.
    TemplateEdit = qx::MakeSiteMapTemplateEditor(page, DefaultTemplate(0));
    grid->addWidget(TemplateEdit, 12, 0, 1, 2);
    grid->setRowStretch(12, 1);
    auto *help = namedLabel(QStringLiteral("[URL_DATA] - URL страницы, [MODIFY_DATE_DATA] - дата последнего изменения, "
                                           "[FREG_DATA] - частота изменения, [PRIORITY_DATA] - приоритетность, "
                                           "[URL_LINK_DATA] - URL в виде html ссылки, [ORIGINAL_URL] - оригинальная "
                                           "ссылка, [TARGET_URL] - ссылка размещения"),
                            page, QStringLiteral("Label27"));
    help->setWordWrap(true);
    grid->addWidget(help, 13, 0, 1, 2);

    PlaceholderMenu = qx::MakeSiteMapPlaceholderMenu(this, TemplateEdit, InsertLink);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex. Loading
    // a site's format thus leaves its own template alone, while picking a format, even the current
    // one again, replaces the text with that format's default.
    connect(FormatBox, &QComboBox::activated, this, [this](int format) {
        TemplateEdit->setText(DefaultTemplate(format));
        UpdateButtonState();
    });
    connect(TemplateEdit, &QsciScintilla::textChanged, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    // Typed, browsed and loaded folders all pass through here and end in lower case. The nested
    // call made by setEditText finds the text already lowered and stops there.
    connect(FolderBox, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (text != text.toLower())
            FolderBox->setEditText(text.toLower());
        UpdateButtonState();
    });
    connect(SplitCount, &QLineEdit::textChanged, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    connect(BrowseLink, &qx::ClickLabel::clicked, this, [this] {
        // The home folder stands in for a folder that is not there.
        const QString current = realFolder();
        const QString start = QDir(current).exists() ? current : QDir::homePath();
        // The hook gets a real path with the placeholder expanded, as the text in the box may not
        // be usable by a folder picker.
        QString chosen = m_hooks.chooseFolder(start);
        if (chosen.isEmpty())
            return;
        // Brings a picked folder to the same form as the default one, which also ends in a
        // separator.
        if (!chosen.endsWith(QLatin1Char('/')))
            chosen += QLatin1Char('/');
        FolderBox->setEditText(chosen);
    });
}

// Scan thread priority, how often links are written to the database, and the ignored prefixes. The
// priority index, 0 to 6 with 3 as the normal level, is stored as it stands.
void TAddSiteMapURLNewForm::buildExtra(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->addWidget(namedLabel(QStringLiteral("Приоритет потоков сканирования"), page, QStringLiteral("Label25")), 0, 0);
    ThreadsPriority = new QComboBox(page);
    ThreadsPriority->setObjectName(QStringLiteral("ComboBox8"));
    ThreadsPriority->addItems({QStringLiteral("Спящий"), QStringLiteral("Низкий"), QStringLiteral("Пониженный"),
                               QStringLiteral("Нормальный"), QStringLiteral("Повышенный"), QStringLiteral("Высокий"),
                               QStringLiteral("Приоритетный")});
    ThreadsPriority->setCurrentIndex(3);
    grid->addWidget(ThreadsPriority, 0, 1);
    grid->addWidget(namedLabel(QStringLiteral("Запись ссылок сканирования в базу после ссылок (0 - по завершении)"), page,
                               QStringLiteral("Label26")), 1, 0);
    WriteEvery = new QComboBox(page);
    WriteEvery->setObjectName(QStringLiteral("ComboBox10"));
    // The numbers are only suggestions; another value can be typed, so loading and saving go
    // through the text and not the index.
    WriteEvery->setEditable(true);
    WriteEvery->addItems({QStringLiteral("0"), QStringLiteral("500"), QStringLiteral("2000"), QStringLiteral("5000"),
                          QStringLiteral("10000"), QStringLiteral("15000"), QStringLiteral("20000"), QStringLiteral("30000"),
                          QStringLiteral("45000"), QStringLiteral("60000"), QStringLiteral("75000"), QStringLiteral("85000")});
    WriteEvery->setCurrentText(QStringLiteral("0"));
    grid->addWidget(WriteEvery, 1, 1);
    connect(WriteEvery, &QComboBox::currentTextChanged, this, &TAddSiteMapURLNewForm::UpdateButtonState);
    auto *group = new QGroupBox(QStringLiteral("Игнорируемые ссылки"), page);
    group->setObjectName(QStringLiteral("GroupBox3"));
    // The group box acts as the page here, which is why it receives its object name first.
    buildListPage(group, IgnoreEdit, IgnoreList, IgnoreButtons, QStringLiteral("Добавить начало ссылки"),
                  kDefaultIgnores, QStringLiteral("Список начал ссылок игнорирования"),
                  QStringLiteral("Ссылки, начинающиеся с элемента списка, пропускаются; порядок списка задаёт "
                                 "порядок проверки."));
    IgnoreEdit->setObjectName(QStringLiteral("ComboBox11"));
    IgnoreList->setObjectName(QStringLiteral("ListBox2"));
    grid->addWidget(group, 2, 0, 1, 2);
    grid->setRowStretch(2, 1);
}

QString TAddSiteMapURLNewForm::DefaultTemplate(int format) { return qx::SiteMapFormatTemplate(format); }

// Gives the folder as a path on disk, for the existence check and the picker's start; the stored
// setting keeps the text of the box. With m_root "/data/" the default folder becomes
// "/data/projects/sitemap/sitemapstemp/".
QString TAddSiteMapURLNewForm::realFolder() const
{
    QString root = m_root;
    // The placeholder is followed by its own separator, so the root's trailing slash is dropped to
    // avoid a double one.
    if (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    QString f = FolderBox->currentText();
    f.replace(QStringLiteral("$quorvexpath$"), root, Qt::CaseInsensitive);
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return f;
}

// --- states ---------------------------------------------------------------------------------------

void TAddSiteMapURLNewForm::UpdateButtonState()
{
    // Covers the time of construction. The check relies on these three pointers being null until
    // their widgets are made, and together they show that all pages and the OK button exist.
    if (!Button2 || !WriteEvery || !TemplateEdit)
        return;
    DateTimePicker1->setEnabled(CheckBox1->isChecked());
    // Lowering the priority by depth is offered from index 2 on; index 0 is "no priority" and
    // index 1 the first value in the list.
    CheckBox2->setEnabled(ComboBox3->currentIndex() > 1);
    // Reads the state set on the line above, so the order of these two matters: switching the
    // priority off also locks the step.
    ComboBox4->setEnabled(CheckBox2->isEnabled() && CheckBox2->isChecked());
    // Links to subdomains are either scanned as part of the site or counted as outside links, so
    // the first choice locks the second. Locking does not clear the tick.
    ParamBoxes[7]->setEnabled(!ParamBoxes[6]->isChecked());
    // Finds both group boxes, account and file names, through the page; a further group box added
    // to this page would follow the FTP switch as well.
    for (QWidget *w : FtpUse->parentWidget()->findChildren<QGroupBox *>())
        w->setEnabled(FtpUse->isChecked());
    SplitCount->setEnabled(IndexFile->isChecked());
    const bool manual = !AutoTemplate->isChecked();
    TemplateEdit->setEnabled(manual);
    TemplateLabel->setEnabled(manual);
    InsertLink->setEnabled(manual);

    // Only gathers the values; the rule for whether OK is allowed lives in SiteDialogOkEnabled. A
    // new field that should block OK has to be passed here and its change signal connected to this
    // method.
    qx::TSiteDialogState s;
    s.url = Edit1->text();
    s.stepEnabled = ComboBox4->isEnabled();
    s.step = ComboBox4->currentText();
    s.ftp = FtpUse->isChecked();
    s.ftpHost = FtpHost->text();
    s.ftpPort = FtpPort->text();
    s.folder = realFolder();
    s.createFolder = CreateFolder->isChecked();
    // The empty case is tested first because QDir takes an empty path as the current directory,
    // which would count as existing.
    s.folderExists = !s.folder.trimmed().isEmpty() && QDir(s.folder).exists();
    s.indexFile = IndexFile->isChecked();
    s.splitCount = SplitCount->text();
    s.autoTemplate = AutoTemplate->isChecked();
    s.templateText = TemplateEdit->text();
    s.writeEvery = WriteEvery->currentText();
    Button2->setEnabled(qx::SiteDialogOkEnabled(s));
}

// --- settings -------------------------------------------------------------------------------------

void TAddSiteMapURLNewForm::LoadParams()
{
    // Read in both modes, as the folder history belongs to the program and not to a site. The
    // fallback below guarantees at least one entry, which first() needs.
    m_folders = qx::ReadRecentFolders(m_root + QStringLiteral("projects/list/vexlorpaths.inc"));
    if (m_folders.isEmpty())
        m_folders << kDefaultFolder;
    FolderBox->addItems(m_folders);
    FolderBox->setCurrentText(m_folders.first());

    TMemIniFile ini(iniFile());
    const bool useDefault = ini.ReadBool(kAddDef, QStringLiteral("usedefault"), false);
    RememberBox->setChecked(useDefault);
    // Three cases: an existing site stops here and is filled by GetAllParameters, a new one
    // without remembered defaults gets the built-in lists, and a new one with them goes on below.
    if (!useDefault || !m_new) {
        if (m_new) {
            DateTimePicker1->setDate(QDate::currentDate());
            QStringList mimes;
            // The program's own MIME list comes first; with no store or an empty list the built-in
            // types are used.
            if (qx::TSettingsStore *store = qx::TSettingsStore::Instance())
                mimes = store->GetMimeTypesList();
            MimeList->addItems(mimes.isEmpty() ? kDefaultMimes : mimes);
            IgnoreList->addItems(kDefaultIgnores);
        }
        return;
    }
    // The remembered defaults; a value that is no item keeps the control as it is.
    const auto item = [&](QComboBox *box, const char *key) {
        const int n = ini.ReadInteger(kAddDef, QLatin1String(key), box->currentIndex());
        if (n >= 0 && n < box->count())
            box->setCurrentIndex(n);
    };
    // The ini keeps the date as dd.MM.yyyy while a site keeps yyyy-MM-dd; the two must not be
    // mixed. A missing or unreadable date becomes today.
    const QDate date = QDate::fromString(ini.ReadString(kAddDef, QStringLiteral("dateupdate"), QString()),
                                         QStringLiteral("dd.MM.yyyy"));
    DateTimePicker1->setDate(date.isValid() ? date : QDate::currentDate());
    item(ComboBox2, "changefreq");
    item(ComboBox3, "priority");
    CheckBox2->setChecked(ini.ReadBool(kAddDef, QStringLiteral("autodownpriority"), CheckBox2->isChecked()));
    const QString step = ini.ReadString(kAddDef, QStringLiteral("autodownpriorityon"), ComboBox4->currentText());
    if (qx::IsPriorityStep(step))
        ComboBox4->setCurrentText(step.trimmed());
    else
        CheckBox2->setChecked(false); // a step of "0.0" (or worse) lowers nothing
    // The fallback is the box's present state, so keys missing from the ini leave the defaults
    // given in buildGeneral.
    for (int i = 0; i < 10; ++i)
        ParamBoxes[i]->setChecked(ini.ReadBool(kAddDef, QLatin1String(kParamKeys[i]), ParamBoxes[i]->isChecked()));
    item(FormatBox, "typefileline");
    // Text that is not a number converts to 0 and so falls back to 10000, as do zero and negative
    // values.
    const QString split = ini.ReadString(kAddDef, QStringLiteral("separeteto"), QStringLiteral("10000"));
    SplitCount->setText(split.toLongLong() > 0 ? split.trimmed() : QStringLiteral("10000"));
    SkipBroken->setChecked(ini.ReadBool(kAddDef, QStringLiteral("ignorebreaklinks"), true));
    AutoTemplate->setChecked(ini.ReadBool(kAddDef, QStringLiteral("autogenerate"), true));
    GzBox->setChecked(ini.ReadBool(kAddDef, QStringLiteral("archivetogz"), false));
    IndexFile->setChecked(ini.ReadBool(kAddDef, QStringLiteral("createindexfile"), false));
    CreateFolder->setChecked(ini.ReadBool(kAddDef, QStringLiteral("createpathisnoexists"), true));
    HostSubfolder->setChecked(ini.ReadBool(kAddDef, QStringLiteral("createandsubpath"), false));
    item(ThreadsPriority, "threadspriority");
    bool ok = false;
    const QString every = ini.ReadString(kAddDef, QStringLiteral("assigndbdefore"), QStringLiteral("0"));
    (void)every.toInt(&ok);
    WriteEvery->setCurrentText(ok ? every.trimmed() : QStringLiteral("0"));
    EncodeHost->setChecked(ini.ReadBool(kAddDef, QStringLiteral("encodehostifkirillic"), false));
    // The built-in lists are not used on this path: without the file the list stays empty, and an
    // empty MIME list accepts documents of any type.
    if (QFile::exists(listFile("mimesdef.inc")))
        MimeList->addItems(readLines(listFile("mimesdef.inc")));
    if (QFile::exists(listFile("ignhrefsdef.inc")))
        IgnoreList->addItems(readLines(listFile("ignhrefsdef.inc")));
    // The template text is not among the remembered values. It is set by hand from the restored
    // format, since restoring the index does not fire the handler that normally does this.
    TemplateEdit->setText(DefaultTemplate(FormatBox->currentIndex()));
}

// Copies the existing site into the controls, replacing what LoadParams put there. Each value is
// brought into the range its control accepts, so stored data outside it still gives a usable
// dialog. Call it only when m_site is set.
void TAddSiteMapURLNewForm::GetAllParameters()
{
    TSiteMapItemNew *site = m_site;
    setWindowTitle(qx::SmFormat(qx::str::sms_change_caption, {site->URL}));
    Edit1->setText(site->URL);
    // URL and section cannot be changed for an existing site; SetAllParameters writes neither of
    // them.
    Edit1->setEnabled(false);
    ComboBox1->setEnabled(false);
    const TSiteMapItemNewParams &p = site->Params;
    const QDate date = QDate::fromString(p.DateLostUpdate, QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setDate(date.isValid() ? date : QDate::currentDate());
    CheckBox1->setChecked(p.UseDateLostUpdate);
    // The index is clamped to the combo's items, 0 to 7 here, so a stored 12 shows as item 7 and a
    // negative value as 0.
    ComboBox2->setCurrentIndex(std::clamp(p.IntChangeFreq, 0, 7));
    ComboBox3->setCurrentIndex(std::clamp(p.IntPriority, 0, 10));
    // An unusable step switches the lowering off and leaves the step box at its initial "0.1".
    if (qx::IsPriorityStep(p.AutoDownPriorityOnSubPathOn)) {
        CheckBox2->setChecked(p.AutoDownPriorityOnSubPath);
        ComboBox4->setCurrentText(p.AutoDownPriorityOnSubPathOn.trimmed());
    } else {
        CheckBox2->setChecked(false);
    }
    for (int i = 0; i < 10; ++i)
        ParamBoxes[i]->setChecked(p.*kParamFields[i]);
    MimeList->clear();
    MimeList->addItems(site->MimeTypes);
    IgnoreList->clear();
    IgnoreList->addItems(site->IgnoredPrefixes);
    const TSiteMapFTPInfo &f = site->FTPInfo;
    FtpUse->setChecked(f.UseFTP);
    FtpHost->setText(f.Host);
    FtpPort->setText(f.Port);
    FtpUser->setText(f.UserName);
    FtpPassword->setText(f.Password);
    // A login that cannot be read shows empty, saying why; left empty, it is kept as stored.
    const QString loginProblem = f.LoginProblem();
    qx::ShowSecretProblem(FtpLoginNote, FtpPassword, loginProblem);
    // The one note already gives the reason under the password, so the user name field is marked
    // without a note of its own.
    qx::ShowSecretProblem(nullptr, FtpUser, loginProblem);
    FtpFolder->setText(f.RemoteFolder);
    FtpFileName->setText(f.RemoteFileName);
    FtpIndexName->setText(f.IndexFileName);
    FtpTls->setCurrentIndex(std::clamp(f.Tls, 0, 2));
    const TSiteMapGenerateFileObj &g = site->Generator;
    // A site without an output folder shows the default, and saving then stores that default with
    // it.
    FolderBox->setCurrentText(g.OutputFolder.trimmed().isEmpty() ? kDefaultFolder : g.OutputFolder);
    CreateFolder->setChecked(g.CreateFolder);
    HostSubfolder->setChecked(g.SiteSubfolder);
    SkipBroken->setChecked(g.SkipBroken);
    AutoTemplate->setChecked(g.StandardEntries);
    GzBox->setChecked(g.Gzip);
    IndexFile->setChecked(g.Split);
    SplitCount->setText(QString::number(g.EntriesPerPart));
    FormatBox->setCurrentIndex(std::clamp(int(g.Format), 0, 3));
    EncodeHost->setChecked(g.EncodeHost);
    // Both branches come to one rule: a stored template is shown if there is one, otherwise the
    // default for the format. It is shown even with automatic templates on, so switching them off
    // brings the site's own text back.
    if (!g.StandardEntries || !g.Template.isEmpty())
        TemplateEdit->setText(g.Template.isEmpty() ? DefaultTemplate(g.Format) : g.Template);
    else
        TemplateEdit->setText(DefaultTemplate(g.Format));
    ThreadsPriority->setCurrentIndex(std::clamp(p.ThreadsPriority, 0, 6));
    WriteEvery->setCurrentText(QString::number(p.WriteToDataBaseEvery));
}

// Moves the controls into the site and saves it. The check is repeated first; a refusal returns
// false without a message, while a failed save tells its cause before returning false. The fields
// are changed in place before saving, and values whose controls are switched off mostly keep what
// the site had.
bool TAddSiteMapURLNewForm::SetAllParameters(TSiteMapItemNew *site)
{
    UpdateButtonState();
    if (!Button2->isEnabled() || !site)
        return false;
    TSiteMapItemNewParams &p = site->Params;
    p.UseDateLostUpdate = CheckBox1->isChecked();
    // With the date switched off the stored one stays, so it is there when the option is turned on
    // again.
    if (p.UseDateLostUpdate)
        p.DateLostUpdate = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    // One setter serves both values: 0 as the first argument goes with the frequency combo, 1 with
    // the priority combo.
    p.SetFIntChangeFreq(0, ComboBox2->currentIndex());
    p.SetFIntChangeFreq(1, ComboBox3->currentIndex());
    // The tick can survive on a disabled box, so both are asked: a ticked box with priority index
    // 1 is saved as off.
    p.AutoDownPriorityOnSubPath = CheckBox2->isEnabled() && CheckBox2->isChecked();
    if (p.AutoDownPriorityOnSubPath)
        p.AutoDownPriorityOnSubPathOn = ComboBox4->currentText().trimmed();
    for (int i = 0; i < 10; ++i)
        p.*kParamFields[i] = ParamBoxes[i]->isChecked();
    // Rebuilt from the list widget in its order, which the user sets with the move buttons.
    site->MimeTypes.clear();
    for (int i = 0; i < MimeList->count(); ++i)
        site->MimeTypes << MimeList->item(i)->text();
    site->IgnoredPrefixes.clear();
    for (int i = 0; i < IgnoreList->count(); ++i)
        site->IgnoredPrefixes << IgnoreList->item(i)->text();
    TSiteMapFTPInfo &f = site->FTPInfo;
    f.UseFTP = FtpUse->isChecked();
    f.Host = FtpHost->text().trimmed();
    f.Port = FtpPort->text().trimmed();
    f.RemoteFolder = FtpFolder->text().trimmed();
    f.RemoteFileName = FtpFileName->text().trimmed();
    f.IndexFileName = FtpIndexName->text().trimmed();
    // Taken exactly as typed, unlike the trimmed fields above, because spaces can be part of a
    // login or password.
    f.UserName = FtpUser->text();
    f.Password = FtpPassword->text();
    f.Tls = FtpTls->currentIndex();
    if (f.RemoteFileName.isEmpty())
        f.RemoteFileName = QStringLiteral("sitemap");
    // An emptied index name takes the field's own default.
    if (f.IndexFileName.isEmpty())
        f.IndexFileName = QStringLiteral("sitemap-index");
    TSiteMapGenerateFileObj &g = site->Generator;
    // The text is stored with its placeholder, not as realFolder() gives it, so the setting still
    // resolves when the data folder is in another place.
    g.OutputFolder = FolderBox->currentText();
    g.CreateFolder = CreateFolder->isChecked();
    g.SiteSubfolder = HostSubfolder->isChecked();
    g.SkipBroken = SkipBroken->isChecked();
    g.StandardEntries = AutoTemplate->isChecked();
    g.Gzip = GzBox->isChecked();
    g.Split = IndexFile->isChecked();
    // The part size is taken only while splitting is on; with it off the field is locked and the
    // site's previous number stays.
    if (g.Split)
        g.EntriesPerPart = SplitCount->text().trimmed().toLongLong();
    g.Format = FormatBox->currentIndex();
    // With automatic templates the editor's text is not stored, so an earlier template of the site
    // survives.
    if (!g.StandardEntries)
        g.Template = TemplateEdit->text();
    g.EncodeHost = EncodeHost->isChecked();
    p.ThreadsPriority = ThreadsPriority->currentIndex();
    // toInt gives 0 for text that is no integer, and 0 means writing once at the end of the scan.
    p.WriteToDataBaseEvery = WriteEvery->currentText().trimmed().toInt();
    // The site's file and its address in the list first, its settings in the list after; the first
    // failure's cause is the one told.
    QString why, paramsWhy;
    site->Modified = true;
    bool ok = site->SaveData(&why);
    // Runs even when SaveData has failed, so one failing save does not stop the other. This is the
    // site's own SaveParams, not the dialog's method of that name.
    if (!site->SaveParams(&paramsWhy)) {
        ok = false;
        if (why.isEmpty())
            why = paramsWhy;
    }
    if (!ok) {
        // The text is the URL alone, or the URL, a colon and the cause when one is known.
        m_hooks.message(qx::SmFormat(qx::str::smw_save_failed, {site->URL + (why.isEmpty() ? QString() : QStringLiteral(": ") + why)}));
        return false;
    }
    return true;
}

// Writes the remembered defaults after the site itself is saved. Failures are gathered and told in
// a single message and do not keep the dialog open. The FTP data is left out deliberately, as the
// help text on its page tells the user.
void TAddSiteMapURLNewForm::SaveParams()
{
    TMemIniFile ini(iniFile());
    QStringList failures;
    const bool remember = RememberBox->isChecked();
    // Written in both cases, so clearing the box takes effect. The other keys then stay in the
    // ini, but LoadParams does not apply them while this one is false.
    ini.WriteBool(kAddDef, QStringLiteral("usedefault"), remember);
    if (remember) {
        ini.WriteString(kAddDef, QStringLiteral("dateupdate"), DateTimePicker1->date().toString(QStringLiteral("dd.MM.yyyy")));
        ini.WriteInteger(kAddDef, QStringLiteral("changefreq"), ComboBox2->currentIndex());
        ini.WriteInteger(kAddDef, QStringLiteral("priority"), ComboBox3->currentIndex());
        ini.WriteBool(kAddDef, QStringLiteral("autodownpriority"), CheckBox2->isChecked());
        ini.WriteString(kAddDef, QStringLiteral("autodownpriorityon"), ComboBox4->currentText().trimmed());
        for (int i = 0; i < 10; ++i)
            ini.WriteBool(kAddDef, QLatin1String(kParamKeys[i]), ParamBoxes[i]->isChecked());
        ini.WriteInteger(kAddDef, QStringLiteral("typefileline"), FormatBox->currentIndex());
        // A part size that is no positive number is skipped, which leaves the last good value in
        // the ini.
        if (SplitCount->text().trimmed().toLongLong() > 0)
            ini.WriteString(kAddDef, QStringLiteral("separeteto"), SplitCount->text().trimmed());
        ini.WriteBool(kAddDef, QStringLiteral("ignorebreaklinks"), SkipBroken->isChecked());
        ini.WriteBool(kAddDef, QStringLiteral("autogenerate"), AutoTemplate->isChecked());
        ini.WriteBool(kAddDef, QStringLiteral("archivetogz"), GzBox->isChecked());
        ini.WriteBool(kAddDef, QStringLiteral("createindexfile"), IndexFile->isChecked());
        ini.WriteBool(kAddDef, QStringLiteral("createpathisnoexists"), CreateFolder->isChecked());
        ini.WriteBool(kAddDef, QStringLiteral("createandsubpath"), HostSubfolder->isChecked());
        ini.WriteInteger(kAddDef, QStringLiteral("threadspriority"), ThreadsPriority->currentIndex());
        ini.WriteString(kAddDef, QStringLiteral("assigndbdefore"), WriteEvery->currentText().trimmed());
        ini.WriteBool(kAddDef, QStringLiteral("encodehostifkirillic"), EncodeHost->isChecked());
        QStringList mimes, ignores;
        for (int i = 0; i < MimeList->count(); ++i)
            mimes << MimeList->item(i)->text();
        for (int i = 0; i < IgnoreList->count(); ++i)
            ignores << IgnoreList->item(i)->text();
        writeLines(listFile("mimesdef.inc"), mimes, failures);
        writeLines(listFile("ignhrefsdef.inc"), ignores, failures);
    }
    QString error;
    // Changes collect in memory until this call, so a write error can only show up here; it joins
    // any failures from the list files.
    if (!ini.UpdateFile(&error))
        failures << qx::FileNotSavedText(iniFile(), error);
    if (!failures.isEmpty())
        m_hooks.message(failures.join(QLatin1Char('\n')));
}

// Puts the folder just used into the history and writes it out, whether or not the defaults are
// remembered. The text goes in as shown, placeholder included.
void TAddSiteMapURLNewForm::SaveListaths()
{
    m_folders = qx::PushRecentFolder(m_folders, FolderBox->currentText(), kDefaultFolder);
    QStringList failures;
    writeLines(m_root + QStringLiteral("projects/list/vexlorpaths.inc"), m_folders, failures);
    if (!failures.isEmpty())
        m_hooks.message(failures.join(QLatin1Char('\n')));
}

// The order is add, fill and save, then preferences, then close. Each failure up to the site's
// save returns early and leaves the dialog open with the input intact, so the user can correct it
// and press OK again.
void TAddSiteMapURLNewForm::Button2Click()
{
    // Checked afresh at the click, because the output folder may have appeared or vanished since
    // the last change in the dialog.
    UpdateButtonState();
    if (!Button2->isEnabled() || !m_list)
        return;
    if (m_new) {
        // Item 0 has no data, so the general choice is passed on as an empty section name.
        const QString section = ComboBox1->currentIndex() > 0 ? ComboBox1->currentData().toString() : QString();
        // The new site enters the list before its settings are filled in; a missing site in the
        // result means it was refused, and the result's error text is shown.
        const qx::TNewSiteResult r = qx::AddNewSite(*m_list, Edit1->text(), section, m_list->Options.TimeoutMs);
        if (!r.site) {
            m_hooks.message(r.error);
            return;
        }
        // m_new stays true, which is how the failure branch below knows that this site has to be
        // taken out again.
        m_site = r.site;
    }
    // A failed save is told and the dialog stays; a new site is not left half-saved in the list.
    if (!SetAllParameters(m_site)) {
        if (m_new) {
            // The pointer is cleared after the removal so that it cannot be used again; the next
            // OK adds the site anew.
            m_list->DeleteURL(m_site->Index);
            m_site = nullptr;
        }
        return;
    }
    // Reached only with the site saved, so a cancelled or failed attempt changes neither the
    // defaults nor the folder history.
    SaveParams();
    SaveListaths();
    accept();
}

// QDialog sends both accept and reject through here, so the window position is kept after OK and
// after Cancel alike. The key must match the one the constructor loads with.
void TAddSiteMapURLNewForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, QStringLiteral("SiteMapURLNewAddWND"));
    QDialog::done(result);
}
