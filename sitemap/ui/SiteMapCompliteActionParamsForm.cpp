/*
 * Lets the user set the parameters of one completion action and carries them between the widgets
 * and a TSiteMapNewCompleteAction. The constructor builds all three pages whatever the code is,
 * shows the one that belongs to it, loads that page's history and connects the inputs that decide
 * validity to UpdateOk. The caller runs LoadFrom, executes the dialog and calls StoreTo once it is
 * accepted. The dialog writes only its history file, in confirm; saving the settings is left to
 * the caller.
 */
#include "SiteMapCompliteActionParamsForm.h"

#include "sitemap/lib/SiteMapNewCompleteAction.h"

#include "foundation/helpers/UrlHistoryFile.h"
#include "foundation/ui/components/EBrouserFolderDlg.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/ui/ClickLabel.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QStyle>
#include <QVBoxLayout>


namespace {

// Indexed by the row of ComboBox1, so the order has to match the captions added in the
// constructor: row 1 gives 16 and row 3 gives 48. LoadFrom searches the same table the other way
// round.
constexpr int kBeepKinds[] = {0, 16, 32, 48, 64};
// Indexed by the row of ComboBox4: row 2 gives 7 and row 3 gives 0.
// TSiteMapDesktopServices::OpenPath tells 3, 7, 0 and 2 apart and treats 10 like any other number,
// as a normal start.
constexpr int kShowModes[] = {10, 3, 7, 0, 2};

template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// "Обзор": a link, red under the mouse.
qx::ClickLabel *browseLink(const char *name)
{
    auto *link = named(new qx::ClickLabel(QStringLiteral("Обзор")), name);
    link->SetHoverColors(true);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

QComboBox *editableBox(const char *name)
{
    auto *box = named(new QComboBox, name);
    box->setEditable(true);
    // Pressing Enter must not add the typed text to the list; entries come in through the history
    // load and through confirm.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumWidth(320);
    return box;
}

} // namespace

// A row outside 0 to 4, such as the -1 of a box without a selection, gives 0, the value of the
// first row.
int TSiteMapCompliteActionParamsForm::BeepKindOf(int row) { return row >= 0 && row < 5 ? kBeepKinds[row] : 0; }
// Falls back to 10, again the value of the first row, when the row is outside 0 to 4.
int TSiteMapCompliteActionParamsForm::ShowModeOf(int row) { return row >= 0 && row < 5 ? kShowModes[row] : 10; }

TSiteMapCompliteActionParamsForm::TSiteMapCompliteActionParamsForm(int code, const QString &listFolder, QWidget *parent)
    : QDialog(parent), m_code(code), m_historyFile(qx::CompletionHistoryFile(listFolder, code))
{
    setObjectName(QStringLiteral("TSiteMapCompliteActionParamsForm"));
    setWindowTitle(QStringLiteral("Установка параметров события"));

    // Sound page.
    TabSheet1 = named(new QWidget, "TabSheet1");
    RadioButton1 = named(new QRadioButton(QStringLiteral("Сигнал")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("Файл")), "RadioButton2");
    ComboBox1 = named(new QComboBox, "ComboBox1");
    ComboBox1->addItems({QStringLiteral("По умолчанию"), QStringLiteral("Ошибка"), QStringLiteral("Вопрос"),
                         QStringLiteral("Предупреждение"), QStringLiteral("Информация")});
    Image1 = named(new QLabel, "Image1");
    ComboBox2 = editableBox("ComboBox2");
    Label3 = browseLink("Label3");
    auto *g1 = new QGridLayout(TabSheet1);
    g1->addWidget(RadioButton1, 0, 0);
    g1->addWidget(ComboBox1, 0, 1);
    g1->addWidget(Image1, 0, 2);
    g1->addWidget(RadioButton2, 1, 0);
    g1->addWidget(ComboBox2, 1, 1);
    g1->addWidget(Label3, 1, 2);
    g1->setRowStretch(2, 1);

    // File or folder page.
    TabSheet2 = named(new QWidget, code == 3 ? "TabSheet4" : "TabSheet2");
    Label4 = named(new QLabel(code == 3 ? QStringLiteral("Каталог") : QStringLiteral("Имя файла")), code == 3 ? "Label8" : "Label4");
    ComboBox3 = editableBox("ComboBox3");
    Label5 = browseLink("Label5");
    Label6 = named(new QLabel(QStringLiteral("Тип запуска")), "Label6");
    ComboBox4 = named(new QComboBox, "ComboBox4");
    ComboBox4->addItems({QStringLiteral("Нормально"), QStringLiteral("Во весь экран"), QStringLiteral("Свернуто, неактивно"),
                         QStringLiteral("Скрыто"), QStringLiteral("Свернуто")});
    auto *g2 = new QGridLayout(TabSheet2);
    g2->addWidget(Label4, 0, 0);
    g2->addWidget(ComboBox3, 0, 1);
    g2->addWidget(Label5, 0, 2);
    g2->addWidget(Label6, 1, 0);
    g2->addWidget(ComboBox4, 1, 1);
    g2->setRowStretch(2, 1);

    // The chain's page.
    TabSheet3 = named(new QWidget, "TabSheet3");
    CheckBox1 = named(new QCheckBox(QStringLiteral("&Запустить создание карты сайта")), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("+ &Загрузить сгенерированные файлы на сервер")), "CheckBox2");
    CheckBox3 = named(new QCheckBox(QStringLiteral("+ &Воспроизвести звуковой сигнал")), "CheckBox3");
    ComboBox5 = editableBox("ComboBox5");
    Label7 = browseLink("Label7");
    CheckBox4 = named(new QCheckBox(QStringLiteral("+ &Выключение компьютера")), "CheckBox4");
    auto *g3 = new QGridLayout(TabSheet3);
    g3->addWidget(CheckBox1, 0, 0, 1, 3);
    g3->addWidget(CheckBox2, 1, 0, 1, 3);
    g3->addWidget(CheckBox3, 2, 0, 1, 3);
    g3->addWidget(ComboBox5, 3, 1);
    g3->addWidget(Label7, 3, 2);
    g3->addWidget(CheckBox4, 4, 0, 1, 3);
    g3->setColumnMinimumWidth(0, 16);
    g3->setRowStretch(5, 1);

    // Only the page of the code is shown.
    PageControl1 = named(new QTabWidget, "PageControl1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Звуковой сигнал"));
    PageControl1->addTab(TabSheet2, code == 3 ? QStringLiteral("Открытие каталога") : QStringLiteral("Запуск файла"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Особые"));
    // A code that is neither 1 nor 9 ends up on the file or folder page. For one that is not 2 or
    // 3 either, historyBox gives null and UpdateOk leaves OK enabled.
    QWidget *page = code == 1 ? TabSheet1 : (code == 9 ? TabSheet3 : TabSheet2);
    for (QWidget *w : {TabSheet1, TabSheet2, TabSheet3})
        PageControl1->setTabVisible(PageControl1->indexOf(w), w == page);
    PageControl1->setCurrentWidget(page);

    Button1 = named(new QPushButton(QStringLiteral("&OK")), "Button1");
    Button1->setDefault(true);
    Button2 = named(new QPushButton(QStringLiteral("&Отмена")), "Button2");
    // QDialog would otherwise make this button the default while it has the focus; Enter is meant
    // to stay with OK.
    Button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, Button1, Button2));
    auto *root = new QVBoxLayout(this);
    root->addWidget(PageControl1);
    root->addLayout(buttons);

    // The defaults are set during construction, so a replacement has to be assigned after it. Each
    // call site checks its hook for null: an empty chooser counts as a cancelled choice and an
    // empty beep stays silent.
    Hooks.chooseFile = [this](const QString &filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    Hooks.chooseFolder = [this] {
        TEBrouserFolderDlg dlg(this);
        dlg.SetCaption(QStringLiteral("Please specify a directory"));
        return dlg.Execute() ? dlg.Directory() : QString();
    };
    Hooks.beep = [](int) { QApplication::beep(); };

    // Runs before the signals are connected, so filling the list does not call UpdateOk; the call
    // at the end of the constructor covers it. Qt selects the first item added to an empty box, so
    // a history entry may already stand in the edit field until LoadFrom replaces it.
    if (QComboBox *box = historyBox())
        box->addItems(qx::LoadUrlHistory(m_historyFile, qx::kCompletionHistoryMax));

    // The activated signal comes only from a choice by the user, also when the same row is picked
    // again. LoadFrom changes the row in code and therefore updates the icon through
    // currentIndexChanged below without making a sound.
    connect(ComboBox1, &QComboBox::activated, this, [this](int row) {
        showKindIcon();
        if (Hooks.beep)
            Hooks.beep(BeepKindOf(row));
    });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { showKindIcon(); });
    connect(Label3, &qx::ClickLabel::clicked, this,
            [this] { browse(ComboBox2, false, QStringLiteral("Wav files (*.wav)")); });
    connect(Label5, &qx::ClickLabel::clicked, this,
            [this] { browse(ComboBox3, m_code == 3, qx::str::any_files_filter.Text()); });
    connect(Label7, &qx::ClickLabel::clicked, this,
            [this] { browse(ComboBox5, false, QStringLiteral("Wav files (*.wav)")); });
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::toggled, this, &TSiteMapCompliteActionParamsForm::UpdateOk);
    connect(CheckBox3, &QCheckBox::toggled, this, &TSiteMapCompliteActionParamsForm::UpdateOk);
    for (QComboBox *b : {ComboBox2, ComboBox3, ComboBox5})
        connect(b, &QComboBox::editTextChanged, this, &TSiteMapCompliteActionParamsForm::UpdateOk);
    connect(Button1, &QPushButton::clicked, this, &TSiteMapCompliteActionParamsForm::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    LoadFormLanguage(this);
    // The sound page starts on the plain signal, so a dialog for code 1 that was not preset opens
    // with OK enabled.
    RadioButton1->setChecked(true);
    showKindIcon();
    UpdateOk();
}

// Picks the one box whose list is loaded and saved for this code. Null means there is no history,
// and both the constructor and confirm then skip it.
QComboBox *TSiteMapCompliteActionParamsForm::historyBox() const
{
    switch (m_code) {
    case 1: return ComboBox2;
    case 2:
    case 3: return ComboBox3;
    case 9: return ComboBox5;
    default: return nullptr;
    }
}

void TSiteMapCompliteActionParamsForm::showKindIcon()
{
    // Ordered like the rows of ComboBox1; rows 0 and 4 share the information icon.
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxCritical,
                                                   QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning,
                                                   QStyle::SP_MessageBoxInformation};
    // Turns the -1 of a box without a selection into row 0, so the icon table is never read out of
    // its bounds.
    const int row = std::clamp(ComboBox1->currentIndex(), 0, 4);
    Image1->setPixmap(style()->standardIcon(icons[row]).pixmap(32, 32));
}

// Asks the file or folder hook for a path and puts it into the given box. An empty answer means
// the user cancelled, and nothing changes.
void TSiteMapCompliteActionParamsForm::browse(QComboBox *box, bool folder, const QString &filter)
{
    QString chosen = folder ? (Hooks.chooseFolder ? Hooks.chooseFolder() : QString())
                            : (Hooks.chooseFile ? Hooks.chooseFile(filter) : QString());
    if (chosen.isEmpty())
        return;
    // Folders are kept with a closing slash: "/home/a" becomes "/home/a/", and a path that already
    // ends with one stays as it is.
    if (folder && !chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    box->setEditText(chosen);
    // A picked file also selects the file option. Otherwise StoreTo would see RadioButton1
    // checked, store a beep kind and leave the chosen path out.
    if (box == ComboBox2)
        RadioButton2->setChecked(true);
    // Choosing the same path again changes no text and sends no signal, yet the file may have
    // appeared since the last check.
    UpdateOk();
}

// OK depends on the disk, not only on the text: the trimmed path must be an existing file, or an
// existing folder for code 3, and an empty one fails. For code 9 the path matters only while
// CheckBox3 is checked, so an unchecked box with an empty path still allows OK.
void TSiteMapCompliteActionParamsForm::UpdateOk()
{
    bool ok = true;
    switch (m_code) {
    case 1: ok = RadioButton1->isChecked() || QFileInfo(ComboBox2->currentText().trimmed()).isFile(); break;
    case 2: ok = QFileInfo(ComboBox3->currentText().trimmed()).isFile(); break;
    case 3: ok = QFileInfo(ComboBox3->currentText().trimmed()).isDir(); break;
    case 9: ok = !CheckBox3->isChecked() || QFileInfo(ComboBox5->currentText().trimmed()).isFile(); break;
    default: break;
    }
    ComboBox1->setEnabled(RadioButton1->isChecked());
    Button1->setEnabled(ok);
}

// The check is repeated on the click because a file can vanish after the last keystroke; the
// dialog then stays open with OK disabled.
void TSiteMapCompliteActionParamsForm::confirm()
{
    UpdateOk();
    if (!Button1->isEnabled())
        return;
    if (QComboBox *box = historyBox()) {
        // The text is read before the box is cleared and is put back after the refill, since
        // clearing and adding items both change the edit field. StoreTo reads that field once the
        // dialog is accepted.
        const QString text = box->currentText();
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        qx::PushCompletionHistory(items, text);
        box->clear();
        box->addItems(items);
        box->setEditText(text);
        // The history folder is created on demand. A failed save is ignored, because a lost
        // history must not keep the user from confirming the action.
        if (!m_historyFile.isEmpty()) {
            QDir().mkpath(QFileInfo(m_historyFile).absolutePath());
            (void)qx::SaveUrlHistory(m_historyFile, items, qx::kCompletionHistoryMax);
        }
    }
    accept();
}

// Presets the widgets of all pages, including the hidden ones. This is harmless for the settings,
// as StoreTo writes back only the fields of the current code.
void TSiteMapCompliteActionParamsForm::LoadFrom(const TSiteMapNewCompleteAction &s)
{
    // std::find returns the end for an unknown kind, which makes the row 5 and selects row 0
    // below. A kind of 32 gives row 2. A negative kind also falls to row 0 and checks RadioButton2
    // instead of RadioButton1.
    const int kindRow = int(std::find(std::begin(kBeepKinds), std::end(kBeepKinds), s.BeepKind) - std::begin(kBeepKinds));
    ComboBox1->setCurrentIndex(kindRow < 5 && s.BeepKind != 0 ? kindRow : 0);
    (s.BeepKind >= 0 ? RadioButton1 : RadioButton2)->setChecked(true);
    ComboBox2->setEditText(s.MediaFileWav);
    const int mode = m_code == 3 ? s.OpenDirType : s.OpenFileType;
    // Works like the beep search: 7 gives row 2, and a number missing from the table gives row 5,
    // which becomes row 0.
    const int modeRow = int(std::find(std::begin(kShowModes), std::end(kShowModes), mode) - std::begin(kShowModes));
    ComboBox4->setCurrentIndex(modeRow < 5 ? modeRow : 0);
    ComboBox3->setEditText(m_code == 3 ? s.DirName : s.FileName);
    CheckBox1->setChecked(s.CreateSiteMapFiles);
    CheckBox2->setChecked(s.UploadFilesToServer);
    CheckBox3->setChecked(s.PlaySound);
    CheckBox4->setChecked(s.PowerOffSystem);
    ComboBox5->setEditText(s.SoundFile);
    UpdateOk();
}

// Writes only the fields that belong to the dialog's code and leaves the others as they were. It
// takes the widgets as they stand without checking paths, so it is meant to be called after the
// dialog was accepted.
void TSiteMapCompliteActionParamsForm::StoreTo(TSiteMapNewCompleteAction &s) const
{
    switch (m_code) {
    case 1:
        if (RadioButton1->isChecked()) {
            // MediaFileWav is left alone here, so an earlier path is offered again the next time
            // the dialog is preset.
            s.BeepKind = BeepKindOf(ComboBox1->currentIndex());
        } else {
            // A negative kind marks a file instead of a system beep; LoadFrom tests only the sign
            // to choose the radio button.
            s.BeepKind = -1;
            s.MediaFileWav = ComboBox2->currentText().trimmed();
        }
        break;
    case 2:
        s.FileName = ComboBox3->currentText().trimmed();
        s.OpenFileType = ShowModeOf(ComboBox4->currentIndex());
        break;
    case 3:
        s.DirName = ComboBox3->currentText().trimmed();
        s.OpenDirType = ShowModeOf(ComboBox4->currentIndex());
        break;
    case 9:
        s.CreateSiteMapFiles = CheckBox1->isChecked();
        s.UploadFilesToServer = CheckBox2->isChecked();
        s.PlaySound = CheckBox3->isChecked();
        s.PowerOffSystem = CheckBox4->isChecked();
        // The path is stored even while CheckBox3 is off, so it is still there when the sound is
        // switched on again.
        s.SoundFile = ComboBox5->currentText().trimmed();
        break;
    default: break;
    }
}
