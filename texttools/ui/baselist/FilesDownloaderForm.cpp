/*
 * Shows the files a download checker holds and runs one of two jobs over them: a download done by
 * the checker, or a build done by a worker from the system's dictionaries. Both jobs report
 * through the same two callbacks, started and finished, and FMayClose keeps the window locked
 * until finished gets a result text; an empty text means success and closes the dialog. During a
 * job a 500 ms timer polls the checker's file records and repaints the table from them. The
 * registration function at the end offers this window to the dictionary check as a default hook
 * and makes that check the shell's gate.
 */
#include "FilesDownloaderForm.h"

#include "BaseListHooks.h"

#include "foundation/locale/CommonStrings.h"
#include "foundation/threads/ThreadObject.h"
#include "foundation/ui/components/BalloonHint.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/ui/ServiceWindow.h"
#include "shell/updates/UpdateIndex.h"
#include "texttools/synonymizer/DictDownload.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "texttools/synonymizer/OpenDictsStrings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

// The checker's files as the window's list.
class DownloadFilesModel : public QAbstractTableModel {
public:
    // The checker is not owned and may be null; the table is then empty.
    DownloadFilesModel(TFileToLoaderDictsDWChecker *checker, QObject *parent)
        : QAbstractTableModel(parent), m_checker(checker)
    {
        // Kept as data rather than constants so that setHeaderData can replace a caption.
        m_headers = {QString::fromUtf8("Файл"), QString::fromUtf8("Размер"), QString::fromUtf8("Статус"),
                     QString::fromUtf8("Описание файла")};
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The null test here also protects file(), which dereferences the checker without looking:
        // with no rows the view has no cell to ask about.
        return parent.isValid() || !m_checker ? 0 : int(m_checker->Files().size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return m_headers[section];
        return {};
    }
    bool setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role) override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 4)
            return false;
        m_headers[section] = value.toString();
        emit headerDataChanged(o, section, section);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A required file gets no check box here and no check state in data(), so the user can't
        // deselect it.
        if (index.column() == 0 && !file(index.row()).Required)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const TFileToLoaderDicts &f = file(index.row());
        const bool loading = f.Loading.load();
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case 0: return f.FileName;
            case 1: return qx::BytesToText(f.ExpectedSize);
            case 2: return qx::dicts::GetProgressString(f);
            default: return f.Description;
            }
        case Qt::ToolTipRole:
            // The status column is narrow; its whole text (a failure's reason) shows on hover.
            if (index.column() == 2)
                return qx::dicts::GetProgressString(f);
            return {};
        case Qt::CheckStateRole:
            if (index.column() == 0 && !f.Required)
                return f.Selected.load() ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::ForegroundRole:
            if (index.column() == 1)
                return QColor(Qt::gray);
            // An error wins over loading: a file with an error text is red even while its Loading
            // flag is set. With neither, the empty variant leaves the view's own colour.
            if (index.column() == 2)
                return !f.Error().isEmpty() ? QColor(Qt::red) : loading ? QColor(Qt::blue) : QVariant();
            return {};
        case Qt::FontRole:
            if (loading) {
                QFont bold;
                bold.setBold(true);
                return bold;
            }
            return {};
        case Qt::DecorationRole:
            if (index.column() == 0)
                return QApplication::style()->standardIcon(loading ? QStyle::SP_ArrowDown : QStyle::SP_FileIcon);
            return {};
        default:
            return {};
        }
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || index.column() != 0)
            return false;
        TFileToLoaderDicts &f = file(index.row());
        // The selection of a file is frozen while it loads; returning false tells the view the
        // edit was refused.
        if (f.Required || f.Loading.load())
            return false;
        // The tick goes straight into the checker's record, so nothing has to be copied back
        // before a download starts.
        f.Selected = value.toInt() == Qt::Checked;
        emit dataChanged(index, index);
        return true;
    }
    // Announces every cell as changed instead of resetting the model, which would drop the user's
    // selection at each timer tick. The row test is needed because an empty table would give
    // index(-1, 3), an invalid corner.
    void refresh()
    {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 3));
    }

private:
    // There is no bounds check: the row must come from a valid index of this model. The reference
    // is writable even from const methods because the records belong to the checker.
    TFileToLoaderDicts &file(int row) const { return *m_checker->Files()[size_t(row)]; }
    TFileToLoaderDictsDWChecker *m_checker;
    QStringList m_headers;
};

// The checker must outlive the window, since the destructor still calls it. A null checker is
// accepted: the download button then answers with a message and the build button does nothing.
TFilesDownloaderForm::TFilesDownloaderForm(TFileToLoaderDictsDWChecker *checker, QWidget *parent)
    : QDialog(parent), m_checker(checker)
{
    setObjectName(QStringLiteral("TFilesDownloaderForm"));
    setWindowTitle(QString::fromUtf8("Загрузка файлов"));
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    resize(720, 320);
    auto *layout = new QVBoxLayout(this);
    List = new QTreeView(this);
    List->setObjectName(QStringLiteral("VirtualStringTree1"));
    List->setRootIsDecorated(false);
    m_model = new DownloadFilesModel(checker, this);
    List->setModel(m_model);
    List->header()->resizeSection(0, 190);
    List->header()->resizeSection(2, 150);
    layout->addWidget(List, 1);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QString::fromUtf8("Скорость: ? КБ/с"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setText(QString::fromUtf8("Информация"));
    Label2->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; } QLabel:hover { color: red; }"));
    Label2->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    Label2->installEventFilter(this);
    Button1 = new QPushButton(QString::fromUtf8("&Прервать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QString::fromUtf8("&Начать загрузку"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button3 = new QPushButton(QString::fromUtf8("Со&брать из словарей системы"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setVisible(false);
    row->addWidget(Label1);
    row->addSpacing(12);
    row->addWidget(Label2);
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button3);
    row->addWidget(Button2);
    layout->addWidget(ProgressBar1);
    layout->addLayout(row);
    if (checker)
        BuildSources = checker->BuildSources;
    Balloon = new qx::BalloonHint(this);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // One button stops either job, and m_build decides which. A finished build leaves m_build set,
    // which is why Button2Click clears it before a download; otherwise the stop would go to the
    // old build.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_build)
            m_build->Stop(false);
        else if (m_checker)
            m_checker->StopDownload();
    });
    Timer1.setInterval(500);
    connect(&Timer1, &QTimer::timeout, this, [this] { repaintList(); });
    LoadFormLanguage(this);
}

TFilesDownloaderForm::~TFilesDownloaderForm()
{
    // The timer stops first, so no repaint reads the build or the checker while they are being
    // wound up.
    Timer1.stop();
    m_build.reset(); // a run never outlives its window
    // The callbacks given to the checker capture this window, so its run has to be over before the
    // members are destroyed.
    if (m_checker)
        m_checker->WaitForRun();
}

void TFilesDownloaderForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The user chose the build at the question before: it starts as the window shows.
    if (!m_shownOnce && m_checker && m_checker->Choice() == qx::dicts::DictSource::Build)
        QTimer::singleShot(0, this, [this] {
            // The event loop runs between the show and this call: the window may be hidden again
            // or a run started by hand, and then no build is started.
            if (isVisible() && FMayClose)
                Button3Click();
        });
    // Set on the first show whatever the choice was, so hiding and showing the window again never
    // starts a build by itself.
    m_shownOnce = true;
}

bool TFilesDownloaderForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        ShowInformation();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFilesDownloaderForm::ShowInformation()
{
    // The balloon points 10 pixels inside the list's right edge: for a list 700 wide the local
    // point is (690, 0), turned into screen coordinates.
    const QPoint corner = List->mapToGlobal(QPoint(List->width() - 10, 0));
    Balloon->ShowHint(qx::str::dictsinformationtitle, qx::str::dictsinformationtext, corner);
}

void TFilesDownloaderForm::Button2Click()
{
    if (!m_checker) {
        qx::BaseListMessage(this, qx::str::dictsnoscaner);
        return;
    }
    FSuccess = false;
    // Nothing is downloaded: the window says what it does.
    setWindowTitle(qx::str::opendictsbuildcaption);
    // The window is locked before the start is asked for, so a second click can't slip in before
    // started() arrives. If the checker refuses to start, the lock is taken back below.
    setRunning(true);
    m_build.reset();
    if (!m_checker->DoStartDownLoaded([this] { started(); }, [this](const QString &r) { finished(r); }))
        setRunning(false);
}

void TFilesDownloaderForm::Button3Click()
{
    // FMayClose also serves as the sign that no run is active; the delayed call from showEvent and
    // a click both pass through here.
    if (!m_checker || !FMayClose)
        return;
    // Tested before any state changes, so a missing package leaves the window idle and ready for
    // another try.
    if (const QStringList missing = qx::opendicts::MissingPackages(BuildSources); !missing.isEmpty()) {
        qx::BaseListMessage(this, QString(qx::str::opendictsmissingpackages)
                                      .replace(QStringLiteral("%s"), missing.join(QStringLiteral(", "))));
        return;
    }
    FSuccess = false;
    setRunning(true);
    // The old worker is destroyed before the new one is made; a plain assignment would build the
    // second while the first still existed.
    m_build.reset();
    m_build = qx::MakeWorker<qx::OpenDictsWorker>(m_checker, BuildSources, [this] { started(); },
                                                  [this](const QString &r) { finished(r); });
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(true);
    m_build->ProcessAction();
}

// The one place that switches between idle and running. With true, FMayClose becomes false, the
// stop button is enabled and both start buttons are disabled; reject, closeEvent, Button3Click and
// Building all rely on that flag.
void TFilesDownloaderForm::setRunning(bool running)
{
    FMayClose = !running;
    Button1->setEnabled(running);
    Button2->setEnabled(!running);
    Button3->setEnabled(!running);
}

// Locking again here is harmless after the click handlers did it. The timer starts here and not at
// the click, so a refused download leaves no timer ticking.
void TFilesDownloaderForm::started()
{
    setRunning(true);
    FSuccess = false;
    Timer1.start();
}

void TFilesDownloaderForm::finished(const QString &result)
{
    setRunning(false);
    FSuccess = result.isEmpty();
    Timer1.stop();
    // With the timer stopped, a change made since its last tick, up to 500 ms ago, would otherwise
    // never be drawn.
    repaintList();
    if (result.isEmpty()) {
        accept();
        return;
    }
    // The count alone ("6 не загружены!") says nothing of why: each failed file's reason follows.
    // One line a reason, with the files that failed for it.
    QString text = result;
    // QHash has no order of its own, so this list keeps the reasons in the order they were first
    // met. If A and B failed with "timeout" and C with "no space", the text gets two lines: "A, B:
    // timeout" and "C: no space".
    QStringList reasons;
    QHash<QString, QStringList> filesOf;
    // Becomes true once some file's reason is not found in the result text. If the result already
    // quotes every reason, the box shows the result alone instead of repeating them.
    bool untold = false;
    if (m_checker)
        for (const auto &f : m_checker->Files()) {
            const QString error = f->Error();
            if (error.isEmpty())
                continue;
            if (!filesOf.contains(error))
                reasons.append(error);
            filesOf[error].append(f->FileName);
            untold = untold || !result.contains(error);
        }
    if (untold) {
        text += QStringLiteral("\r\n\r\n") + qx::str::dictsfailedfiles.Text();
        for (const QString &reason : reasons)
            text += QStringLiteral("\r\n") + filesOf[reason].join(QStringLiteral(", ")) + QStringLiteral(": ") + reason;
    }
    // Shown once the run's finishing step has returned: it never waits for the box.
    qx::AfterWorkerStep(this, [this, text] { qx::BaseListMessage(this, text); });
}

void TFilesDownloaderForm::repaintList()
{
    m_model->refresh();
    // m_build stays set after a build ends, so FMayClose is needed as well to tell that it is
    // still running.
    if (m_build && !FMayClose) {
        const qx::opendicts::BuildProgress &state = m_build->BuildState();
        const int percent = state.percent.load();
        ProgressBar1->setValue(percent);
        // While the analyser is listed the percent stands still: the count of forms read moves.
        const qint64 analyses = state.analyses.load();
        // Qt puts the percent in place of %p. At stage "Reading" with percent 0 and 1200 analyses
        // the bar reads "Reading 1200  0%"; from percent 1 on the count is left out.
        ProgressBar1->setFormat(state.Stage() + (percent == 0 && analyses > 0 ? QStringLiteral(" %1").arg(analyses) : QString()) +
                                QStringLiteral("  %p%"));
    } else if (m_checker) {
        Label1->setText(qx::UpdateSpeedText(m_checker->Speed()));
    }
}

// Escape arrives here without a close event, so this guard is needed beside the one in closeEvent.
void TFilesDownloaderForm::reject()
{
    if (!FMayClose) {
        QApplication::beep();
        return;
    }
    QDialog::reject();
}

void TFilesDownloaderForm::closeEvent(QCloseEvent *event)
{
    if (!FMayClose) {
        QApplication::beep();
        // Ignoring the event is what keeps the window open; returning alone would let the close go
        // through.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFilesDownloaderForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        QApplication::beep();
        // Masking out the one flag keeps the others, such as maximised. The state change this
        // causes comes back here without the minimised flag, so it does not loop.
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    QDialog::changeEvent(event);
}

namespace qx {

// Fills just the hooks that are still empty, so hooks set earlier win and a second call leaves
// them as they are.
void RegisterDictDownloadGate()
{
    dicts::DictDownloadHooks &hooks = dicts::DefaultDictDownloadHooks();
    if (!hooks.ask)
        hooks.ask = [](const QString &text) { return BaseListQuestion(QApplication::activeWindow(), text); };
    if (!hooks.choose)
        hooks.choose = [](const QString &text) {
            // Closing the box in some other way than yes or no falls to the default and chooses no
            // source.
            switch (BaseListChoice(QApplication::activeWindow(), text)) {
            case TDefaultMessageBox::mrYes: return dicts::DictSource::Build;
            case TDefaultMessageBox::mrNo: return dicts::DictSource::Download;
            default: return dicts::DictSource::None;
            }
        };
    if (!hooks.window)
        hooks.window = [](TFileToLoaderDictsDWChecker &checker) {
            // The form lives on the stack for the whole modal run. Its destructor waits for any
            // run still going, so the caller's checker is not in use by this window once the hook
            // returns.
            TFilesDownloaderForm form(&checker, QApplication::activeWindow());
            form.exec();
            return form.Success();
        };
    RegisterSynonimizerGate([] {
        // Each pass through the gate gets its own checker, so no file list or choice is carried
        // over from the pass before.
        TFileToLoaderDictsDWChecker checker;
        return checker.ChekForStartSynonimizerService(true);
    });
}

} // namespace qx
