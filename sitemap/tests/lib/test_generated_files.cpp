// The generated-files tree of a site: groups by extension in finding order, sorting by each column,
// removing files and their emptied groups, and the upload lines of a selection.
#include "sitemap/lib/SiteMapGeneratedFilesModel.h"
#include "sitemap/lib/SiteMapItemsNew.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/testsupport/QStringPrinter.h"

#include <QBrush>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class GeneratedFilesTree : public OneSiteTest {
protected:
    void SetUp() override
    {
        OneSiteTest::SetUp();
        m_site->Generator.OutputFolder = m_out;
    }
    // A file of `size` bytes, `age` seconds old.
    void file(const QString &name, int size, int age)
    {
        const QString path = m_out + name;
        writeFile(path, QByteArray(size, 'x'));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }
    // The shown names, group by group: "group: name name".
    QStringList rows() const
    {
        QStringList out;
        for (int g = 0; g < m_model.rowCount(); ++g) {
            const QModelIndex group = m_model.index(g, 0);
            QStringList names;
            for (int f = 0; f < m_model.rowCount(group); ++f)
                names << m_model.index(f, 0, group).data().toString();
            out << group.data().toString() + ": " + names.join(' ');
        }
        return out;
    }
    QModelIndexList allFiles(const QString &group) const
    {
        QModelIndexList out;
        for (int g = 0; g < m_model.rowCount(); ++g)
            if (m_model.index(g, 0).data().toString() == group)
                for (int f = 0; f < m_model.rowCount(m_model.index(g, 0)); ++f)
                    out << m_model.index(f, 0, m_model.index(g, 0));
        return out;
    }

    TSiteMapGeneratedFilesModel m_model;
};

TEST_F(GeneratedFilesTree, GroupsSortsAndLosesEmptiedGroups)
{
    file("example.test_sitemap1.xml", 300, 30);
    file("example.test_sitemap1.xml.gz", 50, 10);
    file("example.test_sitemap2.xml", 100, 20);
    file("example.test_sitemap-index.xml", 100, 40);
    file("example.test_sitemap2.xml.gz", 70, 5);
    file("other.org_sitemap.xml", 10, 1); // another site's
    m_model.Load(m_site->Generator);
    EXPECT_EQ(m_model.FileCount(), 5);
    // Groups in the order their first file was found (the folder by name).
    EXPECT_EQ(rows(), QStringList({".xml: sitemap-index.xml sitemap1.xml sitemap2.xml", ".gz: sitemap1.xml.gz sitemap2.xml.gz"}));

    const QModelIndex group = m_model.index(0, 0);
    EXPECT_FALSE(m_model.IsFile(group));
    EXPECT_TRUE(m_model.IsFile(m_model.index(0, 0, group)));
    EXPECT_EQ(m_model.index(0, 1, group).data().toString(), "100 байт") << "sizes as byte texts";
    EXPECT_TRUE(m_model.index(0, 1).data().toString().isEmpty()) << "a group shows no size";
    EXPECT_EQ(group.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(240, 240, 240));

    // One sort by size: the largest first; equal sizes keep their order; the groups (all 0) too.
    m_model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringList({".xml: sitemap1.xml sitemap-index.xml sitemap2.xml", ".gz: sitemap2.xml.gz sitemap1.xml.gz"}));
    m_model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(rows(), QStringList({".xml: sitemap-index.xml sitemap2.xml sitemap1.xml", ".gz: sitemap1.xml.gz sitemap2.xml.gz"}));
    // Time: the newest first. Names ignore case; groups by their extension.
    m_model.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringList({".xml: sitemap2.xml sitemap1.xml sitemap-index.xml", ".gz: sitemap2.xml.gz sitemap1.xml.gz"}));
    m_model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(rows(), QStringList({".gz: sitemap1.xml.gz sitemap2.xml.gz", ".xml: sitemap-index.xml sitemap1.xml sitemap2.xml"}));

    // Upload lines in list order, only files that still exist.
    QModelIndexList xml = allFiles(".xml");
    QFile::remove(m_out + "example.test_sitemap2.xml");
    EXPECT_EQ(m_model.UploadLines({xml[2], xml[1], xml[0]}),
              QStringList({m_out + "example.test_sitemap-index.xml<<||>>sitemap-index.xml",
                           m_out + "example.test_sitemap1.xml<<||>>sitemap1.xml"}));

    m_model.RemoveFiles(allFiles(".gz"));
    EXPECT_EQ(rows(), QStringList({".xml: sitemap-index.xml sitemap1.xml sitemap2.xml"}));
    m_model.RemoveFiles({allFiles(".xml").at(1)});
    EXPECT_EQ(rows(), QStringList({".xml: sitemap-index.xml sitemap2.xml"}));
    EXPECT_EQ(m_model.FileCount(), 2);
}

} // namespace
