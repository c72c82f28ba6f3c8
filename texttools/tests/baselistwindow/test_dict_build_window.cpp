// The dictionary window's build from the system's open dictionaries and its messages, driven through the
// real widgets and the real message boxes: a missing Debian package, a Stop, a build that closes the
// window with the synonymizer's files in place, and a download whose failed file tells its whole reason.
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "texttools/synonymizer/DictDownloadStrings.h"
#include "web/fetch/FetchStrings.h"
#include "texttools/tests/dictdownload/DictServer.h"
#include "texttools/ui/baselist/BaseListHooks.h"
#include "shell/services/ServiceTypes.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceWindow.h"
#include "texttools/synonymizer/Synonimizer.h"
#include "texttools/synonymizer/SynonimizerWindowModel.h"
#include "texttools/ui/baselist/FilesDownloaderForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Answers the next real message box with its default button once it shows, keeping its text.
void answerMessageBox(QString *text)
{
    QTimer::singleShot(20, [text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return answerMessageBox(text);
        *text = box->text();
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->reject();
    });
}

// Answers the gate's question box with Yes once it shows, keeping its text.
void answerQuestion(QString *text)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
        QTimer::singleShot(20, [text] { answerQuestion(text); });
        return;
    }
    *text = box->text();
    box->button(QMessageBox::Yes)->click();
}

// Runs `act` on the dictionary window once it shows modally.
void whenModalForm(std::function<void(TFilesDownloaderForm *)> act)
{
    QTimer::singleShot(20, [act] {
        auto *form = qobject_cast<TFilesDownloaderForm *>(QApplication::activeModalWidget());
        if (form && form->isVisible())
            act(form);
        else
            whenModalForm(act);
    });
}

const QStringList kSlice = {"дом<*>", "здание<*>", "строение<*>", "дворец<*>", "новый<*>", "свежий<*>"};

class DictBuildWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QUORVEX_HOME", m_root.path().toUtf8());
        m_store = std::make_unique<qx::TSettingsStore>(m_root.path() + "/dataparam.ini");
        qx::TSettingsStore::SetInstance(m_store.get());
        qx::DefaultBaseListHooks() = {}; // the real message boxes
        QFile th(m_root.path() + "/th.dat");
        ASSERT_TRUE(th.open(QIODevice::WriteOnly));
        // Each synonym lists its head back: a sense common to both.
        th.write("UTF-8\nдом|1\n(синоним)|здание|строение|дворец\nновый|1\n(синоним)|свежий\n"
                 "здание|1\n(синоним)|дом|строение\nстроение|1\n(синоним)|дом|здание\n"
                 "дворец|1\n(синоним)|дом|здание\nсвежий|1\n(синоним)|новый\n");
        th.close();
        // A lister that never answers until it is stopped.
        QFile stall(m_root.path() + "/stall.sh");
        ASSERT_TRUE(stall.open(QIODevice::WriteOnly));
        stall.write("#!/bin/sh\nexec sleep 120\n");
        stall.close();
        stall.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        qx::TSettingsStore::SetInstance(nullptr);
        EXPECT_EQ(qx::LiveWorkers(), 0);
    }
    qx::opendicts::Sources slice() const
    {
        qx::opendicts::Sources s = qx::opendicts::DefaultSources(0);
        s.thesaurus = m_root.path() + "/th.dat";
        s.patterns = kSlice;
        return s;
    }
    QString path(const QString &rel) const { return m_root.path() + "/projects/" + rel; }

    QTemporaryDir m_root;
    std::unique_ptr<qx::TSettingsStore> m_store;
};

} // namespace

TEST_F(DictBuildWindow, BuildsStopsAndTellsWhatIsMissing)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    TFileToLoaderDictsDWChecker checker(0, m_root.path());
    checker.Hooks().ask = [](const QString &) { return true; };
    checker.Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        TFilesDownloaderForm form(&c);
        form.show();
        QAbstractItemModel *model = form.List->model();
        EXPECT_EQ(form.Button3->text(), QString("Со&брать из словарей системы"));

        // A Debian package missing: the box names it, nothing runs.
        form.BuildSources = slice();
        form.BuildSources.thesaurus = m_root.path() + "/none.dat";
        QString told;
        answerMessageBox(&told);
        form.Button3->click();
        EXPECT_TRUE(qx::test::WaitFor([&] { return !told.isEmpty(); }));
        EXPECT_TRUE(told.contains("mythes-ru")) << told.toStdString();
        EXPECT_FALSE(told.contains("apertium-rus-ukr"));
        EXPECT_TRUE(form.MayClose());
        EXPECT_FALSE(form.ProgressBar1->isVisible());

        // A build that hangs in its lister: the window stays, Stop ends it with the stop text.
        form.BuildSources = slice();
        form.BuildSources.lister = m_root.path() + "/stall.sh";
        form.Button3->click();
        EXPECT_TRUE(form.Building());
        EXPECT_EQ(form.windowTitle(), "Сборка словарей") << "a build downloads nothing";
        EXPECT_TRUE(form.ProgressBar1->isVisible());
        EXPECT_TRUE(form.Button1->isEnabled());
        EXPECT_FALSE(form.Button2->isEnabled());
        EXPECT_FALSE(form.Button3->isEnabled());
        EXPECT_TRUE(qx::test::WaitFor([&] { return model->data(model->index(0, 2)).toString() == "Сборка 0%"; }));
        form.close();
        EXPECT_TRUE(form.isVisible());
        told.clear();
        answerMessageBox(&told);
        form.Button1->click();
        EXPECT_TRUE(qx::test::WaitFor([&] { return !told.isEmpty(); }));
        EXPECT_EQ(told, QString("Выполнение прервано по принуждению.."));
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.MayClose());
        EXPECT_TRUE(form.Button3->isEnabled());
        EXPECT_EQ(model->data(model->index(0, 2)).toString(), QString("Выполнение прервано по принуждению.."));
        EXPECT_EQ(model->data(model->index(0, 2), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        EXPECT_FALSE(QFile::exists(path("phpmorphy/dicts/common_aut.ru_ru.bin")));

        // The build: the window closes with success once the files are in place.
        form.BuildSources = slice();
        form.Button3->click();
        EXPECT_TRUE(qx::test::WaitFor([&] { return !form.isVisible(); }, std::chrono::minutes(2)));
        return form.Success();
    };
    EXPECT_TRUE(checker.ChekForStartSynonimizerService(true));
    for (const char *name : {"common_aut.ru_ru.bin", "gram_list.ru_ru.bin", "gramtab_txt_.ru_ru.bin",
                             "morph_data.ru_ru.bin", "predict_aut.ru_ru.bin"})
        EXPECT_TRUE(qx::dicts::CheckFileFormat(path("phpmorphy/dicts/") + name, name, true)) << name;
    EXPECT_TRUE(qx::dicts::CheckFileFormat(path("synlib/base/ru_sdb.db"), "ru_sdb.db", true));
    EXPECT_EQ(dictfix::readAll(path("synlib/baselist.bin")),
              QString("(=a:(ru_sdb.db=d:(name=General)d:(readonly=1)d:(active=1)))").toUtf8());
}

TEST_F(DictBuildWindow, FailedDownloadTellsEachFilesWholeReason)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the signed index is made by a child process
    dictfix::DictServer s;
    // The index describes other bytes for the automaton: that file fails its check.
    s.Publish({{"common_aut.ru_ru.bin", QByteArray("other bytes")}});
    auto checker = s.Checker(0);
    QString told;
    QString tip;
    checker->Hooks().window = [&](TFileToLoaderDictsDWChecker &c) {
        TFilesDownloaderForm form(&c);
        form.show();
        answerMessageBox(&told);
        form.Button2->click();
        EXPECT_TRUE(qx::test::WaitFor([&] { return !told.isEmpty(); }));
        QAbstractItemModel *model = form.List->model();
        tip = model->data(model->index(0, 2), Qt::ToolTipRole).toString();
        EXPECT_TRUE(form.isVisible());
        form.close();
        return form.Success();
    };
    EXPECT_FALSE(checker->ChekForStartSynonimizerService(true));
    // The reason (here the fetch's own: the body is longer than the index says) in full, in the message
    // and on the status cell; the other dictionaries of the set are not installed without it, and say so.
    EXPECT_TRUE(told.startsWith("5 не загружены!")) << told.toStdString();
    EXPECT_TRUE(tip.contains(qx::ProgramText(qx::str::fetch_too_large, {qx::ProgramText(qx::str::fetch_size_bytes, {"11"})})))
        << tip.toStdString();
    EXPECT_TRUE(told.contains("common_aut.ru_ru.bin: " + tip)) << told.toStdString();
    EXPECT_TRUE(told.endsWith("gram_list.ru_ru.bin, gramtab_txt_.ru_ru.bin, morph_data.ru_ru.bin, predict_aut.ru_ru.bin: " +
                              QString(qx::str::dictsnotplacedset)))
        << told.toStdString();
}

// A new user on a fresh data root: the synonymizer, opened from the main menu, asks (a real question box)
// whether to build the files from the system's dictionaries; Yes opens the dictionary window with the
// build under way, and the synonymizer opens ready and rewrites a text with the built morphology and base.
TEST_F(DictBuildWindow, FreshInstallBuildsAndTheSynonymizerRewrites)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QDir().mkpath(m_root.path() + "/projects/sitemap");
    qx::DefaultBaseListHooks() = {};
    qx::dicts::DefaultDictDownloadHooks() = {};
    qx::dicts::DefaultDictDownloadHooks().sources = [this](int) { return slice(); };
    qx::RegisterSynonimizerWindow();
    qx::RegisterSynBaseListWindows();
    {
        TQuorvexAppForm main;
        main.show();
        QAction *open = main.findChild<QAction *>("N198");
        ASSERT_NE(open, nullptr);
        QString question;
        QTimer::singleShot(20, [&] { answerQuestion(&question); });
        bool built = false;
        whenModalForm([&](TFilesDownloaderForm *form) {
            // No click: the answer started the build.
            built = qx::test::WaitFor([&] { return form->Building() || !form->isVisible(); });
            if (!built)
                form->reject();
        });
        open->trigger();
        EXPECT_EQ(question, QString(qx::str::dictsbuildorloadquestion));
        EXPECT_TRUE(built);
        auto *window = qobject_cast<TSynonimizerTextForm *>(main.ServiceWindow(qx::kServiceSynonimizer));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Model().Initializing(); }));
        TSynonimizer &engine = window->Model().Engine();
        ASSERT_EQ(engine.InitState(), 2) << engine.InitError().toStdString();
        ASSERT_NE(engine.GetMorphy(), nullptr);
        engine.SetAllOptions(m_store->Snapshot());
        // дом takes the one masculine synonym the slice knows, never a neuter one (здание, строение).
        const QString result = engine.SinonimizeText(QStringLiteral("В новом доме светло."));
        EXPECT_EQ(result, "В свежем дворце светло.");
        QPointer<QWidget> gone(window);
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(qx::test::WaitFor([&] { return gone.isNull(); }));
    }
    qx::RegisterServiceFactory(qx::kServiceSynonimizer, {});
    qx::RegisterSynonimizerGate({});
    qx::dicts::DefaultDictDownloadHooks() = {};
}
