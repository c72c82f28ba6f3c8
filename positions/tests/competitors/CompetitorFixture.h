/*
 * Builds a private data folder for each test and points the process-wide settings store, parameter
 * cache and name lookup at objects the fixture owns, then takes them out again at the end. A test
 * writes engines to disk with addEngine and setChecked, reads them into m_model with load, and
 * searches with runSearch. During both steps m_view supplies the inputs and answers and records
 * the callbacks; rows turns an engine's results into text to compare. The order matters: changes
 * to the engine files reach the model through load, and a search works on what the model holds.
 */
#pragma once
// A data folder for the competitor search: settings store and parameter cache, the fake services on
// loopback (citation index 120 and PageRank 4 for www.example.ru), a loopback search engine whose pages
// the test sets, engine files written by the independent struct writer (engines.py), and a view that
// records the loader's and the run's GUI-thread steps.
#include "foundation/testsupport/QStringPrinter.h"
#include "foundation/testsupport/ChildProgram.h"
#include "foundation/core/AtomicFile.h"
#include "foundation/formats/Md5.h"
#include "foundation/ini/IniFile.h"
#include "foundation/testsupport/WaitFor.h"
#include "positions/competitors/EngineElement.h"
#include "positions/competitors/EngineFiles.h"
#include "positions/competitors/EnginePosterClass.h"
#include "positions/competitors/EngineTreeModel.h"
#include "positions/competitors/EnginesListLoader.h"
#include "settings/SettingsStore.h"
#include "web/cache/CashClass.h"
#include "web/params/SiteParamRows.h"
#include "web/tests/fakes/FakeServices.h"
#include "web/whois/NameLookup.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>


namespace qx::test {

// A script that reports what the test wrote into the result page, one "POSITION|URL|TITLE|ICON|MY"
// line each.
inline const QString kLinesScript = R"(uses POSINGINES;
var s, line: string; p: Integer; f: array[0..4] of string; i: Integer;
begin
  SetNewProgressStatus('q=' + iPostedQuery + ' site=' + iPostedURL);
  SetNewQueryLink(EngineQueryLink + '&seen');
  s := EngineContentData;
  while Length(s) > 0 do begin
    p := Pos(#10, s);
    if p = 0 then p := Length(s) + 1;
    line := Copy(s, 1, p - 1);
    Delete(s, 1, p);
    if Pos('|', line) = 0 then Continue;
    for i := 0 to 3 do begin
      f[i] := Copy(line, 1, Pos('|', line) - 1);
      Delete(line, 1, Pos('|', line));
    end;
    f[4] := line;
    AddURLElement(StrToInt(f[0]), f[1], f[2], f[3] = '1', f[4] = '1');
  end;
end.)";

// Runs engines.py: the sections of `spec` into `file`.
inline bool WriteWithStruct(const QString &file, const QJsonArray &spec)
{
    // The folder and the specification in it are deleted on return, which is fine because RunChild
    // has waited for the script by then. A failed save and a failed script both come back as
    // false.
    QTemporaryDir dir;
    const QString json = dir.path() + "/spec.json";
    if (!SaveFileAtomic(json, QJsonDocument(spec).toJson()))
        return false;
    return qx::test::RunChild("python3", {QX_SOURCE_DIR "/positions/tests/competitors/engines.py", file, json}, {},
                              60000)
        .Ok();
}

// Shares its name with a function in the enclosing qx namespace and hides it inside qx::test, so
// setChecked has to write qx::EngineSection in full.
inline QJsonObject EngineSection(const QString &name, const QJsonObject &engine)
{
    return QJsonObject{{"name", name}, {"engine", engine}};
}

// A square of one colour encoded as an icon. The result of save is not passed on, so without a
// working ICO writer the returned array is empty.
inline QByteArray IcoBytes(int size = 16, QRgb color = 0xff3366cc)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    return buffer.data();
}

// Answers every lookup with an empty string, so results do not depend on the machine's name
// service.
class NoNames : public NameLookup {
public:
    QString IPv4Of(const QString &) override { return {}; }
    QString NameOf(const QString &) override { return {}; }
};

// Records every step and forwards the tree's changes to the model, as the window does.
class RecordingView : public EnginesLoaderView, public EnginePosterView {
public:
    explicit RecordingView(EngineTreeModel &model) : m_model(model) {}
    void PrepereToLoad(int total) override { loadTotal = total; }
    void FinishedLoad(int) override { loaded = true; }
    CompetitorRunInputs PrepereToPostEngines() override { return inputs; }
    // Gives the preset answer to every question without waiting for anyone; set answer before the
    // run to try a refusal. The question and the engine names are kept for the test to inspect.
    TrustAnswer AskTrust(const QString &question, const QStringList &engines) override
    {
        questions << question;
        asked << engines;
        return answer;
    }
    void SkippedEngine(const QString &name) override { skipped << name; }
    void DoShowStatus(const QString &text) override { statuses << text; }
    void SetNewLink(int, const QString &link) override { links << link; }
    // This is the flag runSearch waits for; the status text is stored before it.
    void FinishedPostEngines(const QString &status) override
    {
        finalStatus = status;
        finished = true;
    }

    CompetitorRunInputs inputs;
    TrustAnswer answer = TrustAnswer::Yes;
    // Starts at -1 so that a load that never announced its total differs from one that announced
    // 0.
    int loadTotal = -1;
    bool loaded = false;
    QStringList questions, asked, skipped, statuses, links;
    QString finalStatus;
    bool finished = false;

private:
    EngineTreeModel &m_model;
};

class CompetitorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Set before the store and the cache are created, so that code which reads the variable
        // while they start up already finds the temporary folder.
        qputenv("QUORVEX_HOME", m_tmp.path().toUtf8());
        for (const char *dir : {"projects/cash", "projects/freeTemp", "projects/engines"})
            ASSERT_TRUE(QDir().mkpath(m_tmp.path() + "/" + dir));
        m_store = std::make_unique<TSettingsStore>(m_tmp.path() + "/dataparam.ini");
        // The endpoints are registered in the store first; the fakes are applied to the same store
        // further down, once their fixtures have been read.
        RegisterWebEndpoints(*m_store);
        TSettingsStore::SetInstance(m_store.get());
        QString error;
        ASSERT_TRUE(m_fakes.LoadFixtures(QX_SOURCE_DIR "/web/tests/fakes/fixtures", &error)) << error.toStdString();
        m_fakes.Apply(*m_store);
        m_cache = std::make_unique<TCashClass>(m_tmp.path() + "/projects/cash/");
        m_cache->LoadOptList();
        m_cache->LoadCash();
        // Waits for the cache to finish loading before it becomes the shared instance, so a test
        // starts with a settled cache.
        m_cache->WaitLoaded();
        TCashClass::SetInstance(m_cache.get());
        SetNameLookup(&m_names);
        RegisterSiteParameterFetches();
    }
    void TearDown() override
    {
        // The shared pointers are cleared before their objects go: the lookup is a member of this
        // fixture, and the cache is destroyed while the store still exists.
        SetNameLookup(nullptr);
        TCashClass::SetInstance(nullptr);
        m_cache.reset();
        TSettingsStore::SetInstance(nullptr);
    }

    QString folder() const { return m_tmp.path() + "/projects/engines/"; }
    QString enginesFile() const { return folder() + "fposengines.bin"; }

    // An engine saved into the user's file, its script agreed to when `trusted`.
    TEngineElementItem *addEngine(const QString &name, const QString &script, const QString &path = "/search?q=[query_text]",
                                  bool trusted = true)
    {
        // The engine ends up in m_saved, which owns it. The returned pointer stays valid when the
        // vector grows, because the unique_ptr moves and the engine itself does not.
        auto e = std::make_unique<TEngineElementItem>();
        e->fName = name;
        e->fHost = QString("127.0.0.1:%1").arg(m_engine.port());
        e->fSourceData.fQueryLink = m_engine.url(path);
        e->fSourceData.fScript = script;
        e->fFileName = enginesFile();
        QString error;
        EXPECT_TRUE(e->SaveEngine(QString(), &error)) << error.toStdString();
        // Agreement is given for this name, this script text and this file together, so a test of
        // the trust question passes false here.
        if (trusted)
            EXPECT_TRUE(TrustEngineScript(name, script, &error, enginesFile())) << error.toStdString();
        m_saved.push_back(std::move(e));
        return m_saved.back().get();
    }
    void setChecked(const QString &name, bool checked)
    {
        // Changes the index file on disk and not a model that is already loaded, so call it before
        // load.
        TMemIniFile index(EngineIndexPath(enginesFile()));
        index.WriteBool(qx::EngineSection(name), "checked", checked);
        ASSERT_TRUE(index.UpdateFile());
    }
    void load()
    {
        TEnginesListLoader loader(&m_model, nullptr, &m_view, folder());
        loader.ProcessLoad();
        // The loader is a local object, so the wait keeps it alive until it has finished. A
        // timeout here ends load but not the calling test, which goes on unless it checks for the
        // failure.
        ASSERT_TRUE(WaitFor([&] { return loader.Finished(); }));
    }
    // One run to its end.
    void runSearch(const QString &site = "mysite.ru", const QString &query = "окна")
    {
        m_view.inputs = {site, query, false};
        // One view serves several runs. Without this reset a second run would see the flag of the
        // first, and the poster would be destroyed before its work was done.
        m_view.finished = false;
        TEnginePosterClass poster(&m_model, nullptr, &m_view, folder());
        poster.ProcessPost();
        ASSERT_TRUE(WaitFor([&] { return m_view.finished; }));
    }
    // One line per result of the engine. An empty URL marks a message row, written with its text,
    // position and image index. Otherwise position 3, URL u, title t, CY 120 and PR 4 on one's own
    // site give "3 u t cy120 pr4 my".
    QStringList rows(int engineRow) const
    {
        QStringList out;
        for (int i = 0; i < m_model.ResultCount(engineRow); ++i) {
            const TEngineListItem *r = m_model.Result(engineRow, i);
            out << (r->URL.isEmpty() ? QString("message %1 %2 img%3").arg(r->Message).arg(r->Position).arg(r->ImageIndex)
                                     : QString("%1 %2 %3 cy%4 pr%5%6").arg(r->Position).arg(r->URL, r->Title)
                                           .arg(r->CY).arg(r->PR).arg(r->IsMyItem ? " my" : ""));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the objects that work with files in it.
    QTemporaryDir m_tmp;
    std::unique_ptr<TSettingsStore> m_store;
    std::unique_ptr<TCashClass> m_cache;
    TFakeServices m_fakes;
    NoNames m_names;
    TFakeHttpService m_engine;
    std::vector<std::unique_ptr<TEngineElementItem>> m_saved;
    EngineTreeModel m_model;
    // Has to stay below m_model: the view keeps a reference to it and must be created after it and
    // destroyed before it.
    RecordingView m_view{m_model};
};

} // namespace qx::test
