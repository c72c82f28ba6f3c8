/*
 * Runs the modal dialog that gathers the options for generating one sitemap and hands them over as
 * a DialogChoice. Toggling an option box or editing the split count leads to UpdateButtonState,
 * which decides what is enabled and whether OK may be pressed. OK works out the target name,
 * settles the overwrite question, stores the options and only then accepts, so TargetFile,
 * Confirmed() and Choice() are meant to be read once the dialog has closed. A caller that wants
 * the site's own settings to shape the save dialog must set Site before OK is pressed.
 */
#include "SiteMapNewGenerateParamsForm.h"

#include "SiteMapTemplateEditor.h"

#include "foundation/ini/IniFile.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "shell/ui/ClickLabel.h"
#include "sitemap/lib/SiteMapItemNew.h"
#include "sitemap/lib/SiteMapRunModel.h"
#include "sitemap/lib/SitemapStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <Qsci/qsciscintilla.h>

// `dataRoot` is joined to "projects/..." as it stands, so it must already end with a separator.
TSiteMapNewGenerateParamsForm::TSiteMapNewGenerateParamsForm(const QString &windowName, const QString &dataRoot,
                                                             QWidget *parent, THooks hooks)
    : QDialog(parent), m_name(windowName), m_iniFile(dataRoot + QStringLiteral("projects/sitemap/pow.ini")),
      m_hooks(std::move(hooks))
{
    // Hooks left empty are filled with real dialogs here, so Button1Click can call both without
    // testing them.
    if (!m_hooks.chooseFile)
        m_hooks.chooseFile = [this](const QString &title, const QString &filter, const QString &name) {
            // The dialog's own overwrite question is switched off because the extension is added
            // after the choice. Button1Click asks instead, about the final name.
            return QFileDialog::getSaveFileName(this, title, name, filter, nullptr, QFileDialog::DontConfirmOverwrite);
        };
    if (!m_hooks.ask)
        m_hooks.ask = [this](const QString &text) {
            TDefaultMessageBox box(this);
            box.SetText(text);
            box.setbutton(TDefaultMessageBox::mOKCancel);
            box.setsound(TDefaultMessageBox::mQuestion);
            return box.Execute() == TDefaultMessageBox::mrOk;
        };
    setObjectName(QStringLiteral("TSiteMapNewGenerateParamsForm"));
    setWindowTitle(QStringLiteral("Генерация SiteMap файлов"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    // Takes the member pointer by reference and fills it in. The initial state is set before the
    // signal is connected, so building the boxes does not call UpdateButtonState while other
    // controls are still null.
    const auto box = [&](QCheckBox *&b, const char *name, const QString &caption, bool on, int row) {
        b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setChecked(on);
        grid->addWidget(b, row, 0, 1, 3);
        connect(b, &QCheckBox::toggled, this, &TSiteMapNewGenerateParamsForm::UpdateButtonState);
    };
    box(UseSite, "CheckBox1", QStringLiteral("&Использовать параметры сайта"), false, 0);
    box(SkipBroken, "CheckBox2", QStringLiteral("&Пропускать битые ссылки при построении карты"), true, 1);
    box(AutoTemplate, "CheckBox3", QStringLiteral("&Автоматически генерировать шаблон по данным сканирования"), true, 2);
    box(GzBox, "CheckBox4", QStringLiteral("&Архивировать файл карты сайта в архив \".gz\""), false, 3);
    box(SplitBox, "CheckBox5", QStringLiteral("&Создать индексный файл, разбить SiteMap на части"), false, 4);
    box(EncodeHost, "CheckBox6", QStringLiteral("&Кодировать домен (если на кириллице) [сайт.рф]"), false, 5);
    SplitLabel = new QLabel(QStringLiteral("Разбить файл SiteMap на части по количеству страниц в каждом:"), this);
    SplitLabel->setObjectName(QStringLiteral("Label1"));
    SplitCount = new QLineEdit(QStringLiteral("10000"), this);
    SplitCount->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(SplitLabel, 6, 0, 1, 2);
    grid->addWidget(SplitCount, 6, 2);
    connect(SplitCount, &QLineEdit::textChanged, this, &TSiteMapNewGenerateParamsForm::UpdateButtonState);
    FormatBox = new QComboBox(this);
    FormatBox->setObjectName(QStringLiteral("ComboBox1"));
    FormatBox->addItems({QStringLiteral("Генерировать в формате \".XML\""), QStringLiteral("Генерировать в формате \".HTML\""),
                         QStringLiteral("Генерировать в формате \".CSV\""), QStringLiteral("Генерировать в формате \".TXT\"")});
    grid->addWidget(FormatBox, 7, 0, 1, 3);
    TemplateLabel = new QLabel(QStringLiteral("Шаблон элемента страницы в файле"), this);
    TemplateLabel->setObjectName(QStringLiteral("Label2"));
    InsertLink = new qx::ClickLabel(QStringLiteral("Вставить параметр замены"), this);
    InsertLink->setObjectName(QStringLiteral("Label3"));
    InsertLink->SetHoverColors(true);
    grid->addWidget(TemplateLabel, 8, 0);
    grid->addWidget(InsertLink, 8, 2);
    TemplateEdit = qx::MakeSiteMapTemplateEditor(this, CreationTemplate());
    grid->addWidget(TemplateEdit, 9, 0, 1, 2);
    HelpLabel = new QLabel(QStringLiteral("[URL_DATA] - URL страницы\n[MODIFY_DATE_DATA] - дата последнего изменения URL\n"
                                          "[FREG_DATA] - частота изменения URL\n[PRIORITY_DATA] - приоритетность URL "
                                          "относительно других URL\n[URL_LINK_DATA] - URL в виде html ссылки\n"
                                          "[ORIGINAL_URL] - оригинальная ссылка\n[TARGET_URL] - ссылка размещения"),
                           this);
    HelpLabel->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(HelpLabel, 9, 2);
    grid->setRowStretch(9, 1);
    auto *bottom = new QHBoxLayout;
    RememberBox = new QCheckBox(QStringLiteral("&Запомнить по умолчанию"), this);
    RememberBox->setObjectName(QStringLiteral("CheckBox7"));
    bottom->addWidget(RememberBox);
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bottom->addWidget(qx::DialogButtons(this, Button1, Button2));
    grid->addLayout(bottom, 10, 0, 1, 3);
    connect(Button1, &QPushButton::clicked, this, &TSiteMapNewGenerateParamsForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    PlaceholderMenu = qx::MakeSiteMapPlaceholderMenu(this, TemplateEdit, InsertLink);
    // Picking a format replaces the whole template text, including what the user typed. The
    // connection is made after the combo was filled, because adding the first items already
    // changes the current index and would overwrite the starting template.
    connect(FormatBox, &QComboBox::currentIndexChanged, this,
            [this](int format) { TemplateEdit->setText(qx::SiteMapFormatTemplate(format)); });

    LoadFormLanguage(this);
    {
        // With signals blocked, going back to the first format leaves CreationTemplate() in the
        // editor. An emitted change would put SiteMapFormatTemplate(0) there instead.
        const QSignalBlocker block(FormatBox);
        FormatBox->setCurrentIndex(0);
    }
    // Runs with the handlers connected, so a stored format other than the first also brings in its
    // own template.
    LoadParams();
    // Still needed after LoadParams: the boxes emit `toggled` only when their state changes, so an
    // empty settings section would otherwise leave the controls in their initial enabled state.
    UpdateButtonState();
}

QString TSiteMapNewGenerateParamsForm::CreationTemplate()
{
    // The lines are separated by a lone carriage return, without a line feed.
    return QStringLiteral(" <url>\r   <loc>[URL_DATA]</loc>\r   <lastmod>[MODIFY_DATE_DATA]</lastmod>\r"
                          "   <changefreq>[FREG_DATA]</changefreq>\r   <priority>[PRIORITY_DATA]</priority>\r </url>");
}

void TSiteMapNewGenerateParamsForm::LoadParams()
{
    qx::LoadFormPositionAction(this, m_name, 0);
    // A fresh read: the window and the other dialogs keep their own sections of the file.
    TMemIniFile ini(m_iniFile);
    // The box's present state is the fallback, so a missing key keeps the constructor's default:
    // without "ignorebreaklinks_qw", SkipBroken stays ticked.
    const auto flag = [&](QCheckBox *b, const char *key) { b->setChecked(ini.ReadBool(m_name, QLatin1String(key), b->isChecked())); };
    flag(RememberBox, "save_as_default_qw");
    flag(UseSite, "use_url_params_qw");
    flag(SkipBroken, "ignorebreaklinks_qw");
    flag(AutoTemplate, "autogeneratedbfiles_qw");
    flag(EncodeHost, "encodelinksifkirillic_qw");
    flag(GzBox, "use_archive_gz_qw");
    flag(SplitBox, "createindex_file_qw");
    SplitCount->setText(ini.ReadString(m_name, QStringLiteral("subfilescountsplit_qw"), SplitCount->text()));
    const int format = ini.ReadInteger(m_name, QStringLiteral("typefilexmlcreate_qw"), FormatBox->currentIndex());
    // An index outside the list is ignored. With four formats, a stored 7 or -1 keeps the current
    // one, while 2 selects CSV and thereby loads its template.
    if (format >= 0 && format < FormatBox->count() && format != FormatBox->currentIndex())
        FormatBox->setCurrentIndex(format);
}

void TSiteMapNewGenerateParamsForm::SaveParams()
{
    TMemIniFile ini(m_iniFile);
    // This flag is written on each OK, ticked or not, so that clearing it is remembered too. The
    // other keys are written only when it is ticked; otherwise the section keeps the values it
    // had.
    ini.WriteBool(m_name, QStringLiteral("save_as_default_qw"), RememberBox->isChecked());
    if (RememberBox->isChecked()) {
        ini.WriteBool(m_name, QStringLiteral("use_url_params_qw"), UseSite->isChecked());
        ini.WriteBool(m_name, QStringLiteral("ignorebreaklinks_qw"), SkipBroken->isChecked());
        ini.WriteBool(m_name, QStringLiteral("autogeneratedbfiles_qw"), AutoTemplate->isChecked());
        ini.WriteBool(m_name, QStringLiteral("encodelinksifkirillic_qw"), EncodeHost->isChecked());
        ini.WriteBool(m_name, QStringLiteral("use_archive_gz_qw"), GzBox->isChecked());
        ini.WriteBool(m_name, QStringLiteral("createindex_file_qw"), SplitBox->isChecked());
        ini.WriteString(m_name, QStringLiteral("subfilescountsplit_qw"), SplitCount->text());
        ini.WriteInteger(m_name, QStringLiteral("typefilexmlcreate_qw"), FormatBox->currentIndex());
    }
    QString error;
    // A failed write is only logged; the caller goes on to accept the dialog, and the generation
    // can use the choices regardless.
    if (!ini.UpdateFile(&error))
        qWarning("generation dialog settings not saved: %s", qPrintable(error));
}

void TSiteMapNewGenerateParamsForm::UpdateButtonState()
{
    // Button1 is created after the controls used below, so a null pointer means the form is still
    // being built.
    if (!Button1)
        return;
    const bool own = !UseSite->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(SkipBroken), static_cast<QWidget *>(EncodeHost),
                       static_cast<QWidget *>(GzBox), static_cast<QWidget *>(AutoTemplate),
                       static_cast<QWidget *>(SplitBox), static_cast<QWidget *>(FormatBox)})
        w->setEnabled(own);
    // The part size matters only when the dialog's own options apply and splitting is ticked. The
    // label follows the field.
    SplitCount->setEnabled(own && SplitBox->isChecked());
    SplitLabel->setEnabled(SplitCount->isEnabled());
    // The template can be edited only with both UseSite and AutoTemplate off. With the
    // constructor's defaults AutoTemplate is on, so the editor starts disabled on grey paper.
    const bool manual = own && !AutoTemplate->isChecked();
    TemplateEdit->setEnabled(manual);
    TemplateEdit->setPaper(manual ? QColor(Qt::white) : QColor(192, 192, 192));
    TemplateLabel->setEnabled(manual);
    InsertLink->setEnabled(manual);
    Button1->setDefault(!manual);
    // With splitting ticked, the count must parse as a whole number: " 500 " passes after
    // trimming, while "abc" or an empty field disables OK. With splitting off the text is not held
    // against the user.
    bool ok = true;
    (void)SplitCount->text().trimmed().toLongLong(&ok);
    Button1->setEnabled(!SplitBox->isChecked() || ok);
}

void TSiteMapNewGenerateParamsForm::Button1Click()
{
    // This method is public and can be called without a click, so the state is worked out afresh
    // before the button is consulted.
    UpdateButtonState();
    if (!Button1->isEnabled())
        return;
    // Without a Site the dialog's own values are used, even if UseSite is ticked.
    const bool fromSite = UseSite->isChecked() && Site;
    const bool split = fromSite ? Site->Generator.Split : SplitBox->isChecked();
    const bool gzip = fromSite ? Site->Generator.Gzip : GzBox->isChecked();
    const int format = fromSite ? Site->Generator.Format : FormatBox->currentIndex();
    const qx::TSiteMapSaveTarget target = qx::SiteMapSaveTarget(split, gzip, format);
    // An empty name means the save dialog was cancelled. This dialog then stays open with nothing
    // stored.
    const QString chosen = m_hooks.chooseFile(qx::str::smg_save_title, target.filter, target.name);
    if (chosen.isEmpty())
        return;
    // The extension has to be settled before the existence test, so that the overwrite question
    // concerns the file that will really be written.
    const QString file = qx::WithSaveExtension(chosen, target.extension);
    if (QFile::exists(file) && !m_hooks.ask(qx::SmFormat(qx::str::smg_ask_overwrite, {file})))
        return;
    // Set only past the last point where the user can back out, and before accept() lets the
    // caller read them.
    TargetFile = file;
    m_tag = 1;
    SaveParams();
    accept();
}

// Both accept() and reject() end in done(), so the window's position is saved on Cancel as well,
// whereas the options are saved only on OK.
void TSiteMapNewGenerateParamsForm::done(int result)
{
    (void)qx::SaveFormPositionAction(this, m_name);
    QDialog::done(result);
}

TSiteMapGenerateFileObj::DialogChoice TSiteMapNewGenerateParamsForm::Choice() const
{
    TSiteMapGenerateFileObj::DialogChoice choice;
    choice.UseSiteParams = UseSite->isChecked();
    choice.TargetFile = TargetFile;
    choice.SkipBroken = SkipBroken->isChecked();
    choice.StandardEntries = AutoTemplate->isChecked();
    choice.Gzip = GzBox->isChecked();
    choice.Split = SplitBox->isChecked();
    choice.EncodeHost = EncodeHost->isChecked();
    // Text that does not parse gives 0 here. That can happen with splitting off, since OK is not
    // blocked then.
    choice.EntriesPerPart = SplitCount->text().trimmed().toLongLong();
    choice.Format = FormatBox->currentIndex();
    // The text is passed on even when the editor is disabled; StandardEntries and UseSiteParams
    // carry the boxes that disabled it.
    choice.Template = TemplateEdit->text();
    return choice;
}
