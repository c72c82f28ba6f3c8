/*
 * Runs the real complex-analysis window against a loopback site and reads the outcome back from
 * the parameter tree and from ComplexItems.ini. A test writes its items first, then opens the
 * window, because the set has to be on disk by then; analysing comes only after that, since it
 * clicks widgets of the open window. The message hook stands between window and test: each text
 * goes to m_messages and the reply is whatever m_answer holds at that moment. Tearing down runs
 * the other way round, window first and base fixture last.
 */
#pragma once
// A data folder with the fake services (the scan fixture of the monitor), a loopback site with a
// favicon, a parameter set written before the window opens, and the window's messages recorded and
// answered.
#include "audits/complex/ComplexCheckItems.h"
#include "audits/ui/complex/FullSeoAnalizForm.h"
#include "foundation/testsupport/WaitFor.h"
#include "foundation/threads/ThreadObject.h"
#include "sitemonitor/tests/scan/ScanFixture.h"
#include "web/tests/fakes/FakeHttpService.h"

#include "foundation/ini/IniFile.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTreeView>

class Loopback : public qx::NameLookup {
public:
    QString IPv4Of(const QString &) override { return "127.0.0.1"; }
    QString NameOf(const QString &ip) override { return ip == "127.0.0.1" ? "localhost" : QString(); }
};

class ComplexWindowFixture : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        qx::SetNameLookup(&m_loopback);
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/icons"));
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list"));
        m_store->SetValue("FullSeoAnalizSiteComplex", "SleepConnect", "0");
        m_site.routeBody("/", "text/html",
                         "<html><head><title>t</title><link rel=\"icon\" href=\"/favicon.ico\"></head><body>x</body></html>");
        m_site.routeBody("/favicon.ico", "image/x-icon", Icon());
        // The lambda captures this fixture, so the hook must not outlive it; TearDown replaces it
        // with an empty one.
        TFullSeoAnalizForm::SetMessageHook([this](const QString &text, bool) {
            m_messages << text;
            return m_answer;
        });
    }
    void TearDown() override
    {
        // The window goes while the hook and the base fixture's services still exist, so a message
        // or a store access during its destruction still finds them.
        m_window.reset();
        TFullSeoAnalizForm::SetMessageHook({});
        ScanFixture::TearDown();
    }
    // A 16x16 PNG favicon.
    static QByteArray Icon()
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(200, 30, 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Items written to the set's file before the window opens: name, section, numeric, id, ticked.
    struct Item {
        const char *name, *section;
        bool numeric;
        uint8_t id;
        bool ticked = true;
        const char *script = "";
    };
    void writeItems(std::initializer_list<Item> items)
    {
        TComplexCheckItems set(m_folder, "");
        set.ItemsFile().WriteString("HSq", "h", "1");
        for (const Item &i : items) {
            TComplexCheckItem *item = set.AddComplexItem(QString::fromUtf8(i.name), true);
            // The numeric flag picks which of two fields receives the id: {"IP сайта", "Info",
            // false, 2} sets FStringAction to 2 and leaves FAction alone.
            item->FNumeric = i.numeric;
            (i.numeric ? item->FAction : item->FStringAction) = i.id;
            item->FSection = QString::fromUtf8(i.section);
            item->FChecked = i.ticked;
            item->SetfScript(QString::fromUtf8(i.script));
            item->FModified = true;
            ASSERT_TRUE(item->SaveData());
        }
    }
    TFullSeoAnalizForm *open()
    {
        m_window = std::make_unique<TFullSeoAnalizForm>();
        m_window->resize(900, 600);
        m_window->show();
        // EXPECT, not ASSERT: a fatal assertion returns without a value and would not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(qx::test::WaitFor([&] { return m_window->LoadState() == TServiceWindow::Loaded; }));
        return m_window.get();
    }
    // Destroying the window must also end its workers; one still alive here fails the test.
    void close()
    {
        m_window.reset();
        EXPECT_EQ(qx::LiveWorkers(), 0);
    }
    // Types `url` into the box and starts; waits for the scan's end.
    void analyse(const QString &url)
    {
        m_window->URLBox->setEditText(url);
        m_window->SpeedButton1->click();
        // Two waits, as the scan can be reported over while a worker thread is still finishing. A
        // timeout leaves only this helper, not the calling test.
        ASSERT_TRUE(qx::test::WaitFor([&] { return !m_window->ScanRunning(); }));
        ASSERT_TRUE(qx::test::WaitFor([] { return qx::LiveWorkers() == 0; }));
    }
    // Searches section by section and returns the first row with that text, or an invalid index
    // when there is none.
    QModelIndex paramIndex(const char *name) const
    {
        QAbstractItemModel *m = m_window->uList->model();
        for (int s = 0; s < m->rowCount(); ++s) {
            const QModelIndex section = m->index(s, 0);
            for (int r = 0; r < m->rowCount(section); ++r)
                if (m->index(r, 0, section).data().toString() == QString::fromUtf8(name))
                    return m->index(r, 0, section);
        }
        return {};
    }
    // Flattens the tree in display order, with section names in brackets, so one list comparison
    // checks both grouping and order.
    QStringList paramTexts() const
    {
        QStringList out;
        QAbstractItemModel *m = m_window->uList->model();
        for (int s = 0; s < m->rowCount(); ++s) {
            const QModelIndex section = m->index(s, 0);
            out << "[" + section.data().toString() + "]";
            for (int r = 0; r < m->rowCount(section); ++r)
                out << m->index(r, 0, section).data().toString();
        }
        return out;
    }
    QString itemsValue(const QString &name, const char *key) const
    {
        const TMemIniFile ini(m_folder + "ComplexItems.ini");
        for (const QString &section : ini.ReadSections())
            if (ini.ReadString(section, "Name", QString()) == name)
                return ini.ReadString(section, key, QString());
        return "<none>";
    }

    Loopback m_loopback;
    qx::TFakeHttpService m_site;
    std::unique_ptr<TFullSeoAnalizForm> m_window;
    QStringList m_messages;
    bool m_answer = true;
};
