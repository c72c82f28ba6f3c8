// The causes a set placement gives read in the program's language: its own words are program strings,
// the system's words stay as the system gave them.
#include "foundation/core/FileSetPlacement.h"
#include "foundation/core/PlacementTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

const char *const kPlacementWords[] = {"cannot create", "cannot write", "cannot read", "cannot replace", "cannot remove", "cannot open",
                                       "cannot lock", "cannot place", "being placed by another run"};

} // namespace

TEST(PlacementTexts, APlacementsCauseIsInTheProgramsLanguage)
{
    for (const char *english : kPlacementWords) {
        const QString text = qx::PlacementText(QString::fromLatin1(english));
        EXPECT_FALSE(text.isEmpty()) << english;
        EXPECT_NE(text, QString::fromLatin1(english)) << english; // the built-in Russian
    }
    EXPECT_EQ(qx::PlacementText("No space left on device"), "No space left on device");

    // A part whose place is taken by a folder with something in it: the placement fails, and its cause
    // holds the system's words and the placement's own in Russian, no English word of its own.
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(folder + "part1.xml/inside"));
    QString error;
    {
        qx::FileSetPlacement set(folder, "texts");
        QFile staged(set.Stage(folder + "part1.xml"));
        ASSERT_TRUE(staged.open(QIODevice::WriteOnly) && staged.write("<x/>") == 4);
        staged.close();
        EXPECT_FALSE(set.Place(&error));
    }
    EXPECT_TRUE(error.contains(folder + "part1.xml")) << error.toStdString();
    bool ownWords = false;
    for (const char *english : kPlacementWords) {
        EXPECT_FALSE(error.contains(QString::fromLatin1(english))) << error.toStdString();
        ownWords = ownWords || error.contains(qx::PlacementText(QString::fromLatin1(english)));
    }
    EXPECT_TRUE(ownWords) << error.toStdString();
}
