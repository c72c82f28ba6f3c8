// The check box whose caption wraps: narrower than its caption's line it takes more lines (so the page it
// stands on keeps its width), and a click anywhere on its caption toggles it.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/WrappingCheckBox.h"

#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

TEST(WrappingCheckBoxTest, ANarrowBoxWrapsItsCaptionAndTogglesFromItsLastLine)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *box = new qx::WrappingCheckBox(
        QString::fromUtf8("&Считать папку со слешем в конце и без него одной страницей (http://site.ru/folder и "
                          "http://site.ru/folder/)"));
    auto *below = new QWidget;
    below->setFixedHeight(10);
    layout->addWidget(box);
    layout->addWidget(below);
    layout->addStretch();
    const QSize line = box->sizeHint();
    EXPECT_EQ(box->heightForWidth(line.width()), line.height());
    EXPECT_LT(box->minimumSizeHint().width(), line.width() / 3);
    EXPECT_LE(page.minimumSizeHint().width(), box->minimumSizeHint().width() + 2 * layout->contentsMargins().left());

    page.resize(line.width() / 3, 400);
    page.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return box->width() < line.width() / 2; }));
    EXPECT_GE(box->height(), box->heightForWidth(box->width()));
    EXPECT_GE(box->height(), 3 * line.height() - 6) << "three lines at least";
    EXPECT_LE(box->geometry().bottom(), below->geometry().top()) << "the lines push what follows down";
    // The caption's last line toggles it, like the box.
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() - 4));
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_FALSE(box->isChecked());

    // Wide enough, it is one line again.
    page.resize(line.width() + 40, 400);
    ASSERT_TRUE(qx::test::WaitFor([&] { return box->width() >= line.width(); }));
    EXPECT_EQ(box->height(), line.height());
}
