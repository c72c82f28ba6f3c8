// The content analysis as the program opens it: from the main window's analysis menu, a page analysed
// against the loopback site, the window closed through its tab; and the stop-word editor from the
// settings menu.
#include "ContentWindowFixture.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "texttools/ui/content/StopWordsForm.h"
#include "foundation/helpers/UrlHistoryFile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

using ContentWindowShell = ContentWindowFixture;

// The main form builds the analysis window here, so the fixture's m_window stays empty and only
// its data folder, site and recorded hooks are used. The inner block destroys the main form before
// the history file is read and the factories are emptied.
TEST_F(ContentWindowShell, OpenedFromTheMenuAnalysesAndCloses)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    // Registration fills the window's factory and that of command N39, so it has to come before
    // the menu is used. The last two lines put empty factories in their place.
    qx::RegisterContentAnalizWindow();
    {
        TQuorvexAppForm main;
        main.show();
        QAction *open = main.findChild<QAction *>("N37");
        ASSERT_NE(open, nullptr);
        open->trigger();
        auto *window = qobject_cast<TContentAnalizForm *>(main.ServiceWindow(qx::kServiceContentAnaliz));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(main.GetActiveFormType(), qx::kServiceContentAnaliz);
        window->URLBox->setEditText(m_site.url("/"));
        window->SpeedButton1->click();
        ASSERT_TRUE(qx::test::WaitFor([&] { return !window->Worker() && qx::LiveWorkers() == 0; }));
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        EXPECT_EQ(window->Lists[3]->model()->index(0, 0).data().toString(), "слон");

        // The settings menu's stop-word command opens the editor modally.
        bool editorShown = false;
        // Queued before the trigger on purpose: trigger() does not return while the modal editor
        // is open, and the editor's own event loop is what runs this timer. Queued afterwards,
        // nothing would close the dialog.
        QTimer::singleShot(0, [&] {
            if (auto *editor = qobject_cast<TStopWordsForm *>(QApplication::activeModalWidget())) {
                editorShown = true;
                editor->reject();
            }
        });
        QAction *stopWords = main.findChild<QAction *>("N39");
        ASSERT_NE(stopWords, nullptr);
        stopWords->trigger();
        EXPECT_TRUE(editorShown);

        // Taken while the window is alive; it turns null when the widget is destroyed, where the
        // plain pointer would dangle.
        QPointer<QWidget> gone(window);
        main.MDInavigate->currentSubWindow()->close();
        ASSERT_TRUE(qx::test::WaitFor([&] { return gone.isNull(); }));
        EXPECT_EQ(main.ServiceWindow(qx::kServiceContentAnaliz), nullptr);
    }
    EXPECT_EQ(qx::LoadUrlHistory(path("projects/list/full_sites_complex_check.inc")), QStringList{m_site.url("/")});
    qx::RegisterServiceFactory(qx::kServiceContentAnaliz, {});
    qx::RegisterCommandFactory("N39", {});
}
