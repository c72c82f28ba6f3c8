/*
 * Lets the user replace a site's icon: the dialog shows the current picture, and Button1Click asks
 * the ChooseFile hook for a path and hands it to LoadIconFile. That method checks the size, reads
 * and decodes the file, and only then stores the bytes and enables OK. Refusals go out through the
 * ShowMessage hook. The caller reads NewIcon after the dialog was accepted.
 */
#include "ChangeIconURLForm.h"

#include "foundation/locale/ProgramString.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "foundation/ui/helpers/DialogButtons.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>

namespace qx::str {
QX_PROGRAM_STRING(sh_icon_dialog_title, u"Выбор иконки сайта");
QX_PROGRAM_STRING(sh_icon_not_icon, u"Файл не является иконкой: %1");
QX_PROGRAM_STRING(sh_icon_too_large, u"Файл иконки слишком велик (больше 1 МБ): %1");
QX_PROGRAM_STRING(sh_icon_unreadable, u"Не удалось прочитать файл: %1");
} // namespace qx::str

namespace {

// Decodes the bytes into a preview, or returns a null pixmap when they are empty or not decodable.
// The picture is fitted into 32x32 with its proportions kept, up or down: 64x16 becomes 32x8 and
// 16x16 becomes 32x32.
QPixmap pictureOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (bytes.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image.scaled(32, 32, Qt::KeepAspectRatio));
}

QLabel *pictureBox(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(40, 40);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

} // namespace

TChangeIconURLForm::TChangeIconURLForm(const QByteArray &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TChangeIconURLForm"));
    setWindowTitle(QStringLiteral("Изменение иконки сайта"));
    // Both hooks are public and may be replaced after construction, which lets the dialog's logic
    // run without opening a file dialog or a message box.
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, qx::str::sh_icon_dialog_title, QString(), QStringLiteral(".ico (*.ico)"));
    };
    ShowMessage = [this](const QString &text) {
        qx::ShowMessageBox(this, text, TDefaultMessageBox::mInformation, TDefaultMessageBox::mOK,
                           TDefaultMessageBox::CaptionOf(TDefaultMessageBox::mInformation));
    };
    auto *layout = new QGridLayout(this);
    auto *label1 = new QLabel(QStringLiteral("Текущая иконка:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto *label2 = new QLabel(QStringLiteral("Новая иконка:"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Image1 = pictureBox(this, "Image1");
    Image2 = pictureBox(this, "Image2");
    Image1->setPixmap(pictureOf(current));
    Button1 = new QPushButton(QStringLiteral("&Обзор"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(label1, 0, 0);
    layout->addWidget(Image1, 0, 1);
    layout->addWidget(label2, 1, 0);
    layout->addWidget(Image2, 1, 1);
    layout->addWidget(Button1, 1, 2);
    auto *buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    OkButton->setObjectName(QStringLiteral("Button2"));
    // There is nothing to accept until LoadIconFile has succeeded once.
    OkButton->setEnabled(false);
    OkButton->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button3"));
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, OkButton, cancel));
    layout->addLayout(buttons, 2, 0, 1, 3);
    connect(Button1, &QPushButton::clicked, this, &TChangeIconURLForm::Button1Click);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadFormLanguage(this);
}

void TChangeIconURLForm::Button1Click()
{
    const QString path = ChooseFile ? ChooseFile() : QString();
    if (!path.isEmpty())
        (void)LoadIconFile(path);
}

// Nothing is stored until every check has passed, so a refused file leaves an icon picked earlier,
// its preview and the OK button as they were.
bool TChangeIconURLForm::LoadIconFile(const QString &path)
{
    auto refuse = [this, &path](const QString &text) {
        if (ShowMessage)
            ShowMessage(text.arg(path));
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(qx::str::sh_icon_unreadable);
    // Refuses by the reported size before anything is read into memory. A file of exactly 1048576
    // bytes is still accepted.
    if (file.size() > kMaxIconBytes)
        return refuse(qx::str::sh_icon_too_large);
    // Reading one byte past the limit catches a file that grew after the size check or reported
    // too small a size: 1048577 bytes returned means too large, and memory use stays bounded
    // either way.
    const QByteArray bytes = file.read(kMaxIconBytes + 1);
    if (bytes.size() > kMaxIconBytes)
        return refuse(qx::str::sh_icon_too_large);
    const QPixmap picture = pictureOf(bytes);
    if (picture.isNull())
        return refuse(qx::str::sh_icon_not_icon);
    // The file's own bytes are kept, not the scaled preview, so the caller gets the icon
    // unaltered.
    m_icon = bytes;
    Image2->setPixmap(picture);
    OkButton->setEnabled(true);
    return true;
}
