// One program per data folder: the lock in the folder, the hand-over to the holder's receiver, and the
// answerless holder.
#include "foundation/ipc/MessagesResiver.h"
#include "shell/services/CompanionLink.h"
#include "shell/services/DataFolderClaim.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qx;

namespace {

class DataFolderClaimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        // The holder's receiver is the one of this data folder.
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("QUORVEX_HOME"); }
    QTemporaryDir m_home, m_runtime;
    const QString m_title = QStringLiteral("QuorvexClaimTest_Hwnd");
};

} // namespace

TEST_F(DataFolderClaimTest, FirstOwnsSecondHandsOverOrFindsTheFolderInUse)
{
    TDataFolderLock first(m_home.path());
    ASSERT_EQ(first.Claim(m_title, 0), DataFolderClaim::Owner);
    EXPECT_TRUE(first.Held());

    // Nobody answers under the title: the folder is in use, and stays held by the first.
    TDataFolderLock second(m_home.path());
    EXPECT_EQ(second.Claim(m_title, 300), DataFolderClaim::InUse);
    EXPECT_FALSE(second.Held());

    // The holder's receiver takes the request.
    QStringList words;
    TMessagesResiver receiver;
    receiver.SetMessageTitle(m_title);
    receiver.OnGetStringMessage = [&](const QString &text) { words << text; };
    TDataFolderLock third(m_home.path());
    EXPECT_EQ(third.Claim(m_title, 5000), DataFolderClaim::HandedOver);
    EXPECT_FALSE(third.Held());
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(ParseCompanionWord(words.first()), CompanionWord::ShowMainWindow);
}

TEST_F(DataFolderClaimTest, AFreedFolderIsClaimedAgainAndOtherFoldersAreIndependent)
{
    QTemporaryDir other;
    {
        TDataFolderLock first(m_home.path());
        ASSERT_EQ(first.Claim(m_title, 0), DataFolderClaim::Owner);
        TDataFolderLock elsewhere(other.path());
        EXPECT_EQ(elsewhere.Claim(m_title, 0), DataFolderClaim::Owner);
    }
    TDataFolderLock again(m_home.path());
    EXPECT_EQ(again.Claim(m_title, 0), DataFolderClaim::Owner);
}
