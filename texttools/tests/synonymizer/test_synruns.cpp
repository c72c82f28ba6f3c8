// The synonymizer window's headless side: button states, base menu, black list, replacement lines,
// window settings, and the loader and scanner workers of the run model.
#include "SynFixture.h"

#include "foundation/testsupport/WaitFor.h"
#include "texttools/synonymizer/SynonimizerRuns.h"
#include "texttools/synonymizer/SynonimizerWindowModel.h"

#include <QFileDevice>

using namespace synfix;

namespace {

// A ready model over a data root with one base (no morphology).
struct Ready {
    // Declared before the model because members are destroyed in reverse order: the model goes
    // first, while its data folder still exists.
    DataRoot root;
    std::unique_ptr<qx::SynRunModel> model;

    // The default rows give each word a single synonym, so the expected result texts are fixed.
    // The checks are EXPECT and not ASSERT because a fatal assertion returns from its function,
    // which a constructor can't do; a failed start is recorded and the test goes on.
    explicit Ready(const QList<QPair<QString, QStringList>> &rows = {{"кошка", {"кот"}}, {"дом", {"изба"}}})
    {
        root.makeBaseInProcess("ru_sdb.db", rows);
        model = std::make_unique<qx::SynRunModel>(settings({{"SynonimizerphpMorphyLib/usephpmorphy", "0"}}));
        model->SetMorphologyFactory({});
        // A fixed seed makes random choices repeat from one test run to the next.
        model->SetRandomSeed(3);
        EXPECT_TRUE(model->StartInitialize());
        // StartInitialize only starts the work, so the constructor polls until it has ended.
        // Without this wait a test could call StartRun on a model that isn't ready yet.
        EXPECT_TRUE(qx::test::WaitFor([&] { return !model->Initializing(); }));
    }
    // The pairs in more are appended to the two defaults; callers pass keys that aren't among
    // them, such as hgl1.
    qx::TSettingsSnapshot runSettings(const QList<QPair<QString, QString>> &more = {}) const
    {
        QList<QPair<QString, QString>> all{{"SynonimizerphpMorphyLib/usephpmorphy", "0"}, {"Synonimizer/syngettype", "0"}};
        return settings(all + more);
    }
    // Runs to its end; the result text and message.
    QPair<QString, QString> run(const QString &text, const qx::TSettingsSnapshot &s)
    {
        // Stays a pair of empty strings if RunFinished never comes.
        QPair<QString, QString> out;
        QObject::connect(model.get(), &qx::SynRunModel::RunFinished, model.get(),
                         [&out](const QString &t, const QString &m) { out = {t, m}; });
        EXPECT_TRUE(model->StartRun(text, s));
        EXPECT_TRUE(qx::test::WaitFor([&] { return !model->Busy(); }));
        // The slot holds a reference to the local out, so it must be gone before the return. The
        // null slot removes every RunFinished connection that has the model as its receiver,
        // including one a test made itself. Tests that collect RunFinished messages therefore call
        // StartRun directly instead of run.
        QObject::disconnect(model.get(), &qx::SynRunModel::RunFinished, model.get(), nullptr);
        return out;
    }
};

} // namespace

// Each row gives the inputs and the full set of names that must be enabled, so a control that is
// wrongly on fails the test just like one that is wrongly off.
TEST(SynRunsModel, ButtonStateTable)
{
    struct Case {
        const char *what;
        qx::SynButtonInputs in;
        QStringList enabled;
    };
    qx::SynButtonInputs notReady;
    // These values go by position. A field inserted or moved in SynButtonInputs shifts them, and
    // neighbouring bools would still compile.
    qx::SynButtonInputs idle{2, false, false, false, true, "ru_sdb.db", ""};
    // A copy of idle with one flag changed, so the drop from 23 enabled names to 2 comes from busy
    // alone.
    qx::SynButtonInputs busy = idle;
    busy.busy = true;
    // Changes several inputs at once. Compared with idle, the row loses eight names, StartAction
    // and ControlCurrentDataBase among them, and gains ActionFindNext, ActionFindPrev and
    // ToolButton6.
    qx::SynButtonInputs emptyIdle{2, false, true, true, false, "", "x"};
    const Case cases[] = {
        {"not ready", notReady, {"GetBaseControllerForm", "PasteOriginalSourceHiglInWord"}},
        {"idle with everything",
         idle,
         {"StartAnaliz", "StartAction", "NewProject", "NewProjectAction", "OriginalSource", "ResultSource",
          "OpenOriginalSource", "OpenOriginalFile", "SaveOriginalSource", "SaveResultSource", "SaveButtonTool",
          "PasteResultSourceInWord", "PasteResultSourceHiglInWord", "PasteResultInWordTool",
          "PasteOriginalSourceInWord", "PasteOriginalSourceHiglInWord", "GetBaseControllerForm",
          "BlackListControllerForm", "ControlCurrentDataBase", "ActionFind", "ActionReplace", "ToolButton5",
          "RestoreHigkihtWords"}},
        {"busy", busy, {"StopAction", "PasteOriginalSourceHiglInWord"}},
        {"idle, empty source, no base, no word processor, search text",
         emptyIdle,
         {"NewProject", "NewProjectAction", "OriginalSource", "ResultSource", "OpenOriginalSource", "OpenOriginalFile",
          "SaveOriginalSource", "SaveResultSource", "SaveButtonTool", "PasteOriginalSourceHiglInWord",
          "GetBaseControllerForm", "BlackListControllerForm", "ActionFind", "ActionReplace", "ToolButton5",
          "ActionFindNext", "ActionFindPrev", "ToolButton6"}},
    };
    for (const Case &c : cases) {
        const QHash<QString, bool> states = qx::SynButtonStates(c.in);
        // Only names mapped to true are collected, so a control that is absent from the hash
        // counts the same as a disabled one.
        QStringList on;
        for (auto it = states.begin(); it != states.end(); ++it)
            if (it.value())
                on << it.key();
        // QHash has no defined order, so both lists are sorted before they are compared.
        on.sort();
        QStringList want = c.enabled;
        want.sort();
        EXPECT_EQ(on, want) << c.what;
    }
}

TEST(SynRunsModel, BaseMenuOfTwelveEntriesAndMissingFiles)
{
    DataRoot root;
    TSynonimizer engine(nullptr);
    TValList *bases = engine.BaseList();
    bases->Clear();
    // Adds an entry to the list, but creates its file on disk only when present is set; that is
    // how a missing base is simulated.
    auto add = [&](int i, bool active, bool present) {
        const QString file = QString("b%1.db").arg(i);
        if (present)
            root.makeBaseInProcess(file, {});
        TValList *entry = bases->AddValList(file);
        entry->GetZVal("name")->SetData(QString("Base %1").arg(i));
        entry->GetZVal("active")->SetData(QString(active ? "1" : "0"));
    };
    // One entry for each state: an ordinary base, the active one, and one whose file is missing.
    add(0, false, true);
    add(1, true, true);
    add(2, false, false);
    QVector<qx::SynBaseMenuEntry> items = qx::SynBaseMenuEntries(engine);
    // Three bases, a separator and the item that opens the list.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0].name, "selbase_0");
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[0].checked);
    EXPECT_EQ(items[0].tag, 0);
    EXPECT_EQ(items[0].picture, 1);
    EXPECT_EQ(items[0].hint, "b0.db");
    EXPECT_TRUE(items[1].checked);
    // The active base is checked but disabled, so it can't be chosen again. The picture also tells
    // the states apart: 1 for an ordinary base, -1 for the active one, 0 for a missing file.
    EXPECT_FALSE(items[1].enabled);
    EXPECT_EQ(items[1].tag, 1);
    EXPECT_EQ(items[1].picture, -1);
    EXPECT_EQ(items[2].caption, "Base 2  (File not found!)");
    EXPECT_FALSE(items[2].enabled);
    EXPECT_EQ(items[2].picture, 0);
    EXPECT_TRUE(items[3].separator);
    EXPECT_EQ(items[4].name, "shbaselist");
    EXPECT_EQ(items[4].caption, "Управление списком баз словарей");

    // Brings the list to twelve entries. The menu stops at selbase_9, so entries 10 and 11 are
    // reachable only through the last item, whose caption changes to mention the remaining bases.
    for (int i = 3; i < 12; ++i)
        add(i, false, true);
    items = qx::SynBaseMenuEntries(engine);
    ASSERT_EQ(items.size(), 12); // ten bases, a separator, the list item
    EXPECT_EQ(items[9].name, "selbase_9");
    EXPECT_TRUE(items[10].separator);
    EXPECT_EQ(items[11].caption, "Остальные базы, управление списком баз словарей");

    // With no bases the separator goes too, and only the list item is left.
    bases->Clear();
    items = qx::SynBaseMenuEntries(engine);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, "shbaselist");
}

TEST(SynRunsModel, BlackListLinesAreSavedAtOnce)
{
    Ready r;
    TSynonimizer &engine = r.model->Engine();
    ASSERT_NE(engine.BlackList(), nullptr);
    // Seven lines go in and three are kept. Double and trailing spaces are reduced, letters become
    // lower case, and the second spelling of the same phrase is dropped as a duplicate. The empty
    // line and the entries with "ё" and "!" don't get through, while "-" and an apostrophe do.
    qx::SaveBlackListFromNewList(engine, {"очень  плохо ", "ёлка", "стоп!", "Good-word", "ОЧЕНЬ ПЛОХО", "", "don't"});
    EXPECT_EQ(qx::BlackListLines(*engine.BlackList()), QStringList({"очень плохо", "good-word", "don't"}));
    ASSERT_TRUE(QFile::exists(engine.BlackListPath()));
    // The mark is cleared once the list has been written, so nothing is left for a later save.
    EXPECT_FALSE(engine.BlackList()->Modified);

    // One word from the editor's menu: written at once, found again by a new engine.
    EXPECT_TRUE(qx::AddWordToBlackList(engine, "Кошка"));
    // Differs from the word just added only in case, so it counts as present and the call returns
    // false.
    EXPECT_FALSE(qx::AddWordToBlackList(engine, "КОШКА"));
    {
        // This model has an engine of its own and must load the list from disk; finding the word
        // there shows that the earlier call wrote it.
        qx::SynRunModel again(settings({{"SynonimizerphpMorphyLib/usephpmorphy", "0"}}));
        again.SetMorphologyFactory({});
        ASSERT_TRUE(again.StartInitialize());
        ASSERT_TRUE(qx::test::WaitFor([&] { return !again.Initializing(); }));
        ASSERT_NE(again.Engine().BlackList(), nullptr);
        EXPECT_TRUE(again.Engine().BlackList()->ValExists("КОШКА"));
    }

    // A failed write says so and keeps the list marked for a later save.
    const QString folder = QFileInfo(engine.BlackListPath()).absolutePath();
    // Without write permission no file can be created in the folder or renamed into it. The
    // execute bit stays so that paths through the folder still resolve.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(folder).isWritable()) // running as root: nothing is read-only
        GTEST_SKIP() << "the folder stays writable";
    // The word must be a new one, since a word already listed is turned down with false instead of
    // an exception.
    EXPECT_THROW(qx::AddWordToBlackList(engine, "дом"), std::exception);
    EXPECT_TRUE(engine.BlackList()->Modified);
    // Gives write access back, so that files in the folder can be removed again.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(SynRunsModel, ReplacedWordLinesAndStatusLinks)
{
    Ready r;
    const auto out = r.run("Кошка и дом, кошка.", r.runSettings());
    EXPECT_EQ(out.first, "Кот и изба, кот.");
    // The left column is padded to its longest word: "дом" gets two extra spaces to match the five
    // letters of "Кошка". Each replacement has its own line, in text order and with the case it
    // had in the text.
    EXPECT_EQ(qx::ReplacedWordsLines(r.model->Replaced()),
              QStringList({"Кошка = Кот", "дом   = изба", "кошка = кот"}));
    EXPECT_EQ(qx::SynStatusLinkHint("base:x.db"), "Управление текущей базой");
    EXPECT_EQ(qx::SynStatusLinkHint("initself"), "Инициализировать текущий проект");
    EXPECT_EQ(qx::SynStatusLinkHint("elsewhere"), "");
}

TEST(SynRunsModel, WindowSettingsRoundTrip)
{
    DataRoot root;
    const QString path = root.path("projects/synlib/dtopt.ini");
    // No height is stored yet, so the second argument, 123, is used.
    qx::SynWindowOptions o = qx::SynWindowOptions::Load(path, 123);
    EXPECT_EQ(o.originalSourceHeight, 123);
    EXPECT_TRUE(o.searchFromCaret);
    o.originalWordWrap = true;
    o.originalSourceHeight = 250;
    o.searchRegex = true;
    o.searchHistory = "кот\r\nдом";
    ASSERT_TRUE(o.Save(path));
    QByteArray text;
    ASSERT_EQ(sh("crudini --get " + q(path) + " General SearchHistory", &text), 0);
    // The history is stored as upper-case hex of its UTF-8 bytes, which keeps a text with line
    // breaks on one line of the ini file; "к", for example, becomes D0BA.
    EXPECT_EQ(text.trimmed(), QString("кот\r\nдом").toUtf8().toHex().toUpper());
    ASSERT_EQ(sh("crudini --get " + q(path) + " General OriginalSourceHeight", &text), 0);
    EXPECT_EQ(text.trimmed(), "250");
    // Loaded with a different default, so the 250 below can only come from the file.
    const qx::SynWindowOptions back = qx::SynWindowOptions::Load(path, 1);
    EXPECT_TRUE(back.originalWordWrap);
    EXPECT_EQ(back.originalSourceHeight, 250);
    EXPECT_TRUE(back.searchRegex);
    EXPECT_EQ(back.searchHistory, "кот\r\nдом");
    // Text in a number key reads as its default.
    ASSERT_EQ(sh("crudini --set " + q(path) + " General OriginalSourceHeight tall"), 0);
    EXPECT_EQ(qx::SynWindowOptions::Load(path, 77).originalSourceHeight, 77);
}

TEST(SynRunsModel, HighlightWordsSpansAndByteOffsets)
{
    qx::SynHighlightWords words;
    EXPECT_TRUE(words.Add("кот"));
    EXPECT_FALSE(words.Add("КОТ"));
    EXPECT_TRUE(words.Add("Изба"));
    // Words come back sorted, not in the order added, and keep the spelling they were first added
    // with.
    EXPECT_EQ(words.Words(), QStringList({"Изба", "кот"}));
    // Ё, digits, "-" and "'" are inside a word.
    const QString text = "Кот, котёл и из-ба изба-2 КОТ";
    const QVector<qx::SynWordSpan> spans = qx::SynHighlightSpans(text, words);
    // Only two spans, because a word has to match as a whole: "изба-2" is one word and so is no
    // hit for "Изба", and "котёл" is none for "кот".
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(text.mid(spans[0].start, spans[0].length), "Кот");
    EXPECT_EQ(text.mid(spans[1].start, spans[1].length), "КОТ");
    // The characters take 1, 2, 3 and 1 bytes in UTF-8, so they start at bytes 0, 1, 3 and 6, and
    // the text ends at 7.
    const qx::Utf8Positions bytes(QString("aж€b"));
    EXPECT_EQ(bytes.ByteOf(0), 0);
    EXPECT_EQ(bytes.ByteOf(2), 3);
    EXPECT_EQ(bytes.ByteOf(3), 6);
    EXPECT_EQ(bytes.ByteOf(4), 7);
    EXPECT_EQ(bytes.IndexOf(6), 3);
    // Byte 4 lies inside "€", which starts at byte 3, so it maps back to that character's index.
    EXPECT_EQ(bytes.IndexOf(4), 2);
}

TEST(SynRunsModel, HighlightLooksFromSettings)
{
    const qx::SynHighlightStyles d = qx::SynHighlightStylesFrom(settings());
    EXPECT_TRUE(d.source.on);
    EXPECT_EQ(d.source.foreground, 0x515151u); // 5329233
    EXPECT_TRUE(d.source.underline);
    EXPECT_FALSE(d.source.bold);
    EXPECT_EQ(d.result.foreground, 0x0000FFu); // 16711680: blue in the third byte
    EXPECT_TRUE(d.result.bold);
    const qx::SynHighlightStyles s =
        qx::SynHighlightStylesFrom(settings({{"Synonimizer/hgl1", "0"}, {"Synonimizer/hgl2foreground", "255"}}));
    EXPECT_FALSE(s.source.on);
    // 255 sets only the lowest byte, which holds red in the stored number and moves to the top
    // here. The source default can't show this swap, as its three bytes are equal.
    EXPECT_EQ(s.result.foreground, 0xFF0000u);
}

TEST(SynRunsModel, SplitterRule)
{
    struct Case {
        qx::SynEditorHeights in, out;
    };
    // The two directions aren't mirror images. 200/10 becomes 160/40, with the 40 taken from the
    // source, while 10/200 becomes 40/200 and leaves the result as it was. Two small heights, such
    // as 20/30, stay unchanged.
    const Case cases[] = {{{20, 30}, {20, 30}}, {{200, 30}, {200, 30}}, {{200, 10}, {160, 40}},
                          {{10, 200}, {40, 200}}, {{35, 35}, {35, 35}}};
    for (const Case &c : cases) {
        const qx::SynEditorHeights h = qx::SynSplitterRule(c.in);
        EXPECT_EQ(h.source, c.out.source) << c.in.source << "/" << c.in.result;
        EXPECT_EQ(h.result, c.out.result) << c.in.source << "/" << c.in.result;
    }
}

TEST(SynRunsWorkers, RunFeedsHighlightsInOrderBeforeTheEnd)
{
    Ready r;
    QStringList events;
    QObject::connect(r.model.get(), &qx::SynRunModel::HighlightAdded, r.model.get(),
                     [&](const QString &w, const QString &s) { events << w + ">" + s; });
    QObject::connect(r.model.get(), &qx::SynRunModel::RunBeginEnd, r.model.get(),
                     [&](bool start) { events << (start ? "start" : "end"); });
    const auto out = r.run("дом кошка дом", r.runSettings());
    EXPECT_EQ(out.first, "изба кот изба");
    EXPECT_EQ(out.second, "");
    // The signal comes once per replacement, so "ДОМ" is reported twice, while the word lists
    // checked below hold it once.
    EXPECT_EQ(events, QStringList({"start", "ДОМ>ИЗБА", "КОШКА>КОТ", "ДОМ>ИЗБА", "end"}));
    EXPECT_EQ(r.model->SourceWords().Words(), QStringList({"ДОМ", "КОШКА"}));
    EXPECT_EQ(r.model->ResultWords().Words(), QStringList({"ИЗБА", "КОТ"}));
    EXPECT_EQ(r.model->Replaced().size(), 3u);

    // hgl1 off: the source list stays empty; clearcashwordscheck off: the list grows.
    r.model->SourceWords().Clear();
    r.run("дом", r.runSettings({{"Synonimizer/hgl1", "0"}, {"Synonimizer/clearcashwordscheck", "0"}}));
    EXPECT_TRUE(r.model->SourceWords().IsEmpty());
    // The three replacements of the first run are kept and one is added.
    EXPECT_EQ(r.model->Replaced().size(), 4u);
    r.run("дом", r.runSettings());
    // Without the clearcashwordscheck override the run starts a fresh list: 1 and not 5.
    EXPECT_EQ(r.model->Replaced().size(), 1u);
}

TEST(SynRunsWorkers, RaisingRunKeepsTheInputAndSaysWhy)
{
    Ready r;
    ASSERT_TRUE(r.model->Engine().Connection().IsOpen());
    // Takes the table away after a good initialisation, so that the failure happens in the run
    // itself. It must arrive as the message of RunFinished, with the source text returned
    // unchanged.
    r.model->Engine().Connection().Exec("DROP TABLE wlist");
    const auto out = r.run("дом кошка", r.runSettings());
    EXPECT_EQ(out.first, "дом кошка");
    EXPECT_TRUE(out.second.startsWith("Ошибка доступа базы данных!")) << out.second.toStdString();
    EXPECT_FALSE(r.model->Busy());
}

TEST(SynRunsWorkers, NotReadyOrBusyRefusesAndStopTwice)
{
    DataRoot root; // no base: the initialisation fails with the download hint
    qx::SynRunModel model(settings({{"SynonimizerphpMorphyLib/usephpmorphy", "0"}}));
    model.SetMorphologyFactory({});
    // A preset that differs from the expected empty message, so a signal that never came would be
    // noticed.
    QString initMessage = "none";
    QObject::connect(&model, &qx::SynRunModel::InitFinished, &model, [&](const QString &m) { initMessage = m; });
    ASSERT_TRUE(model.StartInitialize());
    // Refused because the first initialisation is still under way.
    EXPECT_FALSE(model.StartInitialize());
    ASSERT_TRUE(qx::test::WaitFor([&] { return !model.Initializing(); }));
    EXPECT_EQ(initMessage, "");
    EXPECT_EQ(model.Engine().InitState(), 0);
    const QString html = qx::SynStartDataInfoHtml(model.Engine());
    EXPECT_TRUE(html.contains("initself"));
    EXPECT_TRUE(html.contains("selectbase"));
    EXPECT_TRUE(html.contains("ru_sdb.db")) << html.toStdString();
    // The failed start must not leave a newly created base file behind.
    EXPECT_FALSE(QFile::exists(root.base()));
    EXPECT_FALSE(model.StartRun("дом", settings()));

    // A long text and Stop pressed twice: one forced-stop message.
    Ready r;
    QString text;
    // 40000 words, enough for the run to be still going when Stop is called.
    for (int i = 0; i < 20000; ++i)
        text += "дом кошка ";
    QStringList messages;
    QObject::connect(r.model.get(), &qx::SynRunModel::RunFinished, r.model.get(),
                     [&](const QString &, const QString &m) { messages << m; });
    ASSERT_TRUE(r.model->StartRun(text, r.runSettings()));
    EXPECT_FALSE(r.model->StartRun(text, r.runSettings()));
    // Waits for real progress, so that the stop lands in the middle of a run and the status text
    // already names a word.
    ASSERT_TRUE(qx::test::WaitFor([&] { return r.model->Position() > 0; }));
    EXPECT_TRUE(r.model->StatusText().startsWith("Анализ слова [")) << r.model->StatusText().toStdString();
    r.model->StopRun(nullptr);
    r.model->StopRun(nullptr);
    ASSERT_TRUE(qx::test::WaitFor([&] { return !r.model->Busy(); }));
    // Comparing the whole list also checks the count: the second StopRun adds no further message.
    EXPECT_EQ(messages, QStringList({"Выполнение прервано по принуждению.."}));
}

TEST(SynRunsWorkers, ShutdownMidRunWaitsWithoutMessage)
{
    Ready r;
    QString text;
    for (int i = 0; i < 50000; ++i)
        text += "дом кошка ";
    QStringList messages;
    bool ended = false;
    QObject::connect(r.model.get(), &qx::SynRunModel::RunFinished, r.model.get(),
                     [&](const QString &, const QString &m) { messages << m; });
    QObject::connect(r.model.get(), &qx::SynRunModel::RunBeginEnd, r.model.get(), [&](bool start) { ended = !start; });
    ASSERT_TRUE(r.model->StartRun(text, r.runSettings()));
    ASSERT_TRUE(qx::test::WaitFor([&] { return r.model->Position() > 0; }));
    // Returns only after the worker has ended, which is why the checks below need no WaitFor.
    r.model->Shutdown();
    EXPECT_FALSE(r.model->Busy());
    EXPECT_TRUE(ended);
    // RunFinished still comes once, but with an empty message, unlike the forced-stop text after
    // StopRun.
    EXPECT_EQ(messages, QStringList({""}));
    // Shutdown is final: the model accepts neither a new run nor a new initialisation.
    EXPECT_FALSE(r.model->StartRun("дом", r.runSettings()));
    EXPECT_FALSE(r.model->StartInitialize());
}
