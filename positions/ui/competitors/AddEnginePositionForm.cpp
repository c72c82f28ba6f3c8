/*
 * Builds the dialog that creates or edits one search engine, the small dialog for one region row,
 * and the helpers that run slow work on a worker thread behind a modal wait window. The widgets
 * hold the working copy: nothing reaches the engine object until OK, when the fields are checked
 * in page order, the host is queried if a picture is still needed, the fields are copied into the
 * engine and it is saved. Regions live as rows of a two-column item model, whose check marks act
 * as radio buttons and name the selected region. Region imports collect name and code pairs on the
 * worker, and the GUI thread merges them into that model once the wait window has closed. The
 * script comes from a replaceable editor function, and a flag remembers whether it was opened
 * here.
 */
#include "AddEnginePositionForm.h"

#include "FindConcurentForm.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiFormat.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/formats/BinObjFile.h"
#include "foundation/locale/ProgramString.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/regions/YandexRegionImporter.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "settings/SettingsStore.h"
#include "shell/ui/ClickLabel.h"
#include "shell/ui/GraphWaitWindowCreateForm.h"
#include "web/http/HttpClass.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <mutex>

namespace qx::str {
QX_PROGRAM_STRING(fce_need_name, u"Укажите имя поисковика в списке!");
QX_PROGRAM_STRING(fce_name_exists, u"Поисковик [%s] уже существует в списке!");
QX_PROGRAM_STRING(fce_need_link, u"Укажите ссылку запроса для поиска!");
QX_PROGRAM_STRING(fce_need_script, u"Установите скрипт для обработки результатов!");
QX_PROGRAM_STRING(fce_bad_timeout, u"Время ожидания соединения должно быть целым числом не меньше 100");
QX_PROGRAM_STRING(fce_script_set, u"Скрипт установлен!");
QX_PROGRAM_STRING(fce_script_unset, u"Скрипт не установлен!");
QX_PROGRAM_STRING(fce_change_script, u"Изменить код скрипта");
QX_PROGRAM_STRING(fce_set_script, u"Установить код скрипта");
QX_PROGRAM_STRING(fce_region_count, u"All %d");
QX_PROGRAM_STRING(fce_ask_import, u"Вы действительно хотите импортировать регионы %s?\r\nСуществующие регионы не будут "
                                  u"заменены, дубликаты будут проигнорированы..\r\nПродолжить?");
QX_PROGRAM_STRING(fce_save_failed, u"Не удалось сохранить поисковик [%s]: %s");
} // namespace qx::str

namespace {

// Holds the replacement script editor in a function-local static, so it is built on first use
// whatever the order of static initialisation. While it is empty, Button3Click opens the script
// redactor.
qx::EngineScriptEditor &scriptEditor()
{
    static qx::EngineScriptEditor editor;
    return editor;
}

// A job of the engine editor on a worker thread; the wait window shows while it runs.
class EditorJob : public TThreadObject {
public:
    EditorJob(TGraphWaitWindowCreateForm *wait, std::function<void()> job, std::function<void()> stop)
        : m_wait(wait), m_job(std::move(job)), m_stop(std::move(stop))
    {
    }
    // The base class is told first, then the job's own stop function, which reaches the object the
    // job is working with (the HTTP client or the importer). That function may be empty.
    void Stop(bool normal) override
    {
        TThreadObject::Stop(normal);
        if (m_stop)
            m_stop();
    }

protected:
    // The wait window learns of the worker's start and end through these overrides; the job itself
    // runs between them.
    void PrepereToAction() override { m_wait->WorkerPrepared(this); }
    void DoActionDataList() override { m_job(); }
    void FinishedAction() override { m_wait->WorkerFinished(QString()); }

private:
    // Not owned. It points at the local window in RunUnderWaitWindow, so the worker must be
    // released before that window goes out of scope.
    TGraphWaitWindowCreateForm *m_wait;
    std::function<void()> m_job, m_stop;
};

QString formatted(const QString &pattern, const QString &value)
{
    return qx::Format(pattern, {qx::FormatArg::fromStr(value)});
}

} // namespace

// Takes effect at the next click on the script button, because the holder is read anew each time.
void qx::SetEngineScriptEditor(EngineScriptEditor editor)
{
    scriptEditor() = std::move(editor);
}

// Blocks the caller in the wait window's own event loop, so the GUI keeps painting while the job
// runs. Jobs may capture the caller's locals by reference because the worker is released before
// this returns, but they must not touch widgets.
void qx::RunUnderWaitWindow(QWidget *owner, std::function<void()> job, std::function<void()> stop)
{
    // Declared before the worker, so that even when an exception unwinds the stack the worker goes
    // first and its pointer to the window stays valid.
    TGraphWaitWindowCreateForm wait(owner);
    auto worker = qx::MakeWorker<EditorJob>(&wait, std::move(job), std::move(stop));
    wait.SetWorker(worker.get());
    wait.exec();
    // Released explicitly while the window and everything the two functions captured still exist.
    worker.reset();
}

// Sources 1 and 2 share one word, as do 4 and 5, since they differ only in language. For example 3
// gives "Aport", while -1 or 7 gives an empty string.
QString qx::RegionSourceWord(int source)
{
    // The index is the import source number, so the order must match the switch in
    // ImportRegionsUnderWaitWindow and the menu in build(). A new source needs an entry in each,
    // and the bounds of 6 raised here and in ImportRegions.
    static const char *const words[] = {"Яндекс", "Google", "Google", "Aport", "Yahoo", "Yahoo", "MSN"};
    return source >= 0 && source <= 6 ? QString::fromUtf8(words[source]) : QString();
}

std::vector<std::pair<QString, QString>> qx::ImportRegionsUnderWaitWindow(QWidget *owner, int source)
{
    std::mutex lock;
    std::vector<std::pair<QString, QString>> found;
    TYandexRegionImporter importer;
    // Called by the importer while the job runs, so it only stores the pair under the lock and
    // leaves the tree alone; widgets belong to the GUI thread.
    importer.OnGetRegion = [&](const QString &name, const QString &code) {
        std::lock_guard guard(lock);
        found.emplace_back(name, code);
        return true;
    };
    // Scoped: the busy cursor ends when this function returns, by whatever path.
    qx::BusyCursor busy;
    RunUnderWaitWindow(
        owner,
        [&importer, source] {
            switch (source) {
            case 0: importer.ActionGetRegions(); break;
            case 1: importer.GetGoogleRegions(); break;
            case 2: importer.GetGoogleRegionsEn(); break;
            case 3: importer.GetAportRegions(); break;
            case 4: importer.GetYahooRegions(); break;
            case 5: importer.GetYahooRegionsEn(); break;
            // Takes source 6 and also every number outside 0-5, so the range has to be checked by
            // the caller, as ImportRegions does.
            default: importer.GetMSNRegions(); break;
            }
        },
        [&importer] { importer.Stop(); });
    // Returned after a stop as well, with whatever pairs were reported up to then.
    return found;
}

TAddEnginePositionForm::TAddEnginePositionForm(TEngineListItem *row, TFindConcurentForm *window)
    : QDialog(window), m_row(row), m_window(window)
{
    // Must come first: the language loading and the field filling below work on the widgets it
    // creates.
    build();
    LoadFormLanguage(this);
    // Null for a new engine, and also for a row that carries no engine; both get the blank form
    // with the default time-out.
    const TEngineElementItem *e = row ? row->Engine.get() : nullptr;
    if (e) {
        m_edits[0]->setText(e->fName);
        // An existing engine keeps its name: fillEngine does not copy this field, and ModifyEngine
        // saves and reports under the engine's own name.
        m_edits[0]->setEnabled(false);
        m_edits[1]->setText(e->fHost);
        m_edits[2]->setText(e->fSourceData.fQueryLink);
        m_edits[3]->setText(e->fSourceData.fStatus);
        // Row of the selected region, or -1. It is only noted in the loop, because scrolling it to
        // the top needs the rows after it to be in place.
        int first = -1;
        for (int i = 0; i < e->fRegions.GetCount(); ++i) {
            const TRegionEngineItem *r = e->fRegions.GetItem(i);
            AddRegionRow(r->FText, r->fValue, r == e->fSelectedRegion);
            if (r == e->fSelectedRegion && first < 0)
                first = i;
        }
        if (first >= 0) {
            focusRegionRow(first);
            m_regions->scrollTo(m_regionModel->index(first, 0), QAbstractItemView::PositionAtTop);
        }
        m_script = e->fSourceData.fScript;
        // An engine that is already stored counts as having a script even if its text is empty, so
        // checkCommon does not ask for one.
        m_scriptSet = true;
        m_edits[4]->setText(QString::number(e->fSourceData.fTimeOut));
        // The search is exact and case-sensitive. A stored method that is neither GET nor POST
        // gives -1 and leaves the box on its first entry, GET.
        const int method = m_method->findText(e->fSourceData.fQuery);
        if (method >= 0)
            m_method->setCurrentIndex(method);
    } else {
        const qx::TSettingsStore *store = qx::TSettingsStore::Instance();
        const QString timeOut = store ? store->Value(qx::SettingId::ConnectData_TimeOut) : QString();
        // Without a settings store, or with an empty setting, the field starts at 5000
        // milliseconds, well above the minimum of 100 that checkCommon accepts.
        m_edits[4]->setText(timeOut.isEmpty() ? QStringLiteral("5000") : timeOut);
    }
    // Appending rows does not change the selection, so the signal that normally refreshes the
    // links, the count and the script label has not done so for the final state.
    UpdateRegionPage();
}

TAddEnginePositionForm::~TAddEnginePositionForm() = default;

// Translates the numbers in the widgets' object names into array slots: 1 to 4 map to 0 to 3, and
// 9 maps to 4, the time-out on the connection page. Other numbers give null, so callers must pass
// one of these five.
QLineEdit *TAddEnginePositionForm::Edit(int n) const
{
    switch (n) {
    case 1: case 2: case 3: case 4: return m_edits[n - 1];
    case 9: return m_edits[4];
    default: return nullptr;
    }
}

// Creates every widget once, page by page. checkCommon and checkHost switch pages by number (0
// common, 1 regions, 2 script, 3 connection), so the order of the addTab calls is part of the
// contract.
void TAddEnginePositionForm::build()
{
    setObjectName(QStringLiteral("TAddEnginePositionForm"));
    setWindowTitle(QStringLiteral("Добавление\\Изменение поисковика"));
    resize(560, 440);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Every page's tab shows whole: the dialog is as wide as its tabs need.
    m_pages->setUsesScrollButtons(false);
    layout->addWidget(m_pages, 1);
    auto link = [this](QWidget *parent, const char *name, const char16_t *caption, const char16_t *hint = nullptr) {
        auto *l = new qx::ClickLabel(QString::fromUtf16(caption), parent);
        l->setObjectName(QLatin1String(name));
        l->SetHoverColors(true);
        if (hint)
            l->setToolTip(QString::fromUtf16(hint));
        l->installEventFilter(this);
        return l;
    };

    // Общие параметры
    auto *page1 = new QWidget(m_pages);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto *form1 = new QFormLayout(page1);
    const char *editNames[] = {"Edit1", "Edit2", "Edit3", "Edit4"};
    const char *labelNames[] = {"Label1", "Label2", "Label3", "Label4"};
    const char16_t *labels[] = {u"Название поисковика (отображается в списке, пример: Яндекс)",
                                u"Хост поисковика (пример: www.yandex.ru)", u"Ссылка выполнения запроса",
                                u"Статус выполнения определения сканирования (если пусто - использует имя)"};
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(page1);
        m_edits[i]->setObjectName(QLatin1String(editNames[i]));
        auto *label = new QLabel(QString::fromUtf16(labels[i]), page1);
        label->setObjectName(QLatin1String(labelNames[i]));
        form1->addRow(label);
        form1->addRow(m_edits[i]);
        // The placeholder links go right under the query link field, the one Label20Click inserts
        // into.
        if (i == 2) {
            auto *row = new QHBoxLayout;
            struct Placeholder {
                const char *name;
                const char16_t *text, *hint;
            } placeholders[] = {
                {"Label20", u"[query_text]", u"Передает значение текста поискового запроса.\r\nТекст обрабатывается функцией EncodeURL.|"},
                {"Label21", u"[region]", u"Передает значение код\\параметр региона для поиска.|"},
                {"Label22", u"[max_results_get]", u"Передает значение максимального числа получаемых результатов с выдачи поисковика.|"},
            };
            for (const Placeholder &p : placeholders) {
                qx::ClickLabel *l = link(page1, p.name, p.text, p.hint);
                // The link's visible text is what gets inserted, read at the moment of the click,
                // so a caption has to stay identical to the placeholder it stands for.
                connect(l, &qx::ClickLabel::clicked, this, [this, l] { Label20Click(l->text()); });
                row->addWidget(l);
            }
            row->addStretch(1);
            form1->addRow(row);
        }
    }
    auto *status = new QLabel(QStringLiteral("Статус"), page1);
    status->setObjectName(QStringLiteral("GroupBox1"));
    form1->addRow(status);
    m_memo = new QPlainTextEdit(page1);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    form1->addRow(m_memo);
    m_pages->addTab(page1, QStringLiteral("Общие параметры"));

    // Регионы поисковика
    auto *page2 = new QWidget(m_pages);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto *v2 = new QVBoxLayout(page2);
    m_regionModel = new QStandardItemModel(0, 2, this);
    m_regionModel->setHorizontalHeaderLabels({QStringLiteral("Название"), QStringLiteral("Код\\Параметр")});
    m_regions = new QTreeView(page2);
    m_regions->setObjectName(QStringLiteral("RL"));
    // Setting the model also creates the selection model, so this must precede the
    // selectionChanged connection below; giving the view another model later would leave that
    // connection on the old selection model.
    m_regions->setModel(m_regionModel);
    m_regions->setRootIsDecorated(false);
    m_regions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_regions->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_regions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_regions->header()->resizeSection(0, 280);
    v2->addWidget(m_regions, 1);
    auto *links = new QHBoxLayout;
    qx::ClickLabel *add = link(page2, "Label14", u"Добавить регион");
    qx::ClickLabel *del = link(page2, "Label15", u"Удалить выделенные");
    qx::ClickLabel *edit = link(page2, "Label17", u"Изменить");
    qx::ClickLabel *import = link(page2, "Label16", u"Импортировать из:");
    m_deleteLink = del;
    m_editLink = edit;
    m_importLink = import;
    m_countLabel = new QLabel(page2);
    m_countLabel->setObjectName(QStringLiteral("Label18"));
    for (QWidget *w : {static_cast<QWidget *>(add), static_cast<QWidget *>(del), static_cast<QWidget *>(edit),
                       static_cast<QWidget *>(import)})
        links->addWidget(w);
    links->addStretch(1);
    links->addWidget(m_countLabel);
    v2->addLayout(links);
    m_pages->addTab(page2, QStringLiteral("Регионы поисковика"));
    connect(add, &qx::ClickLabel::clicked, this, [this] { Label14Click(); });
    connect(del, &qx::ClickLabel::clicked, this, [this] { Label15Click(); });
    connect(edit, &qx::ClickLabel::clicked, this, [this] { Label17Click(); });
    connect(m_regions, &QTreeView::doubleClicked, this, [this] { Label17Click(); });
    connect(m_regions->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateRegionPage(); });
    // Keeps at most one region checked and colours the checked row. With row 0 checked, checking
    // row 2 unchecks row 0, clears its colour and paints both cells of row 2. Unchecking the
    // checked row is allowed and leaves no region selected.
    connect(m_regionModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        // The changes made below raise itemChanged again; without the flag the handler would call
        // itself for each of them. Column 1 holds only the code and has no check mark.
        if (m_checking || item->column() != 0)
            return;
        // Radio buttons: checking one row unchecks the others.
        m_checking = true;
        const bool on = item->checkState() == Qt::Checked;
        for (int r = 0; r < m_regionModel->rowCount(); ++r) {
            QStandardItem *other = m_regionModel->item(r, 0);
            if (on && r != item->row())
                other->setCheckState(Qt::Unchecked);
            // Computed after the unchecking above, so a row that has just lost its mark loses its
            // colour in the same pass.
            const QBrush brush = other->checkState() == Qt::Checked ? QBrush(QColor(153, 204, 204)) : QBrush();
            other->setBackground(brush);
            m_regionModel->item(r, 1)->setBackground(brush);
        }
        m_checking = false;
    });
    m_importMenu = new QMenu(this);
    m_importMenu->setObjectName(QStringLiteral("PopupMenu1"));
    struct Source {
        const char *name;
        const char16_t *caption;
    } sources[] = {{"N1", u"&Яндекс"},          {"Google1", u"&Google (Рус)"}, {"GoogleEng1", u"Google (Engl)"},
                   {"Aport1", u"&Aport"},       {"Yahoo1", u"Yahoo (Рус)"},    {"YahooEngl1", u"Yahoo (Engl)"},
                   {"MSN1", u"MSN (Bing)"}};
    // The position in the table is the source number handed to ImportRegions, so reordering the
    // entries would import from a different service than the caption says.
    for (int i = 0; i < 7; ++i) {
        QAction *a = m_importMenu->addAction(QString::fromUtf16(sources[i].caption));
        a->setObjectName(QLatin1String(sources[i].name));
        connect(a, &QAction::triggered, this, [this, i] { ImportRegions(i); });
    }
    // Opens the menu at the link's lower left corner, converted to screen coordinates as popup()
    // expects.
    connect(import, &qx::ClickLabel::clicked, this,
            [this] { m_importMenu->popup(m_importLink->mapToGlobal(QPoint(0, m_importLink->height()))); });

    // Скрипт выполнения
    auto *page3 = new QWidget(m_pages);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    auto *v3 = new QVBoxLayout(page3);
    m_scriptLabel = new QLabel(page3);
    m_scriptLabel->setObjectName(QStringLiteral("Label19"));
    m_scriptButton = new QPushButton(page3);
    m_scriptButton->setObjectName(QStringLiteral("Button3"));
    v3->addWidget(m_scriptLabel);
    v3->addWidget(m_scriptButton);
    v3->addStretch(1);
    m_pages->addTab(page3, QStringLiteral("Скрипт выполнения"));
    connect(m_scriptButton, &QPushButton::clicked, this, [this] { Button3Click(); });

    // Соединение
    auto *page4 = new QWidget(m_pages);
    page4->setObjectName(QStringLiteral("TabSheet4"));
    auto *form4 = new QFormLayout(page4);
    // The fifth slot of the array sits on this page, not with the first four, and is named Edit9;
    // Edit(9) returns it.
    m_edits[4] = new QLineEdit(page4);
    m_edits[4]->setObjectName(QStringLiteral("Edit9"));
    auto *timeLabel = new QLabel(QStringLiteral("Время ожидания соединения (в миллисекундах: 1000 мс = 1 с)"), page4);
    timeLabel->setObjectName(QStringLiteral("Label9"));
    m_method = new QComboBox(page4);
    m_method->setObjectName(QStringLiteral("ComboBox3"));
    m_method->addItems({QStringLiteral("GET"), QStringLiteral("POST")});
    auto *methodLabel = new QLabel(QStringLiteral("Метод передачи"), page4);
    methodLabel->setObjectName(QStringLiteral("Label10"));
    form4->addRow(timeLabel);
    form4->addRow(m_edits[4]);
    form4->addRow(methodLabel);
    form4->addRow(m_method);
    m_pages->addTab(page4, QStringLiteral("Соединение"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button2"));
    // Enter in a line edit triggers this button and so starts the whole check and save.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(qx::DialogButtons(this, ok, cancel));
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Button1Click(); });
}

bool TAddEnginePositionForm::eventFilter(QObject *watched, QEvent *event)
{
    return QDialog::eventFilter(watched, event);
}

// Puts a placeholder into the query link. Into an empty field it goes as the whole text; otherwise
// it goes in at the cursor and replaces any selected text. With "q=" and the cursor at its end,
// clicking [region] gives "q=[region]".
void TAddEnginePositionForm::Label20Click(const QString &placeholder)
{
    // An ampersand in a caption marks a keyboard shortcut and is not part of the placeholder.
    const QString text = QString(placeholder).remove(u'&');
    QLineEdit *link = m_edits[2];
    if (link->text().isEmpty())
        link->setText(text);
    else
        link->insert(text);
    link->setFocus();
}

// Appends without looking for duplicates; OnGetRegionYandex does that check for imports. Neither
// text is trimmed here.
void TAddEnginePositionForm::AddRegionRow(const QString &name, const QString &code, bool checked)
{
    auto *n = new QStandardItem(name);
    n->setCheckable(true);
    n->setData(1, Qt::UserRole); // picture 1
    auto *c = new QStandardItem(code);
    // Keeps the radio-button handler quiet while the row is joining the model.
    m_checking = true;
    m_regionModel->appendRow({n, c});
    m_checking = false;
    // Has to follow the append: an item outside a model reports no change, so checking it earlier
    // would leave another row checked and this one uncoloured.
    if (checked)
        n->setCheckState(Qt::Checked); // unchecks the others
}

// Returns one entry per tree row, nameless rows included, so an index in the result is also the
// row number. fillEngine and TRegionEditForm depend on that.
std::vector<qx::TIElementReg> TAddEnginePositionForm::Regions() const
{
    std::vector<qx::TIElementReg> out;
    for (int r = 0; r < m_regionModel->rowCount(); ++r)
        out.push_back({m_regionModel->item(r, 0)->text(), m_regionModel->item(r, 1)->text(), 1});
    return out;
}

// The first checked row is the answer; the handler in build() keeps it the only one.
int TAddEnginePositionForm::CheckedRegion() const
{
    for (int r = 0; r < m_regionModel->rowCount(); ++r)
        if (m_regionModel->item(r, 0)->checkState() == Qt::Checked)
            return r;
    return -1;
}

int TAddEnginePositionForm::GetRegionCount() const
{
    return m_regionModel->rowCount();
}

void TAddEnginePositionForm::focusRegionRow(int row)
{
    const QModelIndex index = m_regionModel->index(row, 0);
    // Makes the row both current and the only selected one, which is the state Label17Click needs.
    // If the selection changes, UpdateRegionPage runs through the signal.
    m_regions->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_regions->scrollTo(index);
}

// Brings the links, the count and the script texts in line with the present state. It reads
// everything afresh, so calling it too often does no harm; call it after changing rows or the
// script. Deleting needs at least one selected row, editing exactly one, and three rows show as
// "All 3".
void TAddEnginePositionForm::UpdateRegionPage()
{
    const int selected = int(m_regions->selectionModel()->selectedRows().size());
    m_deleteLink->setEnabled(selected > 0);
    m_editLink->setEnabled(selected == 1);
    m_countLabel->setText(qx::Format(qx::str::fce_region_count, {qx::FormatArg::fromInt(GetRegionCount())}));
    m_scriptLabel->setText(m_scriptSet ? qx::str::fce_script_set.Text() : qx::str::fce_script_unset.Text());
    m_scriptLabel->setStyleSheet(m_scriptSet ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
    m_scriptButton->setText(m_scriptSet ? qx::str::fce_change_script.Text() : qx::str::fce_set_script.Text());
}

void TAddEnginePositionForm::Label14Click()
{
    // Row -1 means a new region. The dialog appends the row itself on OK, so its result is not
    // looked at here.
    TRegionEditForm form(-1, this);
    qx::CompetitorModal(form);
    UpdateRegionPage();
}

void TAddEnginePositionForm::Label15Click()
{
    // Row numbers are copied out first, because removing a row changes the selection that is being
    // read.
    QList<int> rows;
    for (const QModelIndex &i : m_regions->selectionModel()->selectedRows())
        rows << i.row();
    // Removes from the bottom up so that the remaining numbers stay valid. With rows 1 and 3
    // selected, removing 1 first would move row 3 to 2 and the next removal would hit the wrong
    // row.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows)
        m_regionModel->removeRow(r);
    UpdateRegionPage();
}

void TAddEnginePositionForm::Label17Click()
{
    // A double click on the tree arrives here too, whatever the state of the link, so the
    // single-row condition is checked again.
    if (m_regions->selectionModel()->selectedRows().size() != 1 || !m_regions->currentIndex().isValid())
        return;
    TRegionEditForm form(m_regions->currentIndex().row(), this);
    qx::CompetitorModal(form);
    UpdateRegionPage();
}

// Merges one imported region, whichever source it came from. A name that already exists, ignoring
// case, keeps its row and its old code and is only focused; a new one is appended unchecked.
bool TAddEnginePositionForm::OnGetRegionYandex(const QString &name, const QString &code)
{
    for (int r = 0; r < m_regionModel->rowCount(); ++r)
        if (m_regionModel->item(r, 0)->text().compare(name, Qt::CaseInsensitive) == 0) {
            focusRegionRow(r);
            return true;
        }
    AddRegionRow(name, code);
    focusRegionRow(m_regionModel->rowCount() - 1);
    return true;
}

void TAddEnginePositionForm::ImportRegions(int source)
{
    // Also keeps the number within the range that the import switch relies on.
    if (source < 0 || source > 6)
        return;
    if (qx::CompetitorMessage(this, formatted(qx::str::fce_ask_import, qx::RegionSourceWord(source)),
                              TDefaultMessageBox::mYesNo) != TDefaultMessageBox::mrYes)
        return;
    // The importer reads on a worker thread; the rows it finds join the tree here afterwards.
    const std::vector<std::pair<QString, QString>> found = qx::ImportRegionsUnderWaitWindow(this, source);
    // Each pair is compared with the rows added before it, so repeats within one import are
    // dropped as well. The row of the last pair ends up focused.
    for (const auto &[name, code] : found)
        OnGetRegionYandex(name, code);
    UpdateRegionPage();
}

void TAddEnginePositionForm::Button3Click()
{
    QString result;
    // Before a script is set the editor gets an empty source; the redactor is also given the path
    // of the template file.
    const bool handed = scriptEditor() ? scriptEditor()(this, m_scriptSet ? m_script : QString(), result)
                                       : qx::EditScriptInRedactor(this, m_scriptSet ? m_script : QString(),
                                                                  qx::DataPath(QString::fromLatin1(qx::kTemplateEngineScript)), result);
    // If the editor hands nothing back, the earlier script and its set state stay as they were.
    if (handed) {
        m_script = result;
        m_scriptSet = true;
    }
    // The user has seen the script: OK records his agreement to the script it saves.
    m_scriptReviewed = true;
    UpdateRegionPage();
}

// Returns the first refusal as a message, or an empty string when all fields pass, and brings the
// page and field concerned to the front. It runs before the host is contacted, so a missing field
// costs no network wait.
QString TAddEnginePositionForm::checkCommon(bool creating)
{
    const QString name = m_edits[0]->text().trimmed();
    if (name.isEmpty()) {
        m_pages->setCurrentIndex(0);
        m_edits[0]->setFocus();
        return qx::str::fce_need_name;
    }
    // Only for a new engine: an edited one already has a section under its own name and would be
    // refused as its own duplicate.
    if (creating) {
        const QString file = qx::EnginesFilePath();
        bool exists = false;
        // No file yet means no name is taken.
        if (QFileInfo::exists(file)) {
            try {
                exists = TbinObjFile(file, fmOpenRead).SectionExists(name);
            } catch (const std::exception &e) {
                // A file that cannot be read refuses the engine with the reader's message, since
                // it is then unknown whether the name is free.
                return QString::fromStdString(e.what());
            }
        }
        if (exists) {
            m_pages->setCurrentIndex(0);
            m_edits[0]->setFocus();
            return formatted(qx::str::fce_name_exists, name);
        }
    }
    if (m_edits[2]->text().trimmed().isEmpty()) {
        m_pages->setCurrentIndex(0);
        m_edits[2]->setFocus();
        return qx::str::fce_need_link;
    }
    m_edits[3]->setText(m_edits[3]->text().trimmed());
    if (!m_scriptSet) {
        m_pages->setCurrentIndex(2);
        return qx::str::fce_need_script;
    }
    int32_t timeOut = 0;
    // The text must be a whole number of at least 100: "99" and "abc" are refused, "100" passes.
    if (!qx::TryStrToInt(m_edits[4]->text(), timeOut) || timeOut < 100) {
        m_pages->setCurrentIndex(3);
        m_edits[4]->setFocus();
        return qx::str::fce_bad_timeout;
    }
    return {};
}

// Queries the host and finds a picture for the row. Returns -1 without an answer, 0 when the host
// answered but there is no usable icon, otherwise the index AddImage gave. An icon file already
// stored for the host is preferred to the one just fetched.
int TAddEnginePositionForm::checkHost(const QString &host)
{
    m_memo->clear();
    THttpClass http;
    // Set before the query, because the icon is taken from the same client inside the job.
    http.SetfGetFavIcon(true);
    http.SetTimeout(m_edits[4]->text().toInt());
    bool ok = false;
    QByteArray favicon;
    qx::RunUnderWaitWindow(
        this,
        [&] {
            ok = http.HttpQuery(QStringLiteral("http://") + host, QStringLiteral("GET"), true);
            if (ok)
                favicon = http.GetFavoritIconData();
        },
        [&http] { http.Stop(); });
    if (!ok) {
        // The client's error goes to the status box on the first page, and that page is shown so
        // that the user sees it.
        m_memo->setPlainText(http.Error);
        m_pages->setCurrentIndex(0);
        return -1;
    }
    qx::EngineTreeModel *model = m_window->Model();
    const QString iconFile = qx::EngineIconPath(host);
    QByteArray bytes;
    // The size is compared before the file is read, so an oversized file is never loaded. A file
    // that is too big, unreadable or not an image falls through to the fetched icon.
    if (QFileInfo(iconFile).isFile() && QFileInfo(iconFile).size() <= qx::kMaxIconBytes && qx::ReadWholeFile(iconFile, bytes)) {
        const QImage icon = qx::DecodeIcon(bytes);
        if (!icon.isNull())
            return model->AddImage(icon);
    }
    // A favicon that is no picture is not kept.
    const QImage icon = qx::DecodeIcon(favicon);
    // The bytes are decoded before they are saved, so only a real picture becomes the host's icon
    // file. Returning 0 lets the save go on without a picture.
    if (icon.isNull() || !qx::SaveFileAtomic(iconFile, favicon))
        return 0;
    return model->AddImage(icon);
}

// Acts only if the script was opened in this dialog; changing other fields records nothing. It
// runs after the engine is saved, so a failure here is reported but neither undoes the save nor
// keeps the dialog open.
void TAddEnginePositionForm::trustScript(const QString &name)
{
    if (!m_scriptReviewed)
        return;
    QString error;
    if (!qx::TrustEngineScript(name, m_script, &error))
        qx::CompetitorMessage(this, formatted(qx::str::fce_save_failed, name) + error, TDefaultMessageBox::mOK);
}

namespace {

// Copies the form into the engine, for new and edited engines alike. The name is left out, so the
// caller sets it for a new engine. Call it only after checkCommon has passed, as the time-out is
// converted here without a check.
void fillEngine(TEngineElementItem &e, const TAddEnginePositionForm &form, const QString &script)
{
    e.fHost = form.Edit(2)->text().trimmed();
    e.fSourceData.fQueryLink = form.Edit(3)->text().trimmed();
    e.fSourceData.fStatus = form.Edit(4)->text().trimmed();
    // Cleared before the list is emptied, as it points at one of the list's regions and would
    // otherwise be left pointing at a removed one.
    e.fSelectedRegion = nullptr;
    e.fRegions.Clear();
    const std::vector<qx::TIElementReg> rows = form.Regions();
    const int checked = form.CheckedRegion();
    // The index counts skipped rows too, so it stays comparable with the checked row. With rows
    // "A", blank, "B" and row 2 checked, two regions are stored and "B" is selected; had the blank
    // row been checked, none would be.
    for (int i = 0; i < int(rows.size()); ++i) {
        if (rows[size_t(i)].Name.trimmed().isEmpty())
            continue;
        auto *r = new TRegionEngineItem;
        r->FText = rows[size_t(i)].Name.trimmed();
        r->fValue = rows[size_t(i)].Code.trimmed();
        e.fRegions.Add(r);
        if (i == checked)
            e.fSelectedRegion = r;
    }
    e.fSourceData.fScript = script;
    e.fSourceData.fTimeOut = form.Edit(9)->text().trimmed().toInt();
    e.fSourceData.fQuery = form.ComboBox3()->currentText().isEmpty() ? QStringLiteral("GET") : form.ComboBox3()->currentText();
    e.fSourceData.fUseProxy = false;
    // The proxy is blanked either way: on the HTTP object when the engine has one, otherwise in
    // the source data.
    if (e.fSourceData.HasHttp())
        e.fSourceData.Http()->SetProxyData(QString(), QString(), QString(), QString());
    else
        e.fSourceData.SetProxy({});
}

} // namespace

QString TAddEnginePositionForm::CreateNewEngine()
{
    if (QString refused = checkCommon(true); !refused.isEmpty())
        return refused;
    // Without an owner window there is no tree to add to. The empty result counts as success, so
    // the dialog closes with nothing created.
    if (!m_window)
        return {};
    const QString name = m_edits[0]->text().trimmed();
    // Done before the engine object is built, so an unreachable host leaves neither a file entry
    // nor a row behind.
    const int image = checkHost(m_edits[1]->text().trimmed());
    if (image < 0)
        return {QStringLiteral("\x01")}; // the host's error is in Memo1; the dialog stays
    auto engine = std::make_unique<TEngineElementItem>();
    engine->fName = name;
    fillEngine(*engine, *this, m_script);
    engine->fFileName = qx::EnginesFilePath();
    QString error;
    // Saved before it joins the tree: on failure the unique_ptr frees the engine and the list is
    // unchanged.
    if (!engine->SaveEngine(QString(), &error))
        return formatted(qx::str::fce_save_failed, name) + error;
    trustScript(name);
    qx::EngineTreeModel *model = m_window->Model();
    // Ownership passes to the model here, so the local pointer must not be used afterwards; the
    // row is looked up again by its number.
    const int row = model->AddEngine(std::move(engine), -1, true);
    if (TEngineListItem *item = model->EngineRow(row)) {
        item->ImageIndex = image;
        // The picture index was written straight into the row, so the model has to be told that it
        // changed.
        model->EngineChanged(row);
    }
    return {};
}

QString TAddEnginePositionForm::ModifyEngine()
{
    if (QString refused = checkCommon(false); !refused.isEmpty())
        return refused;
    TEngineElementItem *engine = m_row->Engine.get();
    int image = m_row->ImageIndex;
    // Picture 0 means none was found so far, so the host is tried again. A row that already has a
    // picture is saved without any network access.
    if (image == 0) {
        image = checkHost(m_edits[1]->text().trimmed());
        if (image < 0)
            return {QStringLiteral("\x01")};
    }
    fillEngine(*engine, *this, m_script);
    m_row->ImageIndex = image;
    m_row->IsMyItem = false;
    QString error;
    if (!engine->SaveEngine(QString(), &error))
        return formatted(qx::str::fce_save_failed, engine->fName) + error;
    trustScript(engine->fName);
    return {};
}

// Three outcomes: an empty message closes the dialog, the "\x01" marker keeps it open in silence
// because the status box already shows the error, and any other text is shown in a message box
// with the dialog left open.
void TAddEnginePositionForm::Button2Click()
{
    const QString message = m_row ? ModifyEngine() : CreateNewEngine();
    if (message.isEmpty()) {
        accept();
        return;
    }
    if (message != u"\x01")
        qx::CompetitorMessage(this, message, TDefaultMessageBox::mOK);
}

// --- the region dialog -------------------------------------------------------------------------------

TRegionEditForm::TRegionEditForm(int row, TAddEnginePositionForm *editor) : QDialog(editor), m_row(row), m_editor(editor)
{
    setObjectName(QStringLiteral("TRegionEditForm"));
    setWindowTitle(QStringLiteral("Свойства региона"));
    auto *form = new QFormLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Edit1"));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Edit2"));
    auto *nameLabel = new QLabel(QStringLiteral("Название"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    auto *codeLabel = new QLabel(QStringLiteral("Код\\Параметр"), this);
    codeLabel->setObjectName(QStringLiteral("Label2"));
    form->addRow(nameLabel, m_name);
    form->addRow(codeLabel, m_code);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Button2"));
    m_ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button1"));
    buttons->addWidget(qx::DialogButtons(this, m_ok, cancel));
    form->addRow(buttons);
    LoadFormLanguage(this);
    // With row -1, a row outside the list or no editor, the fields stay blank and the dialog
    // describes a new region.
    if (editor && row >= 0 && row < editor->GetRegionCount()) {
        const qx::TIElementReg r = editor->Regions()[size_t(row)];
        m_name->setText(r.Name);
        m_code->setText(r.Code);
    }
    // Connected after the fields are filled, so the button's first state comes from the single
    // UpdateFormU call at the end.
    connect(m_name, &QLineEdit::textChanged, this, [this] { UpdateFormU(); });
    connect(m_code, &QLineEdit::textChanged, this, [this] { UpdateFormU(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateFormU();
}

// Only the name is required, and spaces alone do not count as one; the code may stay empty.
void TRegionEditForm::UpdateFormU()
{
    m_ok->setEnabled(!m_name->text().trimmed().isEmpty());
}

// Writes straight into the editor's tree: an existing row is changed in place and keeps its check
// mark, anything else is appended. A name already present is accepted.
void TRegionEditForm::Button2Click()
{
    // Callers can reach this method without the button, so the name rule is enforced here too. A
    // dialog without an editor has nowhere to write.
    if (!m_ok->isEnabled() || !m_editor)
        return;
    // The cast is unchecked and holds because build() gives the tree a QStandardItemModel; putting
    // a proxy model in between would break it.
    auto *model = static_cast<QStandardItemModel *>(m_editor->RL()->model());
    if (m_row >= 0 && m_row < model->rowCount()) {
        model->item(m_row, 0)->setText(m_name->text().trimmed());
        model->item(m_row, 1)->setText(m_code->text().trimmed());
    } else {
        m_editor->AddRegionRow(m_name->text().trimmed(), m_code->text().trimmed());
        // The new row was appended last. It is selected and scrolled to the top so that the user
        // sees it once the dialog closes.
        const QModelIndex index = model->index(model->rowCount() - 1, 0);
        m_editor->RL()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_editor->RL()->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
    accept();
}

// Registers a factory for each dialog, both built without a row, window or editor, so their
// constructors have to cope with null there.
void qx::RegisterEngineEditorInCatalog()
{
    RegisterCatalogWindow({QStringLiteral("TAddEnginePositionForm"),
                           [](QWidget *parent) -> QWidget * {
                               auto *f = new TAddEnginePositionForm(nullptr, nullptr);
                               // The flags are passed again because setParent() with the parent
                               // alone resets them, which would turn the dialog into an embedded
                               // child widget.
                               f->setParent(parent, f->windowFlags());
                               return f;
                           },
                           QStringLiteral("Button2")});
    RegisterCatalogWindow({QStringLiteral("TRegionEditForm"),
                           [](QWidget *parent) -> QWidget * {
                               // Blank fields mean that the OK button of this instance starts out
                               // disabled.
                               auto *f = new TRegionEditForm(-1, nullptr);
                               f->setParent(parent, f->windowFlags());
                               return f;
                           },
                           QStringLiteral("Button2")});
}
