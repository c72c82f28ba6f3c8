// Theme icons: the desktop theme's picture when it has the name, the built-in theme's otherwise, the
// style's for a name neither has.
#include "foundation/ui/helpers/ThemeIcons.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Points Qt's icon lookup at a temporary folder holding a single theme with a single red icon. The
// search paths and theme name are global to the process, so they are saved first and put back
// after each test; otherwise later tests would look up icons in a folder that is gone.
class ThemeIcons : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_paths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        // A one-icon theme: document-save only.
        QDir().mkpath(m_dir.path() + QStringLiteral("/tiny/16x16/actions"));
        QFile index(m_dir.path() + QStringLiteral("/tiny/index.theme"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=tiny\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
        // Closed so that the text is on disk before an icon lookup reads the index.
        index.close();
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(m_dir.path() + QStringLiteral("/tiny/16x16/actions/document-save.png")));
        // Replaces the whole list rather than adding to it, so themes installed on the machine
        // cannot answer in place of the tiny one.
        QIcon::setThemeSearchPaths({m_dir.path()});
    }
    void TearDown() override
    {
        // Runs even when an assertion in SetUp() fails, which is why the old values are saved
        // before anything there can fail.
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }
    QTemporaryDir m_dir;
    QStringList m_paths;
    QString m_theme;
};

TEST_F(ThemeIcons, DesktopThemeFirstThenTheBuiltInOneThenTheStyle)
{
    QIcon::setThemeName(QStringLiteral("tiny"));
    const QIcon save = qx::ThemeIcon(QStringLiteral("document-save"), QStyle::SP_DialogSaveButton);
    EXPECT_EQ(save.name(), QStringLiteral("document-save"));
    // Name alone would not tell the themes apart, since both can use the same standard name; the
    // red pixel shows that the picture came from the temporary folder.
    EXPECT_EQ(save.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));

    // Not in the desktop's theme: the built-in picture, under its standard name, at every size asked.
    const QIcon play = qx::ThemeIcon(QStringLiteral("media-playback-start"), QStyle::SP_MediaPlay);
    EXPECT_EQ(play.name(), QStringLiteral("media-playback-start"));
    for (int size : {16, 24, 32, 48}) {
        const QImage image = play.pixmap(size).toImage();
        EXPECT_EQ(image.width(), size);
        EXPECT_GT(image.pixelColor(size / 2, size / 2).alpha(), 0) << size; // drawn, not empty
    }

    // The style's icon stands in here, so the result is not null but does not carry the name asked
    // for. Without a style picture to fall back on, the same name gives a null icon.
    const QIcon odd = qx::ThemeIcon(QStringLiteral("no-such-picture"), QStyle::SP_MediaPlay);
    EXPECT_FALSE(odd.isNull());
    EXPECT_NE(odd.name(), QStringLiteral("no-such-picture"));
    EXPECT_TRUE(qx::ThemeIcon(QStringLiteral("no-such-picture")).isNull());
}

TEST_F(ThemeIcons, NoThemeStillGivesEveryActionAnIcon)
{
    // No folder on the search path has this theme, so even document-save has to come from a
    // fallback.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    QWidget window;
    auto *save = new QAction(QStringLiteral("Save"), &window);
    save->setObjectName(QStringLiteral("SaveAction"));
    auto *run = new QAction(QStringLiteral("Run"), &window);
    run->setObjectName(QStringLiteral("RunAction"));
    // Actions are matched by object name. The last entry names an action the window does not have,
    // and it must not disturb the other two.
    qx::SetThemeIcons(&window, {{"SaveAction", "document-save", QStyle::SP_DialogSaveButton},
                                {"RunAction", "media-playback-start", QStyle::SP_MediaPlay},
                                {"MissingAction", "edit-copy", QStyle::SP_FileIcon}});
    EXPECT_FALSE(save->icon().isNull());
    EXPECT_EQ(run->icon().name(), QStringLiteral("media-playback-start"));
}

// Every picture the built-in theme has is drawn at each of its sizes.
TEST(BuiltInIconTheme, EveryPictureAtEverySize)
{
    qx::UseBuiltInIconTheme();
    const QStringList names = QDir(QStringLiteral(":/icons/quorvex/16x16/actions")).entryList({QStringLiteral("*.png")});
    // Guards the loop below, which would pass without checking anything if the listing came back
    // empty.
    EXPECT_GE(names.size(), 30);
    for (const QString &file : names)
        for (int size : {16, 24, 32, 48})
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/quorvex/%1x%1/actions/%2").arg(size).arg(file))) << file.toStdString();
}

} // namespace
