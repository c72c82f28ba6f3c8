// The proxy checker window and its check-run dialog under the offscreen platform.
#include "foundation/core/AtomicFile.h"
#include "foundation/testsupport/ClosedPort.h"
#include "foundation/testsupport/FileSizeLimit.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "web/proxy/ProxyWindowHooks.h"
#include "web/proxycheck/ProxyCheckerList.h"
#include "web/proxycheck/ProxyCheckStrings.h"
#include "web/proxycheck/ProxyCheckerItem.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "web/tests/fakes/FakeHttpService.h"
#include "web/ui/proxycheck/CheckProxyProcessForm.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"
#include "web/ui/proxy/AddNewProxyListForm.h"
#include "web/ui/proxy/SaveProxyListForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <numeric>

namespace {

class CheckerWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_tmp.path() + "/config").toUtf8()); // the key of sealed passwords
        ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/projects/list"));
        m_store = std::make_unique<qx::TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        m_store->SetValueOf("CheckBox40", "0"); // no location look-ups: nothing leaves the machine
        // Nor a check: a SOCKS proxy would be asked to connect to the stated default.
        m_store->SetEndpoint(QLatin1String(qx::kProxyCheckTargetEndpoint), QStringLiteral("http://127.0.0.1:1/"));
        qx::TSettingsStore::SetInstance(m_store.get());
    }
    void TearDown() override { qx::TSettingsStore::SetInstance(nullptr); }

    // Runs `act` once a modal widget of type T is up.
    template <class T>
    void whenShown(std::function<void(T *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(w);
            }
        });
        timer->start();
    }

    QTemporaryDir m_tmp;
    std::unique_ptr<qx::TSettingsStore> m_store;
};

TEST_F(CheckerWindows, OpenedFromTheListWindowItChecksItsProxiesByItself)
{
    qx::TFakeHttpService peer; // hands every page on: a working HTTP proxy
    peer.routeBody("~.*", "text/plain", "page");
    qx::RegisterProxyCheckerWindow();
    const QString port = QString::number(peer.port());
    QVector<qx::ProxyCheckEntry> proxies = {{"127.0.0.1", port, 0, "", ""}, {"127.0.0.1", port, 0, "u", "p"},
                                            {"127.0.0.1", "1", 2, "", ""}};
    bool checked = false;
    QStringList status;
    whenShown<TCheckProxyServiceForm>([&](TCheckProxyServiceForm *form) {
        EXPECT_EQ(form->Controller().Model().rowCount(), 3);
        form->Timer1->setInterval(10); // the one-second start, shortened
        whenShown<TCheckProxyProcessForm>([&](TCheckProxyProcessForm *run) {
            EXPECT_TRUE(run->Button2->isEnabled());
            EXPECT_FALSE(run->ComboBox1->isEnabled()); // no result files: their options are off
            // The line format is shown whole, not scrolled to its end (the field keeps 7 px beside its text).
            EXPECT_GE(run->Edit1->width() - run->Edit1->fontMetrics().horizontalAdvance(run->Edit1->text()), 7);
            run->Button2->click();
            EXPECT_FALSE(run->Closable());
            run->reject(); // refused while the run goes
            EXPECT_TRUE(run->isVisible());
        });
        auto *watch = new QTimer(form);
        watch->setInterval(5);
        QObject::connect(watch, &QTimer::timeout, form, [&, form, watch] {
            if (QApplication::activeModalWidget() != form || form->Controller().Counts().working + form->Controller().Counts().failed < 3)
                return;
            watch->stop();
            checked = true;
            form->UpdateCounts();
            for (QLabel *l : form->st)
                status << l->text();
            form->close();
        });
        watch->start();
        // An upper bound: a run that never ends closes everything and the test fails on `checked`.
        QTimer::singleShot(qx::test::kWaitBound, form, [form] {
            if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != form)
                modal->hide();
            form->close();
        });
    });
    ASSERT_TRUE(qx::ShowProxyCheckerWindow(proxies));
    EXPECT_TRUE(checked);
    EXPECT_EQ(status, (QStringList{"Серверов 3", "Рабочих серверов: 2", "Не рабочих серверов: 1", "Http: 2, SOCKS4: 0, SOCKS5: 1"}));
    qx::SetProxyCheckerWindowHook({});
}

// Where a run writes its result files, as a table: a folder whose file the disk cannot take, one that is
// not there yet, one that cannot be made, and none named. A real message box names the file and the cause
// (or asks for a folder), and the dialog stays open with its start button back; a folder not there yet is
// made. Before, a line the disk refused was lost and a folder not there was skipped, and either run closed
// as if all was written.
TEST_F(CheckerWindows, ARunWritesItsResultFilesOrSaysWhyNot)
{
    const QString full = m_tmp.path() + "/full";
    ASSERT_TRUE(QDir().mkpath(full + "/wrong"));
    ASSERT_TRUE(QFile::link("/dev/full", full + "/wrong/HTTP.txt"));
    const QString aFile = m_tmp.path() + "/a-file";
    {
        QFile f(aFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    qx::test::ClosedPort closed;
    const QString port = QString::number(closed.Port());
    struct Case {
        const char *what;
        QString folder;
        QString message; // empty: the run ends without one, its line written
        bool causeAfter; // the message goes on with the system's reason
        bool checked;    // the proxy got its result
    } cases[] = {
        {"a file the disk cannot take", full,
         "Результат проверки не записан в файл " + full + "/wrong/HTTP.txt: " + QString::fromLocal8Bit(strerror(ENOSPC)), false, true},
        {"a folder not there yet", m_tmp.path() + "/new/results", {}, false, true},
        {"a folder that cannot be made", aFile + "/results",
         "Результат проверки не записан в файл " + aFile + "/results/wrong/HTTP.txt: ", true, true},
        {"no folder named", "", qx::str::chproxy_no_result_folder.Text(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TCheckProxyServiceForm form;
        form.show();
        form.Controller().ClearAll(); // the case before kept its list
        ASSERT_TRUE(form.AddServer("127.0.0.1", port, "", "", 0)); // a failed proxy
        qx::test::AnswerMessageBoxes boxes;
        bool stayedOpen = false, ended = false;
        whenShown<TCheckProxyProcessForm>([&](TCheckProxyProcessForm *run) {
            run->CheckBox1->setChecked(true);
            run->ComboBox1->setEditText(c.folder);
            QObject::connect(run, &QDialog::finished, run, [&] { ended = true; });
            run->Button2->click();
            auto *watch = new QTimer(run);
            watch->setInterval(5);
            QObject::connect(watch, &QTimer::timeout, run, [&, run, watch] {
                if (boxes.Texts().isEmpty() || QApplication::activeModalWidget() != run)
                    return;
                watch->stop();
                stayedOpen = run->isVisible() && run->Button2->isEnabled() && run->Closable();
                run->close();
            });
            watch->start();
        });
        form.Command("CheckAll")->trigger();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
            EXPECT_TRUE(ended);
            QFile written(c.folder + "/wrong/HTTP.txt");
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), "127.0.0.1:" + port.toLatin1() + "\r\n");
        } else {
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(boxes.Texts().size(), 1);
            if (c.causeAfter)
                EXPECT_TRUE(boxes.Texts()[0].startsWith(c.message) && boxes.Texts()[0].size() > c.message.size())
                    << boxes.Texts()[0].toStdString();
            else
                EXPECT_EQ(boxes.Texts()[0], c.message);
        }
        EXPECT_EQ(form.Controller().Counts().failed, c.checked ? 1 : 0);
        form.close();
    }
}

// "Check all" over servers that were all checked before asks whether to check them again instead of
// doing nothing and saying nothing; Yes resets their results and opens the run.
TEST_F(CheckerWindows, CheckingOnlyCheckedServersAsksToCheckThemAgain)
{
    qx::test::AnswerMessageBoxes boxes(QMessageBox::No);
    TCheckProxyServiceForm form;
    form.show();
    ASSERT_TRUE(form.AddServer("127.0.0.1", "1", "", "", 0));
    form.Controller().Model().Item(0)->FTested = true;
    form.UpdateEnabling();
    bool runShown = false;
    whenShown<TCheckProxyProcessForm>([&](TCheckProxyProcessForm *run) {
        runShown = true;
        run->reject();
    });
    form.Command("CheckAll")->trigger();
    EXPECT_EQ(boxes.Texts(), QStringList{qx::str::chproxy_check_again.Text()});
    EXPECT_FALSE(runShown);
    EXPECT_TRUE(form.Controller().Model().Item(0)->FTested);

    boxes.SetAnswer(QMessageBox::Yes);
    form.Command("CheckAll")->trigger();
    EXPECT_EQ(boxes.Texts().size(), 2);
    EXPECT_TRUE(runShown);
    EXPECT_FALSE(form.Controller().Model().Item(0)->FTested);
    form.close();
}

TEST_F(CheckerWindows, SettingsAndHeaderLayoutComeBack)
{
    {
        TCheckProxyServiceForm form;
        form.show();
        EXPECT_FALSE(form.Command("CheckAll")->isEnabled());
        EXPECT_FALSE(form.Command("Options")->isEnabled()); // no settings window registered
        ASSERT_TRUE(form.AddServer("h1", "80", "", "", 0));
        EXPECT_FALSE(form.AddServer("h1", "80", "", "", 0));
        EXPECT_TRUE(form.Command("CheckAll")->isEnabled());
        EXPECT_FALSE(form.Command("Edit")->isEnabled());
        form.uList->setCurrentIndex(form.Controller().Model().index(0, 0));
        form.UpdateEnabling();
        EXPECT_TRUE(form.Command("Edit")->isEnabled());
        EXPECT_FALSE(form.Command("SelectWorking")->isEnabled());
        form.uList->setColumnHidden(6, true);
        form.uList->setColumnWidth(1, 99);
        form.Command("TM_3")->trigger();
        form.Command("BoldHost")->trigger();
        form.Command("IPView")->trigger();
        form.resize(640, 410);
        form.close();
    }
    TCheckProxyServiceForm again;
    EXPECT_EQ(again.Controller().Model().rowCount(), 1); // the list is kept with the window
    EXPECT_TRUE(again.uList->isColumnHidden(6));
    EXPECT_EQ(again.uList->columnWidth(1), 99);
    EXPECT_EQ(again.GetTimeOutCheck(), 800);
    EXPECT_TRUE(again.Command("TM_3")->isChecked());
    EXPECT_TRUE(again.Command("BoldHost")->isChecked());
    EXPECT_TRUE(again.Command("IPView")->isChecked());
    EXPECT_EQ(again.size(), QSize(640, 410));

    // A damaged header file leaves the designed columns.
    QFile header(again.HeaderFile());
    ASSERT_TRUE(header.open(QIODevice::WriteOnly) && header.write("garbage") > 0);
    header.close();
    TCheckProxyServiceForm third;
    EXPECT_FALSE(third.uList->isColumnHidden(6));
    EXPECT_EQ(third.uList->columnWidth(0), 115);
}

// The list is kept with the window: closed, or ended by quitting (no done()), with thousands of rows,
// results and all, it is back at the next opening; a password never stands in the file in the clear.
// Before, every row was gone without a word.
TEST_F(CheckerWindows, TheListIsBackAfterACloseOrAQuit)
{
    constexpr int kRows = 5000;
    {
        TCheckProxyServiceForm form;
        form.show();
        QVector<qx::ProxyCheckEntry> proxies;
        for (int i = 0; i < kRows; ++i)
            proxies.append({QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250), QString::number(1000 + i), i % 3,
                            i % 2 ? QStringLiteral("user%1").arg(i) : QString(), i % 2 ? QStringLiteral("secret\t%1").arg(i) : QString(),
                            QString()});
        ASSERT_EQ(form.AddServers(proxies), kRows);
        TProxyCheckerItem *checked = form.Controller().Model().Item(7);
        checked->FTested = checked->FWorks = true;
        checked->FGeoPlace = "Netherlands (NL), North Holland, Amsterdam";
        checked->FResponseTime = 0.25;
        TProxyCheckerItem *failed = form.Controller().Model().Item(8);
        failed->FTested = true;
        failed->FErrorText = "No connection:\tline one\nline two";
        form.close();
    }
    QFile kept(m_tmp.path() + "/projects/list/chprx_worklist.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_FALSE(kept.readAll().contains("secret"));
    kept.close();
    {
        TCheckProxyServiceForm again;
        qx::ProxyCheckerModel &model = again.Controller().Model();
        ASSERT_EQ(model.rowCount(), kRows);
        EXPECT_EQ(model.Item(4999)->FHost, "10.0.19.249");
        EXPECT_EQ(model.Item(4999)->FPort, "5999");
        EXPECT_EQ(model.Item(4999)->FProxyType, 4999 % 3);
        EXPECT_EQ(model.Item(4999)->FUser, "user4999");
        EXPECT_EQ(model.Item(4999)->FPass, "secret\t4999");
        EXPECT_TRUE(model.Item(7)->FTested && model.Item(7)->FWorks);
        EXPECT_EQ(model.Item(7)->FGeoPlace, "Netherlands (NL), North Holland, Amsterdam");
        EXPECT_EQ(model.Item(7)->FResponseTime, 0.25);
        EXPECT_TRUE(model.Item(8)->FTested && !model.Item(8)->FWorks);
        EXPECT_EQ(model.Item(8)->FErrorText, "No connection:\tline one\nline two");
        EXPECT_FALSE(model.Item(9)->FTested);
        EXPECT_EQ(again.Controller().Counts().working, 1);
        EXPECT_EQ(again.Controller().Counts().failed, 1);
        again.Controller().RemoveRows({0, 1});
        // Ended as quitting ends it: destroyed, never closed.
    }
    TCheckProxyServiceForm third;
    EXPECT_EQ(third.Controller().Model().rowCount(), kRows - 2);
}

// "Сохранить все сервера в файл" over an older list on a disk that cannot take the new one: the older
// list stays whole (it was truncated in place and the failure ignored), a real message box names the
// file and the cause; the header layout kept at closing stays whole too.
TEST_F(CheckerWindows, ASaveTheDiskCannotTakeLeavesTheOldListAndSaysWhy)
{
    const QString path = m_tmp.path() + "/servers.txt";
    const QByteArray old = "10.0.0.1:8080\r\n10.0.0.2:8080\r\n";
    ASSERT_TRUE(qx::SaveFileAtomic(path, old));
    QByteArray header;
    {
        TCheckProxyServiceForm form;
        form.show();
        for (int i = 0; i < 30; ++i)
            ASSERT_TRUE(form.AddServer(QStringLiteral("proxy%1.example").arg(i), "3128", "", "", 0));
        form.close();
        ASSERT_TRUE(qx::ReadWholeFile(form.HeaderFile(), header));
    }
    TCheckProxyServiceForm form;
    form.show();
    EXPECT_EQ(form.Controller().Model().rowCount(), 30); // kept with the window
    QStringList boxes;
    bool asked = false;
    whenShown<TSaveProxyListForm>([&](TSaveProxyListForm *dialog) {
        dialog->ChooseFile = [&] { return path; };
        // The overwrite question, then the failure: both real message boxes.
        auto *answer = new QTimer(&form);
        answer->setInterval(5);
        QObject::connect(answer, &QTimer::timeout, &form, [&, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxes << box->text();
            if (!asked) {
                asked = true;
                box->button(QMessageBox::Yes)->click();
            } else {
                answer->stop();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer->start();
        dialog->Button2->click();
    });
    {
        qx::test::ScopedFileSizeLimit full(64);
        form.Command("SaveAll")->trigger();
        form.uList->setColumnWidth(1, 77);
        form.close();
    }
    QByteArray now;
    ASSERT_TRUE(qx::ReadWholeFile(path, now));
    EXPECT_EQ(now, old);
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[1], "Файл " + path + " не сохранён: " + QString::fromLocal8Bit(strerror(EFBIG)));
    ASSERT_TRUE(qx::ReadWholeFile(form.HeaderFile(), now));
    EXPECT_EQ(now, header);
    EXPECT_EQ(QDir(m_tmp.path()).entryList({"servers*"}, QDir::Files | QDir::Hidden), QStringList{"servers.txt"});
}

} // namespace

// Proxies pasted into the add dialog while a row is selected: the selection grows by the new rows in one
// change (the window's enabling runs once, not once a row), the last new row has the focus, and the
// commands follow the selection; selecting the working servers marks exactly the scattered rows that
// work, again in one change.
TEST_F(CheckerWindows, PastedProxiesAreSelectedInOneChange)
{
    TCheckProxyServiceForm form;
    form.show();
    ASSERT_TRUE(form.AddServer("first.example", "80", "", "", 0));
    form.uList->setCurrentIndex(form.Controller().Model().index(0, 0));
    QString pasted;
    for (int i = 0; i < 600; ++i)
        pasted += QStringLiteral("10.1.%1.%2:3128\n").arg(i / 200).arg(i % 200);
    int changes = 0;
    QObject counting; // goes before the counter: the window outlives it
    QObject::connect(form.uList->selectionModel(), &QItemSelectionModel::selectionChanged, &counting, [&] { ++changes; });
    whenShown<TAddNewProxyListForm>([&](TAddNewProxyListForm *dialog) {
        dialog->SetText(pasted + "first.example:80\n");
        dialog->Button2->click();
    });
    form.Command("AddProxies")->trigger();
    ASSERT_EQ(form.Controller().Model().rowCount(), 601);
    EXPECT_EQ(changes, 1);
    QVector<int> all(601);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(form.SelectedRows(), all);
    EXPECT_EQ(form.FocusedRow(), 600);
    EXPECT_TRUE(form.Command("DeleteSelected")->isEnabled());
    EXPECT_FALSE(form.Command("Edit")->isEnabled());
    EXPECT_FALSE(form.Command("SelectAll")->isEnabled());
    EXPECT_EQ(form.st[0]->text(), "Серверов 601");

    QVector<int> working;
    for (int r = 3; r < 601; r += 7) {
        TProxyCheckerItem *item = form.Controller().Model().Item(r);
        item->FTested = true;
        item->FWorks = true;
        working << r;
    }
    form.Controller().Model().Item(4)->FTested = true; // failed: not marked
    form.UpdateEnabling();
    changes = 0;
    form.Command("SelectWorking")->trigger();
    EXPECT_EQ(form.SelectedRows(), working);
    EXPECT_EQ(form.FocusedRow(), working.last());
    EXPECT_LE(changes, 2); // the old selection dropped, the new one made
    EXPECT_TRUE(form.Command("SelectAll")->isEnabled());
}
