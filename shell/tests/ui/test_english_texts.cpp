// The English interface of the main window's menus and of the settings window: with the shipped
// language file in force every caption a user reads there is English (also after a service menu
// group has been opened again), texts built from data stay as they are, and the Russian interface
// keeps its own texts.
#include "foundation/testsupport/QStringPrinter.h"
#include "shell/services/ServiceTypes.h"
#include "settings/SettingsStore.h"
#include "shell/tests/ui/LanguageFixture.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/OptForm.h"
#include "shell/ui/QuorvexAppForm.h"
#include "shell/ui/ServiceMenuGroups.h"
#include "shell/ui/ServiceWindow.h"
#include "web/cache/CashClass.h"
#include "web/cache/VariableListClass.h"
#include "web/ui/proxycheck/CheckProxyServiceForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qx;
using namespace Qt::StringLiterals;
using namespace qx::test;

// Readable failures (the same printer as the update tests' header in this test program).

namespace {

// A service window whose text commands carry captions of their own in the interface language (as the
// synonymizer's do), and whose section sub-menus list the sections by name.
class EnglishFakeService : public TServiceWindow {
public:
    EnglishFakeService(int type, bool english) : m_type(type), m_english(english) {}
    int ServiceType() const override { return m_type; }
    TCommandState CommandState(const QString &source) const override
    {
        TCommandState s;
        s.known = s.enabled = s.visible = true;
        static const QStringList tools = {u"DeleteMoMatchSpaces"_s, u"CompinateNewPredlogenieOnNewLine"_s,
                                          u"SortLinesByEsc"_s, u"SortLinesByDEsc"_s, u"DeleteAllLineBreaks"_s,
                                          u"CombinateProdlogenieFreeBreakSp"_s, u"ReplaceNumbersToTextNumbers"_s,
                                          u"MixerStringAction"_s};
        if (source == u"DeleteMoMatchSpaces")
            s.caption = m_english ? QStringLiteral("&Remove extra spaces [Original]")
                                  : Ru("&Удалить лишние пробелы (Оригинал)");
        else if (m_english && tools.contains(source))
            s.caption = source + QStringLiteral(" [Original]");
        return s;
    }
    void BuildSubMenu(const QString &builder, int, QMenu *menu) override
    {
        if (builder == u"CreateSectionsMenuList")
            menu->addAction(Ru("Раздел 1"));
    }

private:
    int m_type;
    bool m_english;
};

// Opens a menu the way a click on the menu bar does, then closes it again.
void openMenu(QMenu *menu)
{
    menu->popup(QPoint(0, 0));
    menu->hide();
}

class MainWindowLanguage : public ::testing::Test {
protected:
    void make(int32_t language)
    {
        qputenv("QUORVEX_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        m_store = std::make_unique<TSettingsStore>(m_home.path() + QStringLiteral("/dataparam.ini"));
        TSettingsStore::SetInstance(m_store.get());
        for (int type = 1; type < kServiceTypeCount; ++type)
            RegisterServiceFactory(type, [type, language] {
                return new EnglishFakeService(type, language == TLacaleAppObject::English);
            });
        m_language = std::make_unique<Language>(language);
        m_form = std::make_unique<TQuorvexAppForm>();
    }
    void TearDown() override
    {
        m_form.reset();
        m_language.reset();
        TSettingsStore::SetInstance(nullptr);
    }
    QAction *item(const char *name) const { return m_form->ServiceMenus->Item(QString::fromLatin1(name)); }
    QMenu *group(const char *name) const { return m_form->ServiceMenus->GroupMenu(QString::fromLatin1(name)); }
    QMenu *subMenu(const char *name) const { return m_form->findChild<QMenu *>(QString::fromLatin1(name)); }

    QTemporaryDir m_home, m_runtime;
    std::unique_ptr<TSettingsStore> m_store;
    std::unique_ptr<Language> m_language;
    std::unique_ptr<TQuorvexAppForm> m_form;
};

} // namespace

TEST_F(MainWindowLanguage, EnglishMenusAcrossGroupsAndAfterReopening)
{
    make(TLacaleAppObject::English);
    // The whole menu bar, the seven services' groups included, before any window is open.
    QStringList all;
    for (QAction *a : m_form->menuBar()->actions())
        if (a->menu())
            CollectMenu(a->menu(), all);
    EXPECT_GT(all.size(), 150);
    // The synonymizer's text tools show the window's own captions, copied at each opening of "&Text";
    // until then their group is hidden and they hold their design captions.
    static const char *const copied[] = {"N205", "N207", "N209", "N210", "N211", "N212", "N214", "N216"};
    QStringList designed;
    for (const char *name : copied)
        designed << item(name)->text();
    EXPECT_FALSE(group("N204")->menuAction()->isVisible());
    QStringList others = RussianOf(all);
    for (const QString &text : designed)
        others.removeOne(text);
    EXPECT_EQ(others, QStringList());

    ASSERT_NE(m_form->OpenService(kServiceParamsMonitor), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        openMenu(group("N69"));
        EXPECT_EQ(item("N70")->text(), QStringLiteral("&Update all sites of the section"));
        EXPECT_TRUE(item("N70")->isEnabled());
        EXPECT_EQ(subMenu("N69Sub1")->title(), QStringLiteral("&More"));
        EXPECT_EQ(item("N89")->text(), QStringLiteral("Cache the history of &all sites"));
        // A sub-menu built per section keeps the section names.
        openMenu(group("N51"));
        EXPECT_EQ(item("N54")->text(), QStringLiteral("&Change section settings"));
        ASSERT_EQ(subMenu("N54")->actions().size(), 1);
        EXPECT_EQ(subMenu("N54")->actions().first()->text(), Ru("Раздел 1"));
    }

    ASSERT_NE(m_form->OpenService(kServiceSynonimizer), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        openMenu(group("N204"));
        // The item shows the window's own caption with the editor's name.
        EXPECT_EQ(item("N205")->text(), QStringLiteral("&Remove extra spaces [Original]"));
        QStringList text;
        CollectMenu(group("N204"), text);
        EXPECT_EQ(RussianOf(text), QStringList());
    }

    ASSERT_NE(m_form->OpenService(kServiceSiteMap), nullptr);
    openMenu(group("N240"));
    EXPECT_EQ(item("robotstxt2")->text(), QStringLiteral("Request the r&obots.txt file"));
    EXPECT_EQ(group("URL15")->title(), QStringLiteral("Site &list"));
}

TEST_F(MainWindowLanguage, RussianMenusKeepTheirTexts)
{
    make(TLacaleAppObject::Russian);
    ASSERT_NE(m_form->OpenService(kServiceParamsMonitor), nullptr);
    openMenu(group("N69"));
    EXPECT_EQ(item("N70")->text(), Ru("&Обновить все сайты раздела"));
    EXPECT_EQ(subMenu("N69Sub1")->title(), Ru("&Дополнительно"));
    ASSERT_NE(m_form->OpenService(kServiceSynonimizer), nullptr);
    openMenu(group("N204"));
    EXPECT_EQ(group("N204")->title(), Ru("&Текст"));
    EXPECT_EQ(item("N205")->text(), Ru("&Удалить лишние пробелы (Оригинал)"));
}

namespace {

class OptFormLanguage : public ::testing::Test {
protected:
    void make(int32_t language)
    {
        QDir().mkpath(m_root.path() + "/projects/cash");
        m_store = std::make_unique<TSettingsStore>(m_root.path() + "/dataparam.ini");
        TVariableListClass::Global().DeclareIn(*m_store);
        m_cache = std::make_unique<TCashClass>(m_root.path() + "/projects/cash/");
        m_language = std::make_unique<Language>(language);
        m_form = std::make_unique<TOptForm>(*m_store, m_root.path());
        m_form->SetCache(m_cache.get());
        m_form->LoadAll();
    }
    void TearDown() override
    {
        m_form.reset();
        m_language.reset();
    }
    // What the window shows as captions, the entries of the page tree included.
    QStringList captions() const
    {
        QStringList out = WidgetCaptions(m_form.get());
        for (QTreeWidgetItemIterator it(m_form->opttree); *it; ++it)
            out << (*it)->text(0);
        return out;
    }
    QString text(const char *name) const
    {
        auto *w = m_form->findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->text();
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        return QString();
    }
    QString tab(const char *tabs, int index) const
    {
        auto *t = m_form->findChild<QTabWidget *>(QString::fromLatin1(tabs));
        return t ? t->tabText(index) : QString();
    }

    QTemporaryDir m_root;
    std::unique_ptr<TSettingsStore> m_store;
    std::unique_ptr<TCashClass> m_cache;
    std::unique_ptr<Language> m_language;
    std::unique_ptr<TOptForm> m_form;
};

} // namespace

TEST_F(OptFormLanguage, EnglishCaptionsOnEveryPage)
{
    make(TLacaleAppObject::English);
    const QStringList all = captions();
    EXPECT_GT(all.size(), 150);
    EXPECT_EQ(RussianOf(all), QStringList());
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(text("CheckBox65"), QStringLiteral("&Count words without Russian letters"));
    EXPECT_EQ(text("Edit1Label"), QStringLiteral("Connection timeout"));
    EXPECT_EQ(text("Panel5Label"), QStringLiteral("Background colour"));
    EXPECT_EQ(text("ServiceLink13"), QStringLiteral("Text synonymizer"));
    EXPECT_EQ(tab("PageControl7", 1), QStringLiteral("Code auto replace\\insertion"));
    EXPECT_EQ(tab("PageControl13", 3), QStringLiteral("Morphology (phpMorphy)"));
    // The texts stay through a Cancel, which reloads the store and refreshes the controls.
    m_form->Button1->click();
    EXPECT_EQ(RussianOf(captions()), QStringList());
}

TEST_F(OptFormLanguage, RussianCaptionsStay)
{
    make(TLacaleAppObject::Russian);
    EXPECT_EQ(text("CheckBox65"), Ru("&Учитывать слова без присутствия русских символов"));
    EXPECT_EQ(text("Edit1Label"), Ru("Время ожидания соединения (мсек)"));
    EXPECT_EQ(tab("PageControl13", 0), Ru("Основные"));
    EXPECT_EQ(text("ServiceLink2"), Ru("Управление SiteMap"));
}

// The note on the proxy-check page names the proxy checker's menu and item as that window shows them,
// in either language.
TEST_F(OptFormLanguage, TheLocationLookupNoteNamesTheCheckersMenus)
{
    qputenv("QUORVEX_HOME", m_root.path().toUtf8());
    for (int32_t language : {TLacaleAppObject::Russian, TLacaleAppObject::English}) {
        TearDown();
        make(language);
        TCheckProxyServiceForm checker;
        auto *options = checker.findChild<QMenu *>(QStringLiteral("OptionsMenu"));
        ASSERT_NE(options, nullptr);
        const QString named = u'"' + options->title().remove(u'&') + QStringLiteral("\" → \"") +
                              checker.Command(QStringLiteral("GeoProxies"))->text().remove(u'&') + u'"';
        EXPECT_TRUE(text("CheckerProxyNote").contains(named))
            << language << ": " << text("CheckerProxyNote").toStdString() << " / " << named.toStdString();
    }
}
