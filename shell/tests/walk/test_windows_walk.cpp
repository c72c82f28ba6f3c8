// Every window and dialog the program has, opened in English and in Russian: in English no caption,
// label, header, button, menu, tool tip, status tip or placeholder shows Cyrillic; in Russian none shows
// an English word of our own; no text shows an escape ("\n") instead of its line break; shown on a
// 1600 by 1000 screen (and, the language tests run again, on one of 1024 by 768) no text is cut and no
// window sticks out of the screen; tool-bar commands have theme pictures; Qt's own texts speak the
// interface's language; in every dialog with an accepting button that button is the default one, so
// Enter confirms and never throws input away.
//
// A window joins by being registered: the service windows through RegisterServiceFactory, the others
// through the catalog (foundation/ui/locale/WindowCatalog.h), filled by each ui library's own function
// called in walk::RegisterProgramWindows (ProgramWindows.h).
#include "foundation/testsupport/QStringPrinter.h"
#include "FirstStartHome.h"
#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "audits/ui/complex/FullSeoAnalizForm.h"
#include "audits/ui/masscheck/MassCheckParamsForm.h"
#include "foundation/core/DataFolder.h"
#include "foundation/ini/IniFile.h"
#include "foundation/ui/locale/WindowCatalog.h"
#include "foundation/testsupport/WaitFor.h"
#include "settings/SettingsStore.h"
#include "shell/services/ServiceTypes.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/tests/walk/ProgramWindows.h"
#include "shell/tests/walk/WalkChecks.h"
#include "foundation/ui/helpers/WindowHelpers.h"
#include "foundation/ui/treeheader/SubColumnHeaderView.h"
#include "foundation/ui/treeheader/SubColumnLayout.h"
#include "foundation/ui/helpers/WindowPlacement.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuickStartForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "shell/ui/ServiceWindow.h"
#include "shell/ui/ShellWindowsCatalog.h"
#include "web/tests/AnswerMessageBoxes.h"
#include "positions/ui/monitor/PositionMonitorForm.h"
#include "foundation/ui/components/SelectRegionForm.h"
#include "positions/ui/competitors/AddEnginePositionForm.h"
#include "positions/ui/competitors/FindConcurentForm.h"
#include "positions/ui/dialogs/PositionSiteDialogs.h"
#include "positions/ui/history/PositionGraphWindowForm.h"
#include "positions/ui/history/PositionHistoryForm.h"
#include "sitemap/ui/SiteMapFormNew.h"
#include "sitemap/ui/SiteMapPosterForm.h"
#include "sitemonitor/ui/history/HistoryWindowsCatalog.h"
#include "sitemonitor/ui/passive/PassiveModeProgress.h"
#include "sitemonitor/ui/dialogs/MonitorDialogsCatalog.h"
#include "sitemonitor/ui/window/MonitorFullAnalizURLForm.h"
#include "texttools/content/ContentStrings.h"
#include "texttools/ui/content/ContentAnalizForm.h"
#include "texttools/ui/keygen/KeyWordsGeneratorFromTextForm.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"
#include "texttools/ui/baselist/BlackListWordsForm.h"
#include "script/ui/editor/ScriptEditorCatalog.h"
#include "texttools/ui/synbase/SynonimizerBaseControlForm.h"
#include "script/ui/output/ScriptResultForm.h"
#include "web/ui/captcha/KaptchaWaiterForm.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"
#include "web/ui/proxy/ProxyModiftForm.h"
#include "web/ui/proxy/ProxyWindowsCatalog.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QFontComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qx;
using namespace qx::test;


namespace {

// Everything a window shows as its own texts: captions, labels, buttons, drop-down entries, column
// headers and the entries of its menus (menu bar, context menus, actions).
QStringList shownTexts(QWidget *window)
{
    QStringList out = WidgetCaptions(window);
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        for (QAction *a : bar->actions())
            if (a->menu())
                CollectMenu(a->menu(), out);
    for (QMenu *menu : window->findChildren<QMenu *>())
        CollectMenu(menu, out);
    for (QAction *a : window->findChildren<QAction *>())
        if (!a->isSeparator())
            out << a->text();
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (QAbstractItemModel *model = view->model())
            for (int c = 0; c < model->columnCount(); ++c)
                out << model->headerData(c, Qt::Horizontal).toString();
    // Font names are the system's, not texts of the program.
    for (QFontComboBox *fonts : window->findChildren<QFontComboBox *>())
        for (int i = 0; i < fonts->count(); ++i)
            out.removeAll(fonts->itemText(i));
    out.removeAll(QString());
    return out;
}

// Latin words of our own in a Russian text; names, units and protocol words stay as they are.
QStringList englishWordsOf(const QString &text)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression placeholders(QStringLiteral("\\[\\w+\\]|\\$\\w+\\$"));
    static const QRegularExpression addresses(QStringLiteral("(?:[a-z]+://)?[\\w-]+(?:\\.[\\w-]+)+(?:/\\S*)?"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    // Keys of a hint's shortcut: "(Ctrl+Shift+Right)", "(Del)".
    static const QRegularExpression keys(QStringLiteral(
        "\\b(?:Ctrl|Shift|Alt)(?:\\+(?:Ctrl|Shift|Alt|Right|Left|Up|Down|Del|Ins|Enter|Esc|Home|End|F\\d{1,2}|\\w))+|"
        "\\((?:Del|Ins|Esc|Enter|F\\d{1,2})\\)"));
    static const QStringList allowed = {
        QStringLiteral("Quorvex"), QStringLiteral("SiteMap"), QStringLiteral("Script"), QStringLiteral("Uses"), QStringLiteral("uses"),
        QStringLiteral("Proxy"),   QStringLiteral("Http"),    QStringLiteral("Kb"),     QStringLiteral("Mb"),
        QStringLiteral("Gb"),      QStringLiteral("of"),      QStringLiteral("Yandex"), QStringLiteral("Google"),
        QStringLiteral("Excel"),   QStringLiteral("Word"),    QStringLiteral("Loading"), QStringLiteral("succesfuly"),
        QStringLiteral("wrong"),   QStringLiteral("txt"),     QStringLiteral("Errors"), QStringLiteral("log"),
        QStringLiteral("Qt"),      QStringLiteral("libcurl"), QStringLiteral("OpenSSL"), QStringLiteral("English"),
        // Names and terms of the program's own Russian texts.
        QStringLiteral("Yahoo"),   QStringLiteral("Site"),    QStringLiteral("Explorer"), QStringLiteral("JavaScript"),
        QStringLiteral("Mail"),    QStringLiteral("title"),   QStringLiteral("phpMorphy"),
        QStringLiteral("http"),    QStringLiteral("https"),   QStringLiteral("Mime"),    QStringLiteral("Monitor"), QStringLiteral("Online"),
        QStringLiteral("PageRank"), QStringLiteral("Microsoft"), QStringLiteral("noindex"), QStringLiteral("robots"),
        QStringLiteral("Rel"), QStringLiteral("Encode"), QStringLiteral("keywords"), QStringLiteral("html"),
        QStringLiteral("xls"), QStringLiteral("xlsx"),
        // The back-link checker's rule names and parameters: the robots tag and file, a tag's Style.
        QStringLiteral("Robots"), QStringLiteral("Style"),
        // The competitor search's engine editor: region sources, the region count, milliseconds.
        QStringLiteral("Aport"), QStringLiteral("Engl"), QStringLiteral("Bing"), QStringLiteral("All"), QStringLiteral("ms"),
        // The sitemap site dialog's default entries (link beginnings, Mime types, the output folder) and
        // the file types of its texts.
        QStringLiteral("mailto"), QStringLiteral("emailto"), QStringLiteral("javascript"), QStringLiteral("wmk"),
        QStringLiteral("text"), QStringLiteral("plain"), QStringLiteral("richtext"), QStringLiteral("xml"),
        QStringLiteral("application"), QStringLiteral("projects"), QStringLiteral("sitemap"),
        QStringLiteral("sitemapstemp"), QStringLiteral("gz"), QStringLiteral("parameter"),
        // The site monitor's parameter names and the note editor's tag items.
        QStringLiteral("PageRank"), QStringLiteral("Rambler"), QStringLiteral("Top"),
        QStringLiteral("AltaVista"), QStringLiteral("Alexa"), QStringLiteral("Rank"),
        QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Underline"), QStringLiteral("Break"),
        // The sitemap protocol's change-frequency words of the link-database editor's menu.
        QStringLiteral("always"), QStringLiteral("hourly"), QStringLiteral("daily"), QStringLiteral("weekly"),
        QStringLiteral("monthly"), QStringLiteral("yearly"), QStringLiteral("never"),
        // The synonym base editor: the import format's example line.
        QStringLiteral("word"), QStringLiteral("synonim"), QStringLiteral("wblist"),
        // A script function the engine editor's hints name.
        QStringLiteral("EncodeURL"),
        // The proxy import rule's field names, in its field order and in the example over its list.
        QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("username"), QStringLiteral("password")};
    // Whole texts the program shows in English in both languages.
    static const QStringList allowedTexts = {QStringLiteral("more"),
                                             QStringLiteral("temp"), QStringLiteral("Test"), QStringLiteral("test"),
                                             // the script editor's first tab (the main script's unit name)
                                             QStringLiteral("Source Script")};
    if (allowedTexts.contains(text))
        return {};
    QString plain = text;
    plain.remove(tags);
    plain.remove(addresses); // example addresses and file names
    plain.remove(placeholders); // [position], $AppScriptsPath$ ...
    plain.remove(keys);
    QStringList out;
    for (auto it = word.globalMatch(plain); it.hasNext();) {
        const QString w = it.next().captured();
        const bool acronym = w == w.toUpper();
        if (!acronym && !allowed.contains(w))
            out << w;
    }
    return out;
}

// With QX_WALK_SHOTS naming a folder, each (shown) window is also saved there as a picture to look at.
void saveShot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("QX_WALK_SHOTS");
    if (folder.isEmpty())
        return;
    const QString language = LacaleAppObject() && LacaleAppObject()->GetLanguagePriffex().isEmpty() ? "ru" : "en";
    window->grab().save(folder + u'/' + name + u'_' + language + QStringLiteral(".png"));
}

// A dark desktop theme's palette.
QPalette darkPalette()
{
    QPalette dark;
    const QColor text(0xee, 0xee, 0xee), grey(0x80, 0x80, 0x80);
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Button, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::ToolTipBase, QColor(0x40, 0x40, 0x40));
    dark.setColor(QPalette::Mid, QColor(0x50, 0x50, 0x50));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        dark.setColor(role, text);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, grey);
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    return dark;
}

// What the walk found in one window.
struct WalkedWindow {
    QString name;
    QStringList texts;      // captions and hints
    QStringList cut;        // texts that do not fit their widget
    QString offScreen;      // empty when the window is on the screen
    QStringList noTheme;    // tool-bar commands without a theme picture
    QStringList loose;      // OK and Cancel laid out by the dialog itself
};

WalkedWindow inspect(const QString &name, QWidget *window, QStringList texts)
{
    WalkedWindow out{name, texts + walk::HintTexts(window), {}, {}, {}, {}};
    walk::ShowForWalk(window, name.startsWith(QLatin1String("service ")));
    // A service window is seen as its user sees it: with its sites, sections and columns loaded.
    if (auto *service = qobject_cast<TServiceWindow *>(window)) {
        EXPECT_TRUE(WaitFor([&] { return service->LoadState() == TServiceWindow::Loaded; })) << name.toStdString();
        walk::ShowForWalk(window, true);
    }
    out.cut = walk::CutTexts(window);
    out.offScreen = walk::OffScreen(window);
    out.noTheme = walk::ToolButtonsWithoutThemeIcons(window);
    out.loose = walk::ButtonsOutOfPlatformOrder(window);
    saveShot(window, name);
    window->hide();
    return out;
}

class WindowsWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data folder of a first start: the services' windows open over the shipped tree.
        m_home.Install();
        walk::RegisterProgramWindows();
        // As the program does at start: every window fitted to the screen.
        KeepWindowsOnScreen();
    }

    // What every window shows (the main window first), per window name.
    QList<WalkedWindow> walk()
    {
        QList<WalkedWindow> out;
        TQuorvexAppForm main;
        QStringList mainTexts = shownTexts(&main);
        // The synonymizer's text tools show that window's own captions, copied at each opening of
        // "&Text"; until then their group is hidden and they hold their design captions.
        for (const char *copied : {"N205", "N207", "N209", "N210", "N211", "N212", "N214", "N216"})
            if (QAction *item = main.ServiceMenus->Item(QString::fromLatin1(copied)))
                mainTexts.removeAll(item->text());
        out.append(inspect(QStringLiteral("TQuorvexAppForm"), &main, mainTexts));
        for (const walk::Walked &w : walk::WindowsToWalk()) {
            std::unique_ptr<QWidget> window(w.make(nullptr));
            EXPECT_NE(window, nullptr) << w.name.toStdString();
            if (window)
                out.append(inspect(w.name, window.get(), shownTexts(window.get())));
        }
        return out;
    }
    // What a user sees of every window in the language in force, beside the language of its texts.
    static void expectWhole(const WalkedWindow &w)
    {
        EXPECT_EQ(w.cut, QStringList()) << w.name.toStdString() << ": cut";
        EXPECT_EQ(w.offScreen, QString()) << w.name.toStdString();
    }

    FirstStartHome m_home;
};

} // namespace

TEST_F(WindowsWalk, EnglishShowsNoCyrillicAndNoEscapes)
{
    Language english(TLacaleAppObject::English);
    const auto walked = walk();
    EXPECT_GE(walked.size(), 15);
    for (const WalkedWindow &w : walked) {
        const std::string name = w.name.toStdString();
        EXPECT_FALSE(w.texts.isEmpty()) << name;
        EXPECT_EQ(RussianOf(w.texts), QStringList()) << name;
        for (const QString &t : w.texts)
            // (In "Find\replace" the backslash is part of the text, not an escape.)
            EXPECT_FALSE(t.contains(QLatin1String("\\n")) || t.contains(QLatin1String("\\r\\n"))) << name << ": " << t.toStdString();
        expectWhole(w);
        EXPECT_EQ(w.noTheme, QStringList()) << name << ": tool-bar commands without a theme picture";
        EXPECT_EQ(w.loose, QStringList()) << name << ": OK and Cancel outside a button box";
    }
}

TEST_F(WindowsWalk, RussianShowsNoEnglishWordsOfOurOwn)
{
    Language russian(TLacaleAppObject::Russian);
    for (const WalkedWindow &w : walk()) {
        expectWhole(w);
        // The first-start question comes before any language is chosen: it asks in English.
        if (w.name == QLatin1String("TSelectFirstStartLanguageForm"))
            continue;
        QStringList english;
        for (const QString &t : w.texts)
            if (!englishWordsOf(t).isEmpty())
                english << t;
        EXPECT_EQ(english, QStringList()) << w.name.toStdString();
        for (const QString &t : w.texts)
            EXPECT_FALSE(t.contains(QLatin1String("\\n"))) << w.name.toStdString() << ": " << t.toStdString();
    }
}

// Qt's own texts (message-box buttons, file dialogs, the edit menus) follow the interface's language.
TEST_F(WindowsWalk, QtOwnTextsSpeakTheInterfaceLanguage)
{
    {
        Language english(TLacaleAppObject::English);
        EXPECT_EQ(RussianOf(walk::QtStandardTexts()), QStringList());
    }
    Language russian(TLacaleAppObject::Russian);
    const QStringList texts = walk::QtStandardTexts();
    EXPECT_GE(texts.size(), 20);
    QStringList english;
    for (const QString &t : texts)
        if (!englishWordsOf(t).isEmpty())
            english << t;
    EXPECT_EQ(english, QStringList());
    // The question box of the program names them as they are shown.
    EXPECT_TRUE(texts.contains(Ru("Да")) && texts.contains(Ru("Нет")) && texts.contains(Ru("Отмена")))
        << texts.join(u'|').toStdString();
}

// Texts the walk's windows do not show at rest, seen whole in both languages: the sitemap's section tabs
// once 20,000 projects have loaded (the tab "All sites [20000]" kept the width of its first count and
// lost its end), and each status line of a content analysis in the status panel over the results.
TEST_F(WindowsWalk, SectionTabsAndStatusPanelsShowTheirCountsAndLinesWhole)
{
    {
        TMemIniFile list(m_home.Path(QStringLiteral("projects/sitemap/mUlList.ini")));
        for (int i = 0; i < 20000; ++i)
            list.WriteString(QStringLiteral("id%1").arg(i), QStringLiteral("URL"), QStringLiteral("site%1.test").arg(i));
        ASSERT_TRUE(list.UpdateFile());
    }
    for (const int language : {TLacaleAppObject::English, TLacaleAppObject::Russian}) {
        Language chosen(language);
        // The listed sites have no files of their own: the load names them in one box, answered here.
        test::AnswerMessageBoxes answers;
        std::unique_ptr<TServiceWindow> sitemap(ServiceFactoryFor(kServiceSiteMap)());
        walk::ShowForWalk(sitemap.get(), true);
        ASSERT_TRUE(WaitFor([&] { return sitemap->LoadState() == TServiceWindow::Loaded; }, std::chrono::minutes(5)));
        EXPECT_TRUE(WaitFor([&] { return answers.Texts().size() == 1; })) << answers.Texts().size();
        auto *tabs = sitemap->findChild<TSiteMapTabSet *>();
        ASSERT_NE(tabs, nullptr);
        ASSERT_TRUE(WaitFor([&] { return tabs->ShownText(0).contains(QLatin1String("[20000]")); }))
            << tabs->ShownText(0).toStdString();
        EXPECT_EQ(walk::CutTexts(sitemap.get()), QStringList()) << language;
        sitemap.reset();

        std::unique_ptr<TServiceWindow> content(ServiceFactoryFor(kServiceContentAnaliz)());
        walk::ShowForWalk(content.get(), true);
        auto *view = dynamic_cast<ContentScanView *>(content.get());
        ASSERT_NE(view, nullptr);
        const QString url = QStringLiteral("http://www.example-of-a-long-site-name.com/catalogue/section/page.html");
        const QStringList lines = {str::ca_prepare.Text(), ContentFormat(str::ca_query, {FormatArg::fromStr(url)}),
                                   ContentFormat(str::ca_query, {FormatArg::fromStr(url)}) + QStringLiteral("  - [1.25 Mb]"),
                                   ContentFormat(str::ca_analyse, {FormatArg::fromStr(url)}), str::ca_done.Text()};
        for (const QString &line : lines) {
            view->SetStatus(line, 2, 3);
            QCoreApplication::processEvents();
            EXPECT_EQ(walk::CutTexts(content.get()), QStringList()) << language << " " << line.toStdString();
        }
        // A line longer than the window is shortened in its middle, whole in its tool tip.
        const QString longest = ContentFormat(str::ca_query, {FormatArg::fromStr(url + QStringLiteral("?q=") + QString(400, u'x'))});
        view->SetStatus(longest, 2, 3);
        QCoreApplication::processEvents();
        EXPECT_EQ(walk::CutTexts(content.get()), QStringList()) << language;
        const auto *status = content->findChild<QLabel *>(QStringLiteral("Label1"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->toolTip(), longest);
        EXPECT_TRUE(status->text().contains(QChar(0x2026))) << status->text().toStdString();
    }
}

// Lists filled as a user fills them, at the size their windows take on this screen (the suite runs again
// on one of 1024 by 768), in both languages: the back-link checker's page addresses show whole while the
// list has room for them (they read "htt..." once the list had been narrower), and so do the complex
// analysis's parameter names beside the results.
TEST_F(WindowsWalk, ListsShowTheirAddressesAndNamesWhole)
{
    const auto longest = [](QTreeView *list) { return static_cast<QAbstractItemView *>(list)->sizeHintForColumn(0); };
    for (const int language : {TLacaleAppObject::English, TLacaleAppObject::Russian}) {
        Language chosen(language);
        {
            // Narrow first, then as wide as this screen lets it be.
            TCheckLinkSetOnURLForm checker;
            QStringList pages;
            for (int i = 0; i < 12; ++i)
                pages << QStringLiteral("http://site-%1.ru/page.html").arg(i);
            // The list kept from the round before may hold them already.
            (void)checker.Model().AddPages(pages, {});
            ASSERT_EQ(checker.Model().rowCount(), pages.size());
            walk::ShowForWalk(&checker, false);
            auto *list = checker.findChild<QTreeView *>(QStringLiteral("uList"));
            ASSERT_NE(list, nullptr);
            // Room for the captions only: the addresses give way.
            int captions = 0;
            for (int c = 0; c < list->header()->count(); ++c)
                captions += SectionCaptionWidth(list->header(), c);
            checker.resize(captions + checker.width() - list->viewport()->width() + 10, checker.height());
            ASSERT_TRUE(WaitFor([&] { return list->header()->sectionSize(0) < longest(list); }));
            checker.resize(std::min(1000, AvailableAreaFor(&checker).width() - 8), checker.height());
            EXPECT_TRUE(WaitFor([&] { return list->header()->sectionSize(0) >= longest(list); }))
                << language << ": " << list->header()->sectionSize(0) << " of " << longest(list);
            EXPECT_EQ(walk::CutTexts(&checker), QStringList()) << language;
        }
        {
            std::unique_ptr<TServiceWindow> complex(ServiceFactoryFor(kServiceFullSeoAnaliz)());
            walk::ShowForWalk(complex.get(), true);
            ASSERT_TRUE(WaitFor([&] { return complex->LoadState() == TServiceWindow::Loaded; }));
            auto *tree = complex->findChild<QTreeView *>(QStringLiteral("uList"));
            ASSERT_NE(tree, nullptr);
            ASSERT_GT(tree->model()->rowCount(), 0);
            EXPECT_TRUE(WaitFor([&] { return tree->viewport()->width() >= longest(tree); }))
                << language << ": " << tree->viewport()->width() << " of " << longest(tree);
            EXPECT_EQ(walk::CutTexts(complex.get()), QStringList()) << language;
        }
    }
}

TEST_F(WindowsWalk, TheAcceptingButtonIsTheDefaultOne)
{
    int dialogs = 0;
    for (const walk::Walked &w : walk::WindowsToWalk()) {
        if (w.accept.isEmpty())
            continue;
        ++dialogs;
        std::unique_ptr<QWidget> window(w.make(nullptr));
        ASSERT_NE(window, nullptr) << w.name.toStdString();
        auto *accept = window->findChild<QPushButton *>(w.accept);
        ASSERT_NE(accept, nullptr) << w.name.toStdString();
        EXPECT_TRUE(accept->isDefault()) << w.name.toStdString();
        for (QPushButton *other : window->findChildren<QPushButton *>())
            if (other != accept)
                EXPECT_FALSE(other->isDefault()) << w.name.toStdString() << " " << other->objectName().toStdString();
    }
    EXPECT_GE(dialogs, 10);
}

TEST_F(WindowsWalk, EnterInTheProxyDialogKeepsTheTypedProxy)
{
    TProxyModiftForm dialog;
    dialog.show();
    dialog.Host->setText(QStringLiteral("127.0.0.1"));
    dialog.Port->setText(QStringLiteral("3128"));
    dialog.Host->setFocus();
    int result = -1;
    QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.Host, &enter);
    ASSERT_TRUE(WaitFor([&] { return result >= 0; }));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.Host->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dialog.Port->text(), QStringLiteral("3128"));
}

// With a dark desktop theme the site lists of both monitors are dark too (no white slabs), and the
// coloured column captions stay readable on their header.
TEST_F(WindowsWalk, DarkThemeListsTakeThePalette)
{
    const QPalette light = QApplication::palette();
    const QPalette dark = darkPalette();
    QApplication::setPalette(dark);
    for (int type : {int(kServiceParamsMonitor), int(kServicePositionMonitor)}) {
        std::unique_ptr<TServiceWindow> window(ServiceFactoryFor(type)());
        walk::ShowForWalk(window.get(), true);
        ASSERT_TRUE(WaitFor([&] { return window->LoadState() == TServiceWindow::Loaded; })) << type;
        auto *list = window->findChild<QAbstractItemView *>(QStringLiteral("uList"));
        ASSERT_NE(list, nullptr) << type;
        const QImage shown = list->viewport()->grab().toImage();
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() - 5), dark.color(QPalette::Base)) << type;
        // Every caption of the header is drawn in a colour that stands out from the header.
        auto *header = qobject_cast<TSubColumnHeaderView *>(
            static_cast<QTreeView *>(list)->header());
        ASSERT_NE(header, nullptr) << type;
        const QImage caps = header->grab().toImage();
        // The header is the theme's too: most of it has the dark button colour (texts aside).
        int themed = 0, all = 0;
        for (int y = 0; y < caps.height(); y += 2)
            for (int x = 0; x < caps.width(); x += 2, ++all)
                themed += ContrastRatio(caps.pixelColor(x, y), dark.color(QPalette::Button)) < 1.5;
        EXPECT_GT(themed, all * 6 / 10) << type;
        int readable = 0;
        for (int logical = 0; logical < header->count(); ++logical) {
            const TSubColumnHeaderLayout *layout = header->LastLayout(logical);
            if (!layout)
                continue;
            for (const TSubColumnTextBox &box : layout->Elements + QList<TSubColumnTextBox>{layout->Upper}) {
                double best = 1;
                const QRect r = box.Rect.intersected(caps.rect());
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        best = std::max(best, ContrastRatio(caps.pixelColor(x, y), dark.color(QPalette::Button)));
                EXPECT_GE(best, 3.0) << type << " " << box.Text.toStdString();
                ++readable;
            }
        }
        EXPECT_GT(readable, 0) << type;
        window->hide();
    }
    QApplication::setPalette(light);
}

// With QX_WALK_SHOTS naming a folder: the pictures of the README (docs/), the main window and two service
// windows in each language, light and dark. scripts/screenshots.sh makes them.
TEST_F(WindowsWalk, ScreenshotsForTheReadme)
{
    const QString folder = qEnvironmentVariable("QX_WALK_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "QX_WALK_SHOTS not set";
    const QPalette light = QApplication::palette();
    const QPalette dark = darkPalette();
    const auto save = [&](QWidget *w, const QString &name) {
        QCoreApplication::processEvents();
        // A window's few colours in a palette image, compressed hard: small files for the repository.
        const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        EXPECT_TRUE(shot.save(folder + u'/' + name + QStringLiteral(".png"), "PNG", 0)) << name.toStdString();
    };
    for (const auto &[language, code] : {std::pair{TLacaleAppObject::English, "en"}, std::pair{TLacaleAppObject::Russian, "ru"}}) {
        Language chosen(language);
        for (const auto &[palette, look] : {std::pair{light, "light"}, std::pair{dark, "dark"}}) {
            QApplication::setPalette(palette);
            const QString suffix = QStringLiteral("_%1_%2").arg(QLatin1String(code), QLatin1String(look));
            {
                TQuorvexAppForm main;
                main.resize(1000, 640);
                main.show();
                // The active window, as a user's is: a service window opened then comes to the front.
                main.activateWindow();
                ASSERT_TRUE(WaitFor([&] { return main.isVisible() && main.isActiveWindow(); }));
                const auto open = [&](int type) {
                    auto *window = qobject_cast<TServiceWindow *>(main.OpenService(type));
                    ASSERT_NE(window, nullptr) << type;
                    ASSERT_TRUE(WaitFor([&] { return window->LoadState() == TServiceWindow::Loaded; })) << type;
                };
                open(kServiceQuickStart);
                save(&main, QStringLiteral("main") + suffix);
                const struct {
                    int type;
                    const char *name;
                } services[] = {{kServiceParamsMonitor, "sitemonitor"}, {kServiceSiteMap, "sitemap"}};
                for (const auto &s : services) {
                    open(s.type);
                    save(&main, QString::fromLatin1(s.name) + suffix);
                }
            }
        }
        QApplication::setPalette(light);
    }
}
