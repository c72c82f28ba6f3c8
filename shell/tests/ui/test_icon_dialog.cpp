// The site icon dialog: OK only after a file was taken; an icon's bytes are kept as they are; a file
// that holds no picture, or is larger than 1 MB, is refused with a message.
#include "shell/ui/ChangeIconURLForm.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray iconBytes()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    return bytes;
}

TEST(ChangeIconURLForm, TakesIconsAndRefusesOtherFiles)
{
    QTemporaryDir dir;
    const QByteArray ico = iconBytes();
    ASSERT_FALSE(ico.isEmpty());
    QByteArray big = ico;
    big.append(QByteArray(TChangeIconURLForm::kMaxIconBytes, '\0')); // a readable icon, but too large
    struct Case {
        const char *name;
        QByteArray bytes;
        bool taken;
        const char *message;
    };
    const Case cases[] = {
        {"icon", ico, true, ""},
        {"random bytes", QByteArray("\x00\x00\x01\x00garbage-garbage", 19), false, "Файл не является иконкой"},
        {"empty", QByteArray(), false, "Файл не является иконкой"},
        {"over 1 MB", big, false, "слишком велик"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("x.ico"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TChangeIconURLForm dialog{QByteArray()};
        QStringList messages;
        dialog.ShowMessage = [&messages](const QString &text) { messages << text; };
        dialog.ChooseFile = [path] { return path; };
        EXPECT_FALSE(dialog.OkButton->isEnabled());
        dialog.Button1->click();
        EXPECT_EQ(dialog.OkButton->isEnabled(), c.taken);
        EXPECT_EQ(dialog.NewIcon(), c.taken ? c.bytes : QByteArray());
        if (c.taken) {
            EXPECT_TRUE(messages.isEmpty());
            dialog.OkButton->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.message))) << messages[0].toStdString();
        }
    }
    // cancelling the file choice picks nothing
    TChangeIconURLForm dialog(ico);
    dialog.ChooseFile = [] { return QString(); };
    dialog.Button1->click();
    EXPECT_FALSE(dialog.OkButton->isEnabled());
    EXPECT_TRUE(dialog.NewIcon().isEmpty());
}

} // namespace
