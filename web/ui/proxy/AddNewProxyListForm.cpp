/*
 * Collects a list of proxy servers together with the field order, separator and type needed to
 * read it. The constructor fills the fields from the stored settings and then connects them, so
 * that each edit rewrites the example hint and decides whether OK is enabled. Text is typed or
 * comes from a file, by the link or the popup menu. On OK, confirm has the lines checked, saves
 * the settings and accepts; the caller can then read the order, separator, type and lines from the
 * accessors.
 */
#include "AddNewProxyListForm.h"

#include "foundation/locale/CommonStrings.h"
#include "LinkLabel.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "web/proxy/ProxyImportSettings.h"
#include "web/proxy/ProxyImportLine.h"
#include "web/ui/editor/EditorPlaceholder.h"
#include "web/ui/editor/EditorPopup.h"
#include "foundation/ui/components/ListLinesCheck.h"
#include "foundation/ui/helpers/DialogButtons.h"
#include "foundation/ui/helpers/TextFit.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

qx::LinkLabel *link(const QString &name, const QString &text)
{
    auto *l = new qx::LinkLabel(text);
    l->setObjectName(name);
    return l;
}

// Lower case as it is typed.
void forceLower(QLineEdit *edit)
{
    // textEdited comes only from user input, so the setText below does not call this handler
    // again. Text set by the program is not lowered.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            // setText moves the cursor to the end; without restoring it, typing a capital in the
            // middle would throw the user to the end of the field.
            const int pos = edit->cursorPosition();
            edit->setText(lower);
            edit->setCursorPosition(pos);
        }
    });
}

} // namespace

TAddNewProxyListForm::TAddNewProxyListForm(QWidget *parent, const QString &settingsPath)
    : QDialog(parent), m_settingsPath(settingsPath.isEmpty() ? qx::ProxyImportSettings::DefaultPath() : settingsPath)
{
    setObjectName(QStringLiteral("TAddNewProxyListForm"));
    setWindowTitle(QStringLiteral("Добавление прокси серверов"));

    Edit1 = new QLineEdit(QString::fromUtf16(qx::kDefaultProxyFieldOrder));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    forceLower(Edit1);
    Edit2 = new QLineEdit(QString::fromUtf16(qx::kDefaultProxyDelimiter));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // The limit also cuts text set by the program, so a longer stored separator is shortened when
    // it is loaded below.
    Edit2->setMaxLength(10);
    forceLower(Edit2);
    Label3 = link(QStringLiteral("Label3"), QStringLiteral("Вернуть по умолчанию"));
    Label5 = link(QStringLiteral("Label5"), QStringLiteral("Вернуть по умолчанию"));
    Label8 = link(QStringLiteral("Label8"), QStringLiteral("Загрузить из файла"));

    uList = new QsciScintilla;
    uList->setObjectName(QStringLiteral("uList"));
    qx::SetupTextEditor(uList);
    // The example lines (in the field order and separator) are a hint over the empty editor, never lines.
    m_placeholder = new qx::EditorPlaceholder(uList, QString());
    // Without the save item; its load request shares chooseFile with the link.
    m_popup = new qx::EditorPopup(uList, false, this);

    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Http Proxy"), QStringLiteral("SOCKS4 Proxy"), QStringLiteral("SOCKS5 Proxy")});
    CheckBox1 = new QCheckBox(QStringLiteral("&Запомнить параметры"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button2 = new QPushButton(QStringLiteral("&OK"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("&Отмена"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(qx::NamedLabel(QStringLiteral("Label2"), QStringLiteral("Порядок списка прокси серверов")), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label3, 0, 2);
    grid->addWidget(qx::NamedLabel(QStringLiteral("Label4"), QStringLiteral("Разделитель параметров прокси сервера")), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label5, 1, 2);
    auto *listHead = new QHBoxLayout;
    listHead->addWidget(qx::NamedLabel(QStringLiteral("Label6"), QStringLiteral("Список прокси серверов")));
    listHead->addStretch();
    listHead->addWidget(Label8);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(qx::NamedLabel(QStringLiteral("Label7"), QStringLiteral("Тип прокси серверов")));
    typeRow->addWidget(ComboBox1);
    typeRow->addStretch();
    typeRow->addWidget(CheckBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    auto *root = new QVBoxLayout(this);
    root->addWidget(qx::NamedLabel(QStringLiteral("Label1"), QStringLiteral("Список прокси серверов"), true));
    root->addLayout(grid);
    root->addLayout(listHead);
    root->addWidget(uList, 1);
    root->addLayout(typeRow);
    root->addLayout(buttons);
    resize(560, 420);

    // The settings are applied before the signals are connected, so these changes trigger no
    // handler. The hint and the OK button are therefore brought up to date by direct calls further
    // down.
    const qx::ProxyImportSettings s = qx::ProxyImportSettings::Load(m_settingsPath);
    Edit1->setText(s.position);
    qx::ShowTextWhole(Edit1);
    Edit2->setText(s.delim);
    // A stored type outside the list falls back to the first entry: with three entries, 3 or -1
    // selects 0.
    ComboBox1->setCurrentIndex(s.type >= 0 && s.type < ComboBox1->count() ? s.type : 0);
    CheckBox1->setChecked(s.saveDefault);

    connect(Label3, &qx::LinkLabel::Clicked, this,
            [this] { Edit1->setText(QString::fromUtf16(qx::kDefaultProxyFieldOrder)); });
    connect(Label5, &qx::LinkLabel::Clicked, this,
            [this] { Edit2->setText(QString::fromUtf16(qx::kDefaultProxyDelimiter)); });
    connect(Label8, &qx::LinkLabel::Clicked, this, &TAddNewProxyListForm::chooseFile);
    connect(m_popup, &qx::EditorPopup::LoadRequested, this, &TAddNewProxyListForm::chooseFile);
    connect(m_popup, &qx::EditorPopup::CommandDone, this, &TAddNewProxyListForm::updateOk);
    connect(Edit1, &QLineEdit::textChanged, this, &TAddNewProxyListForm::updateOk);
    connect(Edit2, &QLineEdit::textChanged, this, &TAddNewProxyListForm::updateOk);
    // The example is written in the current order and separator, so a change to either field must
    // rebuild it.
    for (QLineEdit *edit : {Edit1, Edit2})
        connect(edit, &QLineEdit::textChanged, this, [this] { m_placeholder->SetText(Example()); });
    m_placeholder->SetText(Example());
    connect(uList, &QsciScintilla::textChanged, this, &TAddNewProxyListForm::updateOk);
    connect(Button2, &QPushButton::clicked, this, &TAddNewProxyListForm::confirm);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    updateOk();
    LoadFormLanguage(this);
}

QString TAddNewProxyListForm::FieldOrder() const
{
    return Edit1->text();
}

QString TAddNewProxyListForm::Delimiter() const
{
    return Edit2->text();
}

// The position in ComboBox1 is also the value stored as the type: 0 for Http, 1 for SOCKS4, 2 for
// SOCKS5. Reordering the entries would change the meaning of saved settings.
int TAddNewProxyListForm::ProxyType() const
{
    return ComboBox1->currentIndex();
}

// Blank lines are kept, and an empty editor gives one empty line, so users of the list must expect
// entries that hold no server.
QStringList TAddNewProxyListForm::Lines() const
{
    QString text = uList->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

void TAddNewProxyListForm::SetText(const QString &text)
{
    uList->setText(text);
}

// Replaces the whole list and does not append to it. When the file cannot be read, it returns
// false and the current text stays.
bool TAddNewProxyListForm::LoadFile(const QString &path)
{
    QString text;
    if (!qx::ReadTextFile(path, text))
        return false;
    // Bytes that are no text at all (a binary file) keep no NUL characters in the editor.
    text.remove(QChar(0));
    uList->setText(text);
    return true;
}

void TAddNewProxyListForm::chooseFile()
{
    const QString path = QFileDialog::getOpenFileName(this, qx::str::open_file_dialog_title, QString(),
                                                      qx::str::text_files_filter.Text());
    if (path.isEmpty())
        return;
    // The wait cursor is set only after the file dialog has closed, and LoadFile returns normally
    // in both cases, so the restore always follows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LoadFile(path);
    QApplication::restoreOverrideCursor();
    updateOk();
}

void TAddNewProxyListForm::updateOk()
{
    // The separator is not trimmed, because a space or a tab is a valid one, while a field order
    // of blanks alone is refused. The list only has to be non-empty here; whether its lines are
    // servers is checked in confirm.
    Button2->setEnabled(!Edit1->text().trimmed().isEmpty() && !Edit2->text().isEmpty() && uList->length() > 0);
}

void TAddNewProxyListForm::showEvent(QShowEvent *event)
{
    updateOk();
    QDialog::showEvent(event);
}

// Built from the fields as they stand now, so the hint and the sample given to ConfirmListLines
// follow the same format.
QString TAddNewProxyListForm::Example() const
{
    return qx::ProxyLinesExample(FieldOrder(), Delimiter());
}

void TAddNewProxyListForm::confirm()
{
    // Holds to the same rule as the button, so an incomplete form is not accepted however this
    // slot is reached.
    if (!Button2->isEnabled())
        return;
    // A list without a proxy server adds nothing; lines that are none are named first.
    const QString order = FieldOrder(), delim = Delimiter();
    // The check uses the same order and separator that the caller will read. It refers to the two
    // local strings, so it must not be kept beyond this call. The parsed fields are thrown away;
    // only success counts.
    const auto isProxy = [&order, &delim](const QString &line) {
        qx::ProxyLineFields fields;
        return qx::ParseProxyLine(line, order, delim, fields);
    };
    // Only the first line of the example is passed on. On false the dialog stays open with its
    // text untouched and the focus in the list, ready for correction.
    if (!qx::ConfirmListLines(this, Lines(), isProxy, Example().section(u'\n', 0, 0))) {
        uList->setFocus();
        return;
    }
    qx::ProxyImportSettings s;
    // The choice of whether to remember is itself one of the settings, so Save is called with the
    // box checked or not.
    s.saveDefault = CheckBox1->isChecked();
    s.position = Edit1->text();
    s.delim = Edit2->text();
    s.type = ComboBox1->currentIndex();
    s.Save(m_settingsPath); // a failed save of the remembered parameters does not stop the import
    accept();
}
