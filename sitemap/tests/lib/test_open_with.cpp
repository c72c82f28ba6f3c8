// The open-with list over a private XDG tree (mimeapps.list files, mimeinfo.cache, desktop entries),
// the Exec line's rules, and a started program getting an awkward file name as one argument.
#include "sitemap/lib/OpenWithApplications.h"
#include "sitemap/tests/lib/TestFiles.h"

#include "foundation/testsupport/Sanitizers.h"
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/WaitFor.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder, and the four XDG variables point into it, so the list
// is read from files the test wrote itself. SetUp saves the old values before replacing them and
// TearDown puts them back. In between, a test fills data, sysdata and config through app() and
// writeFile(), then asks for the applications of a file. The environment belongs to the whole
// process, so a value left behind would reach the tests that run later.
class OpenWithTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Saved before the first qputenv below. If the assertion above fails, SetUp returns with
        // m_saved still empty, and TearDown, which gtest runs even then, has nothing to restore.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            m_saved.append({name, qgetenv(name)});
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        // The system's folders stay, last, so that the MIME database is found.
        qputenv("XDG_DATA_DIRS", (path("sysdata") + ":/usr/local/share:/usr/share").toUtf8());
        // Unlike the data folders, this list keeps no system folder, so associations under
        // /etc/xdg cannot change the expected order.
        qputenv("XDG_CONFIG_DIRS", path("sysconfig").toUtf8());
    }
    void TearDown() override
    {
        // A null value means the variable was not set at all, so it is unset again; one that was
        // set but empty is not null and is put back as empty.
        for (const auto &[name, value] : m_saved)
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    QString path(const QString &relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    void app(const QString &folder, const QString &id, const QByteArray &body)
    {
        // The group header and Type come first, so a body holds only further keys of [Desktop
        // Entry], each ending with its own newline.
        writeFile(path(folder + "/applications/" + id), "[Desktop Entry]\nType=Application\n" + body);
    }

    QTemporaryDir m_dir;
    QList<std::pair<const char *, QByteArray>> m_saved;
};

TEST_F(OpenWithTree, DefaultsThenAddedThenCachesLessRemovedEachOnce)
{
    app("data", "editor.desktop", "Name=Editor\nName[de]=Bearbeiter\nExec=editor %F\n");
    // The quoted program contains a space: Program must come out as /opt/my viewer/bin/view,
    // without the quotes and without --new.
    app("data", "viewer.desktop", "Name=Viewer\nExec=\"/opt/my viewer/bin/view\" --new %u\n");
    app("sysdata", "browser.desktop", "Name=Browser\nExec=browser %U\nIcon=browser\n");
    app("sysdata", "hidden.desktop", "Name=Hidden\nExec=hidden %f\nHidden=true\n");
    app("sysdata", "absent.desktop", "Name=Absent\nExec=absent %f\nTryExec=/nonexistent/absent\n");
    app("sysdata", "removed.desktop", "Name=Removed\nExec=removed %f\n");
    // A desktop file in a subfolder is known by its path with dashes for slashes:
    // kde/nested.desktop is kde-nested.desktop in the cache below.
    app("sysdata", "kde/nested.desktop", "Name=Nested\nExec=nested %f\n");
    writeFile(path("config/mimeapps.list"), "[Default Applications]\ntext/xml=viewer.desktop\n"
                                            "[Added Associations]\ntext/xml=editor.desktop;missing.desktop;\n"
                                            "[Removed Associations]\ntext/xml=removed.desktop\n");
    // Editor is here again but was already added, so it keeps its earlier place. Hidden=true, a
    // TryExec that does not exist and the removed association drop three others, which leaves
    // Browser and Nested after Viewer and Editor.
    writeFile(path("sysdata/applications/mimeinfo.cache"),
              "[MIME Cache]\ntext/xml=browser.desktop;editor.desktop;hidden.desktop;absent.desktop;removed.desktop;"
              "kde-nested.desktop;\n");
    writeFile(path("files/site_sitemap.xml"), "<?xml version=\"1.0\"?><urlset/>");

    const QList<qx::OpenWithEntry> apps = qx::OpenWithApplications(path("files/site_sitemap.xml"));
    QStringList names, programs;
    for (const auto &a : apps) {
        if (!a.DesktopFile.startsWith(m_dir.path()))
            continue; // an application of the machine's own
        names << a.Name;
        programs << a.Program;
    }
    ASSERT_EQ(qx::OpenWithMimeType(path("files/site_sitemap.xml")), "application/xml") << "text/xml is its alias";
    // text/xml is an alias of application/xml: the list reads both names.
    EXPECT_EQ(names, QStringList({"Viewer", "Editor", "Browser", "Nested"}));
    EXPECT_EQ(programs, QStringList({"/opt/my viewer/bin/view", "editor", "browser", "nested"}));
}

TEST(OpenWithExec, TheExecLineRules)
{
    const QString file = QStringLiteral("/tmp/a b/it's \"$(x)\".xml");
    struct Case {
        const char *exec;
        QStringList args;
    };
    // Without a file code the file is appended, as for "editor"; "app %%f" gets it too, since %%
    // is only a literal percent sign. Codes such as %d and %m vanish without leaving an empty
    // argument, while %i becomes two. An empty list means the line is refused.
    const QList<Case> cases = {
        {"editor %f", {"editor", file}},
        {"editor %F", {"editor", file}},
        {"editor %u", {"editor", file}},
        {"editor %U --x", {"editor", file, "--x"}},
        {"editor", {"editor", file}},
        {"editor --file=%f", {"editor", "--file=" + file}},
        {"\"/opt/my app/run\" %f", {"/opt/my app/run", file}},
        {"sh -c \"echo \\\"\\$1\\\" \\\\ \\`x\\`\" %f", {"sh", "-c", "echo \"$1\" \\ `x`", file}},
        {"app %i %c %k %f", {"app", "--icon", "ico", "App", "/d/app.desktop", file}},
        {"app 100%% %d %D %n %N %v %m %f", {"app", "100%", file}},
        {"app %%f", {"app", "%f", file}},
        {"  app   %f  ", {"app", file}},
        {"\"unclosed %f", {}},
        {"", {}},
        // The program is the entry's own word: a field code there would run the file, the desktop file
        // or the name instead.
        {"%f", {}},
        {"%k %f", {}},
        {"%c --x", {}},
        {"\"%f\" --x", {}},
        {"run%u", {}},
        {"app%%x %f", {"app%x", file}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qx::ExpandDesktopExec(QString::fromUtf8(c.exec), file, "App", "ico", "/d/app.desktop"), c.args) << c.exec;
    EXPECT_EQ(qx::ExpandDesktopExec("app %i %f", file, "App", QString(), QString()), QStringList({"app", file}))
        << "no icon: no option";
}

TEST_F(OpenWithTree, AnAwkwardFileNameReachesTheProgramAsOneArgument)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN();
    const QString record = path("record.txt");
    const QString script = path("bin/record.sh");
    // The script records its argument count and first argument in a .part file, then renames it.
    // The wait below looks only for the final name, so it cannot read a half-written record.
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.toUtf8() + ".part\"\nmv \"" +
                          record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script's path is not quoted in Exec, so the temporary folder's path must hold no space
    // or percent sign.
    app("data", "rec.desktop", "Name=Recorder\nExec=" + script.toUtf8() + " %f\n");
    writeFile(path("config/mimeapps.list"), "[Added Associations]\napplication/xml=rec.desktop\n");
    const QString file = path("files/it's a \"$(x)\" name.xml");
    writeFile(file, "<urlset/>");

    const QList<qx::OpenWithEntry> apps = qx::OpenWithApplications(file);
    ASSERT_FALSE(apps.isEmpty());
    ASSERT_EQ(apps.first().Name, "Recorder") << "the user's added association comes before the machine's";
    ASSERT_TRUE(qx::StartOpenWith(apps.first(), file));
    ASSERT_TRUE(qx::test::WaitFor([&] { return QFile::exists(record); }));
    EXPECT_EQ(readAll(record), "1\n" + file.toUtf8() + "\n");

    // The first record has to go, or the next wait would end at once on the old file and prove
    // nothing about the second start.
    QFile::remove(record);
    ASSERT_TRUE(qx::StartProgramOnFile(script, file));
    ASSERT_TRUE(qx::test::WaitFor([&] { return QFile::exists(record); }));
    EXPECT_EQ(readAll(record), "1\n" + file.toUtf8() + "\n");
}

} // namespace
