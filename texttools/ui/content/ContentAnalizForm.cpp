/*
 * Runs the window that analyses the content of one web page, and supplies the message, question
 * and file dialogs it is used with. A click on the start button checks the address and creates a
 * TContentScaner; StartBeginMake then locks the input and hands over the URL, SetStatus and
 * ShowResults fill the window, and HideStatusBar unlocks it and has the worker freed. These steps
 * touch widgets, so they belong on the GUI thread, and they do nothing once m_closing is set. The
 * URL history is loaded when the window is built and saved when it is destroyed.
 */
#include "ContentAnalizForm.h"

#include "StopWordsForm.h"
#include "foundation/core/DataFolder.h"
#include "foundation/helpers/UrlHistoryFile.h"
#include "foundation/idn/DomainConverter.h"
#include "foundation/threads/BusyCursor.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/components/LongPlainText.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "texttools/content/ContentStrings.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace qx {

// One set of hooks for the whole process, built on first use and returned by reference so that a
// caller can fill it in. A hook that is set replaces the matching dialog below; an empty one
// leaves the real dialog in place.
ContentWindowHooks &TextWindowHooks()
{
    static ContentWindowHooks hooks;
    return hooks;
}

void TextWindowMessage(QWidget *parent, const QString &text)
{
    if (TextWindowHooks().message) {
        TextWindowHooks().message(parent, text);
        return;
    }
    TDefaultMessageBox box(parent);
    box.SetText(text);
    (void)box.Execute();
}

// The list is captured by value because the lambda may run after the caller's list is gone. The
// texts are shown in list order, one box after another, and an empty list schedules nothing.
void TextWindowMessagesAfterStep(QWidget *parent, const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    AfterWorkerStep(parent, [parent, texts] {
        for (const QString &text : texts)
            TextWindowMessage(parent, text);
    });
}

// True for the Yes answer alone; any other result of the box counts as a refusal.
bool TextWindowConfirm(QWidget *parent, const QString &caption, const QString &text)
{
    if (TextWindowHooks().confirm)
        return TextWindowHooks().confirm(parent, caption, text);
    TDefaultMessageBox box(parent);
    box.SetCaption(caption);
    box.SetText(text);
    box.setbutton(TDefaultMessageBox::mYesNo);
    box.setsound(TDefaultMessageBox::mWarning);
    return box.Execute() == TDefaultMessageBox::mrYes;
}

// Qt's dialog gives a null string when the user cancels, so callers must check for an empty result
// before opening anything.
QString TextWindowOpenFile(QWidget *parent, const QString &title, const QString &filter)
{
    if (TextWindowHooks().openFileName)
        return TextWindowHooks().openFileName(parent, title, filter);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

// Stores factories, not windows: no form is built until one of these lambdas is called. The stop
// words form gets its owner from the caller, while the analysis form is made without one.
void RegisterContentAnalizWindow()
{
    RegisterServiceFactory(kServiceContentAnaliz, [] { return new TContentAnalizForm; });
    RegisterCommandFactory(QStringLiteral("N39"), [](QWidget *owner) -> QDialog * { return new TStopWordsForm(owner); });
}

} // namespace qx

namespace {

// The constructor loads from this path and the destructor saves to it, so both must keep using
// this one function.
QString HistoryFile()
{
    return qx::DataPath(QStringLiteral("projects/list/full_sites_complex_check.inc"));
}

// The object name is read as Latin-1 and the text as UTF-8, because the captions are Russian
// literals. An empty text is fine for labels that ShowResults fills later.
QLabel *caption(const char *name, const char *text, QWidget *parent)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The fixed height keeps a long text from stretching its section; it scrolls inside the field
// instead. The two page body fields pass 120 in place of the default 44.
QPlainTextEdit *memo(const char *name, QWidget *parent, int height = 44)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFixedHeight(height);
    return edit;
}

// The format is set explicitly, so the text is taken as markup each time and not guessed from its
// content as QLabel does by default.
QLabel *html(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The order matters: the widgets must exist before LoadFormLanguage can work on them, and the
// history must be loaded before refreshUrlBox copies it into the list.
TContentAnalizForm::TContentAnalizForm(QWidget *parent) : TServiceWindow(parent)
{
    setObjectName(QStringLiteral("TContentAnalizForm"));
    setWindowTitle(QString::fromUtf8("Анализ контента сайта"));
    buildWidgets();
    LoadFormLanguage(this);
    // Taken after LoadFormLanguage, so it holds the label's text as it stands by then.
    // layoutResults writes m_statusText back into the label, and the first resize would blank the
    // label if this were still empty.
    m_statusText = StatusLabel->text();
    setResultsVisible(false);
    m_history = qx::LoadUrlHistory(HistoryFile());
    refreshUrlBox();
    URLBox->setEditText(QStringLiteral("http://"));
}

TContentAnalizForm::~TContentAnalizForm()
{
    // The worker ends first (serving its GUI-thread steps, which no longer touch the window).
    m_closing = true;
    // Must come after m_closing is set, since steps served during this call return early on that
    // flag. Saving the history follows, when no worker is left that could lead to a change in it.
    m_worker.reset();
    (void)qx::SaveUrlHistory(HistoryFile(), m_history);
}

void TContentAnalizForm::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    // The URL group is the window's width less 21.
    layout->setContentsMargins(8, 4, 13, 4);

    auto *group = new QGroupBox(QString::fromUtf8("URL сайта для анализа"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *top = new QHBoxLayout(group);
    URLBox = new QComboBox(group);
    URLBox->setObjectName(QStringLiteral("ComboBox1"));
    URLBox->setEditable(true);
    // Without this, Enter would add the typed text to the list by itself. The list is meant to
    // mirror m_history, which refreshUrlBox copies into it.
    URLBox->setInsertPolicy(QComboBox::NoInsert);
    URLBox->setMaxVisibleItems(15);
    URLBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButton1 = new QPushButton(QString::fromUtf8("Анализ"), group);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QString::fromUtf8("Стоп"), group);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setEnabled(false);
    top->addWidget(URLBox, 1);
    top->addWidget(SpeedButton1);
    top->addWidget(SpeedButton2);
    layout->addWidget(group);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Enter acts as the start button, but not during a run: StartBeginMake disables the button and
    // HideStatusBar enables it again.
    connect(URLBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (SpeedButton1->isEnabled())
            SpeedButton1Click();
    });

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    layout->addWidget(ScrollBox1, 1);

    // The status panel floats at the top right of the result area.
    StatusPanel = new QFrame(ScrollBox1);
    // The panel is a child of the scroll area but sits in no layout, so layoutResults has to size
    // and place it by hand.
    StatusPanel->setObjectName(QStringLiteral("Panel1"));
    StatusPanel->setFrameShape(QFrame::StyledPanel);
    StatusPanel->setAutoFillBackground(true);
    auto *status = new QVBoxLayout(StatusPanel);
    StatusLabel = new QLabel(QString::fromUtf8("Получение контента страницы..."), StatusPanel);
    StatusLabel->setObjectName(QStringLiteral("Label1"));
    // A label has no signal for the mouse entering or leaving, so eventFilter watches for it and
    // switches the colour.
    StatusLabel->installEventFilter(this);
    ProgressBar1 = new QProgressBar(StatusPanel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    status->addWidget(StatusLabel);
    status->addWidget(ProgressBar1);
    StatusPanel->resize(kStatusPanelWidth, kStatusPanelHeight);
    StatusPanel->hide();
    setStatusColour(false);

    // Created without a parent; setWidget at the end of this method passes ownership to the scroll
    // area.
    ResultArea = new QWidget;
    ResultArea->setObjectName(QStringLiteral("ResultArea"));
    auto *area = new QVBoxLayout(ResultArea);
    // Each section is the area's width less its left and 24.
    area->setContentsMargins(8, 8, 24, 8);
    URLEdit = new QLineEdit(ResultArea);
    URLEdit->setObjectName(QStringLiteral("Edit1"));
    URLEdit->setReadOnly(true);
    SizeLabel = caption("Label2", "", ResultArea);
    IPLabel = caption("Label3", "", ResultArea);
    SpeedLabel = caption("Label4", "", ResultArea);
    auto *bevel = new QFrame(ResultArea);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    TimeLabel = html("Label5", ResultArea);
    // The casts give the braced list a single element type, which the loop needs. Each widget also
    // goes into m_resultObjects, so that setResultsVisible shows and hides it with the sections.
    for (QWidget *w : {static_cast<QWidget *>(URLEdit), static_cast<QWidget *>(SizeLabel),
                       static_cast<QWidget *>(IPLabel), static_cast<QWidget *>(SpeedLabel),
                       static_cast<QWidget *>(bevel), static_cast<QWidget *>(TimeLabel)}) {
        area->addWidget(w);
        m_resultObjects << w;
    }

    // Puts a model and its view into the same slot of m_models and Lists. The form owns the model,
    // the group box owns the view.
    auto makeList = [this](int index, const char *name, qx::ContentListModel::Kind kind, QWidget *parent) {
        m_models[index] = new qx::ContentListModel(kind, this);
        QTreeView *view = new QTreeView(parent);
        view->setObjectName(QLatin1String(name));
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setModel(m_models[index]);
        view->header()->setStretchLastSection(false);
        // Needs column 0 to exist, so it must stay after setModel. With the last column's
        // stretching off, spare width goes to the first column.
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        view->setMinimumHeight(kind == qx::ContentListModel::Kind::Body ? 260 : 130);
        Lists[index] = view;
        return view;
    };
    // Adds a group box with two equally wide columns, so that source and cleaned texts stand side
    // by side; summaries and lists span both. The box and its grid are returned together for the
    // caller to fill.
    auto section = [this, area](int index, const char *name, const char *title) {
        auto *box = new QGroupBox(QString::fromUtf8(title), ResultArea);
        box->setObjectName(QLatin1String(name));
        Sections[index] = box;
        area->addWidget(box);
        m_resultObjects << box;
        auto *grid = new QGridLayout(box);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        return std::pair{box, grid};
    };

    {
        // The index given here, the one given to makeList and the one used in ShowResults must
        // agree: 0 title, 1 keywords, 2 headings, 3 page body.
        auto [box, grid] = section(0, "GroupBox2", "Заголовок страницы (title)");
        grid->addWidget(caption("TitleSourceLabel", "Исходный заголовок:", box), 0, 0);
        grid->addWidget(caption("TitleCleanLabel", "Обработанный заголовок (без стоп-слов):", box), 0, 1);
        grid->addWidget(TitleMemo = memo("Memo1", box), 1, 0);
        grid->addWidget(TitleCleanMemo = memo("Memo2", box), 1, 1);
        grid->addWidget(TitleSummary = html("TitleSummary", box), 2, 0, 1, 2);
        grid->addWidget(caption("TitleListLabel", "Плотность каждого из слов в отдельности :", box), 3, 0, 1, 2);
        grid->addWidget(makeList(0, "VirtualStringTree1", qx::ContentListModel::Kind::Words, box), 4, 0, 1, 2);
    }
    {
        auto [box, grid] = section(1, "GroupBox3", "Ключевые слова (keywords)");
        grid->addWidget(caption("KeywordsSourceLabel", "Исходные ключевые слова:", box), 0, 0);
        grid->addWidget(caption("KeywordsCleanLabel", "Ключевые слова без стоп-слов:", box), 0, 1);
        grid->addWidget(KeywordsMemo = memo("Memo3", box), 1, 0);
        grid->addWidget(KeywordsCleanMemo = memo("Memo4", box), 1, 1);
        grid->addWidget(KeywordsSummary = html("KeywordsSummary", box), 2, 0, 1, 2);
        grid->addWidget(caption("KeywordsListLabel", "Ключевые слова:", box), 3, 0, 1, 2);
        grid->addWidget(makeList(1, "VirtualStringTree2", qx::ContentListModel::Kind::Words, box), 4, 0, 1, 2);
        grid->addWidget(KeywordsRelevance = html("KeywordsRelevance", box), 5, 0, 1, 2);
    }
    {
        auto [box, grid] = section(2, "GroupBox4", "Тэги h1-h3");
        grid->addWidget(caption("H1SourceLabel", "Тэг h1:", box), 0, 0);
        grid->addWidget(caption("H1CleanLabel", "Тэг h1 без стоп-слов", box), 0, 1);
        grid->addWidget(H1Memo = memo("Memo5", box), 1, 0);
        grid->addWidget(H1CleanMemo = memo("Memo6", box), 1, 1);
        grid->addWidget(H1Summary = html("H1Summary", box), 2, 0, 1, 2);
        grid->addWidget(caption("H1ListLabel", "Плотность слов тэга h1:", box), 3, 0, 1, 2);
        grid->addWidget(makeList(2, "VirtualStringTree3", qx::ContentListModel::Kind::Words, box), 4, 0, 1, 2);
        // The h2 and h3 texts are shown as they come, without a cleaned copy or a word list; the
        // list above covers h1 alone.
        grid->addWidget(caption("H2SourceLabel", "Тэг h2:", box), 5, 0);
        grid->addWidget(caption("H3SourceLabel", "Тэг h3:", box), 5, 1);
        grid->addWidget(H2Memo = memo("Memo7", box), 6, 0);
        grid->addWidget(H3Memo = memo("Memo8", box), 6, 1);
    }
    {
        auto [box, grid] = section(3, "GroupBox5", "Контент страницы");
        grid->addWidget(BodyCountLabel = html("BodyCountLabel", box), 0, 0);
        grid->addWidget(CleanCountLabel = html("CleanCountLabel", box), 0, 1);
        grid->addWidget(BodyMemo = memo("Memo9", box, 120), 1, 0);
        grid->addWidget(BodyCleanMemo = memo("Memo10", box, 120), 1, 1);
        grid->addWidget(StopWordsLabel = html("StopWordsLabel", box), 2, 0, 1, 2);
        grid->addWidget(caption("BodyListLabel", "Список слов контента без стоп-слов:", box), 3, 0, 1, 2);
        grid->addWidget(makeList(3, "VirtualStringTree4", qx::ContentListModel::Kind::Body, box), 4, 0, 1, 2);
    }
    area->addStretch(1);
    ScrollBox1->setWidget(ResultArea);
    // Keeps the floating panel above the results that were just put into the scroll area.
    StatusPanel->raise();
}

void TContentAnalizForm::setResultsVisible(bool visible)
{
    for (QWidget *w : m_resultObjects)
        w->setVisible(visible);
}

// Clearing an editable box wipes its text, and adding items to an empty one selects the first, so
// the typed text is saved first and put back last. Signals are blocked so that the refill does not
// look like a choice by the user.
void TContentAnalizForm::refreshUrlBox()
{
    const QString text = URLBox->currentText();
    const QSignalBlocker block(URLBox);
    URLBox->clear();
    URLBox->addItems(m_history);
    URLBox->setEditText(text);
}

// Starts from the full m_statusText on each call, so a line shortened in a narrow window comes
// back whole when the window is widened.
void TContentAnalizForm::layoutResults()
{
    // The panel is as wide as its line (360 at the least) up to the result area's width; a longer line
    // (a long URL) is shortened in its middle and shown whole in the tool tip.
    const int most = std::max(kStatusPanelWidth, ScrollBox1->width() - 24 - 8);
    StatusLabel->setText(m_statusText);
    StatusLabel->setToolTip(QString());
    // The part of the panel's width that is not text. With an area 600 wide, most is 568; if the
    // panel wants 700 and the label 660, extra is 40 and the text is cut to 528.
    const int extra = StatusPanel->sizeHint().width() - StatusLabel->sizeHint().width();
    if (StatusPanel->sizeHint().width() > most) {
        StatusLabel->setText(StatusLabel->fontMetrics().elidedText(m_statusText, Qt::ElideMiddle, most - extra));
        StatusLabel->setToolTip(m_statusText);
    }
    // The lower bound inside most keeps the clamp's range valid in a small window. The panel must
    // be resized before it is moved, as its left edge depends on its width: 420 wide in an area of
    // 1000 gives 556, while 360 in 300 would give -84 and is held at 0.
    StatusPanel->resize(std::clamp(StatusPanel->sizeHint().width(), kStatusPanelWidth, most),
                        std::max(kStatusPanelHeight, StatusPanel->sizeHint().height()));
    // Its left is the area's width less its own and 24.
    StatusPanel->move(qMax(0, ScrollBox1->width() - StatusPanel->width() - 24), 8);
}

void TContentAnalizForm::resizeEvent(QResizeEvent *event)
{
    TServiceWindow::resizeEvent(event);
    layoutResults();
}

void TContentAnalizForm::setStatusColour(bool hover)
{
    QPalette palette = StatusLabel->palette();
    palette.setColor(QPalette::WindowText, hover ? QColor(Qt::red) : QColor(Qt::blue));
    StatusLabel->setPalette(palette);
}

// The event is passed on to the base class in every case, so the label still handles it as usual.
bool TContentAnalizForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StatusLabel && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        setStatusColour(event->type() == QEvent::Enter);
    return TServiceWindow::eventFilter(watched, event);
}

// False before the job has started and also after it has ended, even though m_worker may still
// hold the finished worker for a while.
bool TContentAnalizForm::Running() const
{
    return m_worker && !m_worker->Ended() && m_worker->JobStarted();
}

void TContentAnalizForm::SpeedButton1Click()
{
    if (!qx::ContentUrlUsable(URLBox->currentText())) {
        qx::TextWindowMessage(this, qx::str::ca_nourl);
        URLBox->setFocus();
        return;
    }
    qx::BusyCursor busy;
    // The previous run has ended (its last step ran): it goes before the next one comes.
    m_worker.reset();
    // The settings are taken anew for each run, so a run keeps the ones it was started with.
    m_worker = qx::MakeWorker<TContentScaner>(this, qx::ContentScanSettings::FromStore());
    m_worker->ProcessAction();
}

// Gives the worker its URL, trimmed and decoded, and an empty string when the window is closing.
// The input stays locked from here until HideStatusBar.
QString TContentAnalizForm::StartBeginMake(TContentScaner *worker)
{
    if (m_closing)
        return {};
    SpeedButton1->setEnabled(false);
    SpeedButton2->setEnabled(true);
    const QString url = DomainConverter().DecodeURL(URLBox->currentText().trimmed());
    URLBox->setEnabled(false);
    // Drops the handler of the previous run; otherwise connections would pile up and one click
    // would call them all.
    SpeedButton2->disconnect(this);
    // The captured pointer is compared with the current worker before it is used, so a click
    // cannot reach a worker that has been replaced.
    connect(SpeedButton2, &QPushButton::clicked, this, [this, worker] {
        if (m_worker.get() == worker)
            worker->ActionStop(SpeedButton2);
    });
    qx::RememberUrl(m_history, url);
    refreshUrlBox();
    // refreshUrlBox has just restored the text as it was typed, so the decoded URL has to be set
    // after it.
    URLBox->setEditText(url);
    return url;
}

// An empty text skips the whole update, progress included, and leaves the last status on screen.
void TContentAnalizForm::SetStatus(const QString &text, int position, int maximum)
{
    if (m_closing || text.isEmpty())
        return;
    m_statusText = text;
    // The maximum goes first because QProgressBar ignores a value outside its range: moving from 4
    // steps to 10, a value of 7 set first would be lost.
    ProgressBar1->setMaximum(maximum);
    ProgressBar1->setValue(position);
    layoutResults();
    StatusPanel->show();
    StatusPanel->raise();
}

void TContentAnalizForm::ShowResults(const qx::ContentResults &r)
{
    if (m_closing)
        return;
    URLEdit->setText(r.url);
    SizeLabel->setText(r.sizeLabel);
    IPLabel->setText(r.ipLabel);
    SpeedLabel->setText(r.speedLabel);
    TimeLabel->setText(r.timeLabel);
    qx::SetLongPlainText(TitleMemo, r.titleSource);
    qx::SetLongPlainText(TitleCleanMemo, r.titleClean);
    TitleSummary->setText(r.titleSummary);
    qx::SetLongPlainText(KeywordsMemo, r.keywordsSource);
    qx::SetLongPlainText(KeywordsCleanMemo, r.keywordsClean);
    KeywordsSummary->setText(r.keywordsSummary);
    KeywordsRelevance->setText(r.keywordsRelevance);
    qx::SetLongPlainText(H1Memo, r.h1Source);
    qx::SetLongPlainText(H1CleanMemo, r.h1Clean);
    H1Summary->setText(r.h1Summary);
    qx::SetLongPlainText(H2Memo, r.h2Source);
    qx::SetLongPlainText(H3Memo, r.h3Source);
    BodyCountLabel->setText(r.bodyCountLabel);
    CleanCountLabel->setText(r.cleanCountLabel);
    qx::SetLongPlainText(BodyMemo, r.bodyText);
    qx::SetLongPlainText(BodyCleanMemo, r.cleanBody);
    StopWordsLabel->setText(r.stopWordsLabel);
    m_models[0]->SetRows(r.title);
    m_models[1]->SetRows(r.keywords);
    m_models[2]->SetRows(r.h1);
    m_models[3]->SetRows(r.body);
    // Comes last, so the sections appear already filled and never with the previous page's data.
    setResultsVisible(true);
}

// Hides the sections without clearing them; the old texts and rows stay until the next ShowResults
// overwrites them.
void TContentAnalizForm::HideResults()
{
    if (!m_closing)
        setResultsVisible(false);
}

// Ends a run: the input is unlocked and the Stop handler removed, whether or not there was an
// error. An empty error shows no message.
void TContentAnalizForm::HideStatusBar(const QString &error)
{
    if (m_closing)
        return;
    StatusPanel->hide();
    SpeedButton1->setEnabled(true);
    SpeedButton2->setEnabled(false);
    SpeedButton2->disconnect(this);
    URLBox->setEnabled(true);
    // The finished worker is freed once its thread is over, and only then is the error shown.
    TContentScaner *finished = m_worker.get();
    // Resetting here would destroy the worker while its own step is still running, so it is put
    // off. The comparison spares a newer worker if the user has already started another run; the
    // pointer is compared, not followed.
    qx::AfterWorkerStep(this, [this, finished] {
        if (m_worker.get() == finished)
            m_worker.reset();
    });
    // Shown through the delayed call, because a box opened directly would hold up the worker's
    // step until the user closed it.
    if (!error.isEmpty())
        qx::TextWindowMessagesAfterStep(this, {error});
}
