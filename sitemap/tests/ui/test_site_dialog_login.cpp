// The site dialog over a site whose stored FTP login cannot be read back (the key of stored secrets is
// damaged): the dialog says why at the login, OK keeps the stored login, and a login typed anew that
// cannot be protected is refused with the cause in the program's message box.
#include "foundation/core/DelphiFormat.h"
#include "foundation/locale/CommonStrings.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/SecretKeyDamage.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/lib/SiteMapWindowModel.h"
#include "sitemap/lib/SitemapStrings.h"
#include "sitemap/ui/AddSiteMapURLNewForm.h"
#include "web/tests/AnswerMessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SiteDialogLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        m_root = m_dir.path() + "/";
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace

TEST_F(SiteDialogLogin, AStoredLoginThatCannotBeReadIsSaidAndKept)
{
    {
        TSiteMapItemsNew list(m_root);
        TSiteMapItemNew *site = list.AddURL("example.test");
        ASSERT_NE(site, nullptr);
        site->Generator.OutputFolder = m_root + "out/";
        TSiteMapFTPInfo &f = site->FTPInfo;
        f.UseFTP = true;
        f.Host = "127.0.0.1";
        f.Port = "21";
        f.UserName = "owner";
        f.Password = "S3cret-pass";
        ASSERT_TRUE(site->SaveParams());
        ASSERT_TRUE(site->SaveData());
    }
    qx::test::DamagedSecretKey damaged;
    qx::test::AnswerMessageBoxes boxes;
    {
        TSiteMapItemsNew list(m_root);
        list.LoadAll();
        TSiteMapItemNew *site = list.GetURL("example.test", -1);
        ASSERT_NE(site, nullptr);
        const QString problem = site->FTPInfo.LoginProblem();
        ASSERT_TRUE(damaged.NamesTheDamage(problem)) << qPrintable(problem);
        TAddSiteMapURLNewForm dialog(&list, site, m_root, QString());
        dialog.show();
        dialog.PageControl1->setCurrentIndex(2); // "FTP данные"
        EXPECT_EQ(dialog.FtpUser->text(), "");
        EXPECT_EQ(dialog.FtpPassword->text(), "");
        ASSERT_NE(dialog.FtpLoginNote, nullptr);
        EXPECT_TRUE(dialog.FtpLoginNote->isVisible());
        EXPECT_EQ(dialog.FtpLoginNote->text(), qx::Format(qx::str::stored_secret_unreadable, {qx::FormatArg::fromStr(problem)}));
        EXPECT_EQ(dialog.FtpUser->placeholderText(), qx::str::stored_secret_placeholder.Text());
        EXPECT_EQ(dialog.FtpPassword->placeholderText(), qx::str::stored_secret_placeholder.Text());
        // OK with the login left empty keeps the stored one.
        dialog.Button2->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(boxes.Texts(), QStringList());
    }
    {
        TSiteMapItemsNew list(m_root);
        list.LoadAll();
        TSiteMapItemNew *site = list.GetURL("example.test", -1);
        ASSERT_NE(site, nullptr);
        TAddSiteMapURLNewForm dialog(&list, site, m_root, QString());
        dialog.show();
        // A password typed anew cannot be protected: the save is refused naming the site and the cause.
        dialog.FtpPassword->setText("other-pass");
        dialog.Button2->click();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(boxes.Texts().size(), 1);
        EXPECT_TRUE(boxes.Texts()[0].startsWith(qx::SmFormat(qx::str::smw_save_failed, {"example.test"})) &&
                    damaged.NamesTheDamage(boxes.Texts()[0]))
            << qPrintable(boxes.Texts()[0]);
        dialog.reject();
    }
    damaged.Restore();
    TSiteMapItemsNew list(m_root);
    list.LoadAll();
    TSiteMapItemNew *site = list.GetURL("example.test", -1);
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->FTPInfo.UserName, "owner");
    EXPECT_EQ(site->FTPInfo.Password, "S3cret-pass");
    EXPECT_EQ(site->FTPInfo.LoginProblem(), "");
    // With the login readable again the dialog has no note.
    TAddSiteMapURLNewForm dialog(&list, site, m_root, QString());
    EXPECT_TRUE(dialog.FtpLoginNote->isHidden());
    EXPECT_EQ(dialog.FtpUser->text(), "owner");
}
