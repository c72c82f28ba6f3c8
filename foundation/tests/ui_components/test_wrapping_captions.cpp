// Captions that wrap: narrower than their line they take more lines (so the page they stand on keeps its
// width), a check box toggles from any line of its caption, and a caption beside its field stays on one
// line while the row has room.
#include "foundation/testsupport/WaitFor.h"
#include "foundation/ui/components/WrappingCaptions.h"
#include "foundation/ui/helpers/CaptionedRows.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// Lays real widgets out on a shown page and compares their sizes with the one-line size hint taken
// beforehand, so the expectations follow the font in use instead of fixed pixel heights. Each test
// resizes the page, waits until the layout has given the caption its new width, and only then
// reads heights and positions. The first works on a check box alone in a column, the second on
// labels in rows with fields.
TEST(WrappingCaptionsTest, ANarrowBoxWrapsItsCaptionAndTogglesFromItsLastLine)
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
    // The stretch takes the spare height of the 400 pixel page, so the box keeps the height its
    // caption needs and can be compared with one line at the end.
    layout->addStretch();
    const QSize line = box->sizeHint();
    EXPECT_EQ(box->heightForWidth(line.width()), line.height());
    EXPECT_LT(box->minimumSizeHint().width(), line.width() / 3);
    // The page may need no more than the box's own minimum plus the margins, the left one counted
    // twice for both sides.
    EXPECT_LE(page.minimumSizeHint().width(), box->minimumSizeHint().width() + 2 * layout->contentsMargins().left());

    page.resize(line.width() / 3, 400);
    page.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return box->width() < line.width() / 2; }));
    EXPECT_GE(box->height(), box->heightForWidth(box->width()));
    EXPECT_GE(box->height(), 3 * line.height() - 6) << "three lines at least";
    EXPECT_LE(box->geometry().bottom(), below->geometry().top()) << "the lines push what follows down";
    // The caption's last line toggles it, like the box.
    EXPECT_FALSE(box->isChecked());
    // Four pixels above the bottom edge is in the last wrapped line, well away from the indicator
    // at the top.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() / 2, box->height() - 4));
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_FALSE(box->isChecked());

    // Wide enough, it is one line again.
    page.resize(line.width() + 40, 400);
    ASSERT_TRUE(qx::test::WaitFor([&] { return box->width() >= line.width(); }));
    EXPECT_EQ(box->height(), line.height());
}

TEST(WrappingCaptionsTest, ACaptionBesideItsFieldWrapsOnlyWhereItsRowHasNoRoom)
{
    QWidget page;
    auto *rows = new qx::CaptionedRows(&page);
    auto *label = new qx::WrappingLabel(
        QString::fromUtf8("Максимальное количество одновременных потоков сканирования сайта"));
    auto *field = new QLineEdit(QStringLiteral("5"));
    auto *below = new QLineEdit(QStringLiteral("6"));
    rows->addRow(label, field);
    rows->addRow(new qx::WrappingLabel(QStringLiteral("Short")), below);
    const QSize line = label->sizeHint();
    EXPECT_EQ(line.height(), label->fontMetrics().height());
    // The page can be made narrower than the unwrapped caption, which the second half of the test
    // relies on.
    EXPECT_LT(page.minimumSizeHint().width(), line.width());

    page.resize(line.width() + 300, 200);
    page.show();
    ASSERT_TRUE(qx::test::WaitFor([&] { return label->width() >= line.width(); }));
    // Less than two lines, not exactly one, because the row may be as high as its field.
    EXPECT_LT(label->height(), 2 * line.height()) << "one line";
    EXPECT_EQ(field->x(), below->x()) << "the fields line up";
    // Of the 300 pixels beyond the caption's line, margins and spacing may use up less than 100.
    EXPECT_GT(field->width(), 200) << "the fields take the rest";

    // At two thirds of the line's width the whole page is narrower than the caption, so it has to
    // wrap whatever the field takes.
    page.resize(line.width() * 2 / 3, 300);
    ASSERT_TRUE(qx::test::WaitFor([&] { return label->width() < line.width(); }));
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(label->height(), 2 * line.height());
    EXPECT_LE(field->geometry().right(), page.width()) << "the field stays on the page";
    EXPECT_GE(below->y(), label->geometry().bottom()) << "the next row under the wrapped lines";
}
