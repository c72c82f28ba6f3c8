// The competitor search out of the box, as a new user meets it: a first start's data folder holds the
// starter engines and the engine script template. The window, opened from the main menu, lists the
// starter engines; a search asks each of them at its endpoint (loopback stand-ins answering in each
// engine's result-page layout) and fills its row without a question or an error; an engine added from
// the template through the engine dialog and the script editor searches too; and its script opens in
// the editor and compiles without errors. The program's own message boxes and dialogs throughout.
#include "foundation/core/DataFolder.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/tests/ui_competitors/CompetitorShell.h"
#include "positions/ui/competitors/AddEnginePositionForm.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "script/ui/editor/ScriptRedactorForm.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "web/cache/CashClass.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/WhenModalShows.h"
#include "web/tests/fakes/FakeServices.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <Qsci/qsciscintilla.h>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Three results in each engine's layout: 127.0.0.2, the user's 127.0.0.3 and 127.0.0.4 (loopback
// addresses where nothing listens, so the icon and value requests for them end at once).
QByteArray page(const char *engine)
{
    const QByteArray e(engine);
    QByteArray body;
    for (int i = 2; i <= 4; ++i) {
        const QByteArray url = "http://127.0.0." + QByteArray::number(i) + "/page";
        const QByteArray a = "<a href=\"" + url + "\">Result " + QByteArray::number(i) + "</a>";
        if (e == "yandex")
            body += "<li class=\"b-serp-item\">" + a + "</li>";
        else if (e == "google")
            body += "<h3 class=\"r\">" + a + "</h3>";
        else if (e == "rambler")
            body += "<a class=\"title n_title_" + QByteArray::number(i - 1) + "\" href=\"" + url + "\">R</a>";
        else if (e == "yahoo")
            body += "<div class=\"res\"><div class=\"abstr\">Result</div><span class=\"url\">" + url.mid(7) + "</span></div>";
        else if (e == "bing")
            body += "<div class=\"sb_tlst\">" + a + "</div>";
        else if (e == "mail")
            body += "<li class=\"num\">" + a + "</li>";
        else if (e == "aport")
            body += "<span class=\"title\">" + a + "</span>";
        else
            body += "<p>" + a + "</p>";
    }
    if (e == "google")
        body = "<div class=\"med\" id=\"res\">" + body + "</div>";
    else if (e == "bing")
        body = "<ul class=\"sb_results\" id=\"wg0\">" + body + "</ul>";
    else if (e == "aport")
        body = "<div class=\"entries\">" + body + "</div>";
    return "<html><body><a href=\"/about\">about</a>" + body + "</body></html>";
}

// The compile messages of the editor that are errors.
QStringList errorsOf(qx::TScriptRedactorForm *editor)
{
    QStringList out;
    QTreeWidget *log = editor->Messages();
    for (int i = 0; i < log->topLevelItemCount(); ++i) {
        const QString text = log->topLevelItem(i)->text(0);
        if (text.contains(QStringLiteral("Error"), Qt::CaseInsensitive))
            out << text;
    }
    return out;
}

// While it lives, every script editor that opens is compiled and closed; the errors it showed are kept.
struct CompileEveryEditor {
    QStringList errors;
    QStringList scripts;
    qx::test::OnEveryModal<qx::TScriptRedactorForm> editors{[this](qx::TScriptRedactorForm *editor) {
        scripts << editor->MM()->text();
        editor->Action(QStringLiteral("CompileAction"))->trigger();
        errors << errorsOf(editor);
        editor->close();
    }};
};

TEST(CompetitorSearchOutOfTheBox, StarterEnginesSearchAndAnEngineFromTheTemplateToo)
{
    // A first start: the shipped data tree copied into the data root.
    qx::test::CompetitorShell shell([](const QString &home) {
        ASSERT_TRUE(qx::CopyTreeNoOverwrite(QX_SOURCE_DIR "/projects", home + "/projects"));
    });
    ASSERT_TRUE(shell.Ready());
    qx::TSettingsStore &store = shell.Store();
    // The search engines the starter engines ask, one loopback stand-in for all.
    qx::TFakeHttpService engines;
    const std::pair<const char *, const char *> routes[] = {
        {"yandex", "~/yandsearch\\?text=.*"}, {"google", "~/search\\?hl=ru&q=.*"}, {"rambler", "~/srch\\?query=.*"},
        {"yahoo", "~/search\\?ei=utf-8.*"},   {"bing", "~/search\\?q=.*&filt=all.*"}, {"mail", "~/search\\?q=.*&ge=.*"},
        {"aport", "~/search\\?That=std.*"},    {"generic", "~/generic\\?q=.*"}};
    for (const auto &[engine, route] : routes)
        engines.routeBody(QString::fromLatin1(route), "text/html", page(engine));
    engines.routeBody("/", "text/html", "<html><body>engine home</body></html>");
    for (const char *name : {"yandex.search", "google.search", "rambler.search", "yahoo.search", "bing.search",
                             "mail.search", "aport.search"})
        store.SetEndpoint(QString::fromLatin1(name), engines.url());
    {
        TQuorvexAppForm main;
        main.Hooks().launch = [](const QString &, const QStringList &) { return true; };
        main.show();
        main.findChild<QAction *>("N43")->trigger();
        auto *w = qobject_cast<TFindConcurentForm *>(main.ServiceWindow(qx::kServiceFindConcurent));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(qx::test::WaitFor([&] { return w->LoadState() == TServiceWindow::Loaded; }));
        QStringList listed;
        for (int r = 0; r < w->Model()->EngineCount(); ++r)
            listed << w->Model()->Engine(r)->fName;
        EXPECT_EQ(listed, QStringList({"Yandex", "Google", "Rambler", "Yahoo", "Bing", "Mail", "Aport"}));

        // A search: no question (the starter scripts are the program's own), every engine answers.
        qx::test::AnswerEveryBox boxes(QMessageBox::Cancel);
        const auto search = [&] {
            w->ComboBox2()->setCurrentText("http://127.0.0.3/");
            w->ComboBox1()->setCurrentText("starter query");
            w->Button2()->click();
            return qx::test::WaitFor([&] { return w->Poster() && w->Poster()->Finished() && w->Idle(); });
        };
        ASSERT_TRUE(search());
        EXPECT_EQ(boxes.Texts(), QStringList());
        EXPECT_EQ(w->Poster()->StatusText(), QString());
        for (int r = 0; r < w->Model()->EngineCount(); ++r) {
            SCOPED_TRACE(listed.value(r).toStdString());
            // The competitor before the site, then the site itself.
            ASSERT_EQ(w->Model()->ResultCount(r), 2);
            EXPECT_EQ(w->Model()->Result(r, 0)->URL, "http://127.0.0.2/page");
            EXPECT_EQ(w->Model()->Result(r, 1)->URL, "http://127.0.0.3/page");
            EXPECT_EQ(w->Model()->Result(r, 0)->Position, 1);
            EXPECT_EQ(w->Model()->Result(r, 1)->Position, 2);
            EXPECT_TRUE(w->Model()->Result(r, 1)->IsMyItem);
        }

        // A new engine from the template: the editor opens on it, it compiles, the engine is made.
        CompileEveryEditor editors;
        qx::test::WhenModalOfTypeShows<TAddEnginePositionForm>([&](TAddEnginePositionForm *d) {
            d->Edit(1)->setText("Local engine");
            d->Edit(2)->setText(QString("127.0.0.1:%1").arg(engines.port()));
            d->Edit(3)->setText(engines.url("/generic?q=[query_text]"));
            d->Button3()->click();
            EXPECT_TRUE(d->ScriptSet());
            d->Button2Click();
            if (d->isVisible()) {
                ADD_FAILURE() << d->Memo1()->toPlainText().toStdString();
                d->reject();
            }
        });
        w->Item("N1")->trigger();
        ASSERT_EQ(editors.scripts.size(), 1);
        EXPECT_TRUE(editors.scripts[0].contains("AddURLElement")) << "the engine script template";
        EXPECT_EQ(editors.errors, QStringList());
        ASSERT_EQ(w->Model()->EngineCount(), 8);
        const int added = 7;
        EXPECT_EQ(w->Model()->Engine(added)->fName, "Local engine");

        // It searches with the others; the links of the page that lead to other sites are its results.
        ASSERT_TRUE(search());
        EXPECT_EQ(boxes.Texts(), QStringList());
        ASSERT_EQ(w->Model()->ResultCount(added), 2);
        EXPECT_TRUE(w->Model()->Result(added, 1)->IsMyItem);

        // Its script again in the editor, from the engine's properties: it compiles as it is.
        w->FocusEngine(added);
        qx::test::WhenModalOfTypeShows<TAddEnginePositionForm>([&](TAddEnginePositionForm *d) {
            d->Button3()->click();
            d->Button2Click();
            if (d->isVisible())
                d->reject();
        });
        w->Item("N13")->trigger();
        ASSERT_EQ(editors.scripts.size(), 2);
        EXPECT_EQ(editors.errors, QStringList());
        EXPECT_EQ(boxes.Texts(), QStringList());
        w->close();
        EXPECT_TRUE(qx::test::WaitFor([&] { return main.ServiceWindow(qx::kServiceFindConcurent) == nullptr; }));
    }
}

} // namespace
