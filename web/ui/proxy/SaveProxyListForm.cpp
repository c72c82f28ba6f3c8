#include "SaveProxyListForm.h"

#include "foundation/locale/CommonStrings.h"
#include "foundation/ui/components/DefaultMessageBox.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSaveProxyListForm::TSaveProxyListForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSaveProxyListForm"));
    setWindowTitle(QStringLiteral("Сохранение прокси серверов"));
    Edit1 = new QLineEdit(QStringLiteral("{host}:{port}:{user}:{pass}"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Все сервера списка"), QStringLiteral("Только выделенные сервера"),
                         QStringLiteral("Только рабочие сервера"), QStringLiteral("Только НЕ рабочие сервера"),
                         QStringLiteral("Не проверенные сервера"), QStringLiteral("Только HTTP прокси"),
                         QStringLiteral("Только SOCKS4 прокси"), QStringLiteral("Только SOCKS5 прокси")});
    ComboBox1->setCurrentIndex(AllServers);
    CheckBox1 = new QCheckBox(QStringLiteral("Удалять разделитель при пустом значении"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    Button2 = new QPushButton(QStringLiteral("&OK"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true);
    Button1 = new QPushButton(QStringLiteral("&Отмена"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    mess1 = new TDefaultMessageBox(this);
    mess1->setObjectName(QStringLiteral("mess1"));

    auto *l1 = new QLabel(QStringLiteral("Шаблон строки сохраняемого файла"));
    l1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(QStringLiteral("Тип сохранения"));
    l2->setObjectName(QStringLiteral("Label2"));
    auto *form = new QFormLayout;
    form->addRow(l1, Edit1);
    form->addRow(l2, ComboBox1);
    form->addRow(CheckBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, Button2, Button1));
    auto *root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);

    ChooseFile = [this] {
        QFileDialog dlg(this, qx::str::save_as_dialog_title, QString(), qx::str::any_files_filter.Text());
        dlg.setObjectName(QStringLiteral("SaveDialog1"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontConfirmOverwrite); // the dialog asks itself
        dlg.selectFile(QStringLiteral("proxylist.txt"));
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                                 : QString();
    };
    connect(Button2, &QPushButton::clicked, this, &TSaveProxyListForm::confirm);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    LoadFormLanguage(this);
}

void TSaveProxyListForm::confirm()
{
    const QString file = ChooseFile ? ChooseFile() : QString();
    if (file.isEmpty())
        return;
    FFileName = file;
    if (QFileInfo::exists(file)) {
        mess1->SetText(QString(qx::str::file_is_exists_rewrite).replace(QStringLiteral("%s"), file));
        mess1->setbutton(TDefaultMessageBox::mYesNo);
        mess1->setsound(TDefaultMessageBox::mQuestion);
        if (mess1->Execute() != TDefaultMessageBox::mrYes)
            return;
    }
    accept();
}
