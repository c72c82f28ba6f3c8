// The keyword generator's model: options in dataparam.ini and their defaults, the script file and its
// shipped starting copy, the address rule, the checks before a run in their order, the progress per
// cent; its workers on loopback (a page loaded, a 404, a stop) and script runs (two posts, no post,
// compile and run errors, a stop); the qxkeygen driver with the shipped script.
#include "KeyGenFixture.h"
#include "foundation/testsupport/Sanitizers.h"
#include "foundation/ini/IniFile.h"
#include "script/host/HostStrings.h"

#include <QProcess>

using namespace qx;

using KeyGenOptionsFile = KeyGenFixture;

// The stages share one ini and one t.inc, so their order matters: defaults, a full save, refused
// numbers, a reload, the store's save, then remembering off. The 25 written by the first save is
// what the later stages look for.
TEST_F(KeyGenOptionsFile, DefaultsAndRememberedValues)
{
    const QString ini = path("dataparam.ini");
    // Nothing saved yet, remembering on: the read defaults differ from the design ones.
    KeyGenOptions o = LoadKeyGenOptions(ini, path("t.inc"));
    EXPECT_TRUE(o.remember);
    EXPECT_EQ(o.minChars, "4");
    EXPECT_EQ(o.ignoredTags, "noindex");
    EXPECT_EQ(o.phraseBreak, ", ");
    EXPECT_EQ(o.maxWords, "18");
    EXPECT_EQ(o.percent, "60");

    o.maxWords = "25";
    o.minChars = " 7";
    // Blank, semicolon, tab. Both the blank and the tab are stored as [s], giving "[s];[s]", so
    // the tab cannot be restored: the reload below returns " ; " with two blanks.
    o.phraseBreak = " ;\t";
    // The blank after the comma and the line break are dropped on saving, which leaves
    // "noindex,title,b".
    o.ignoredTags = "noindex, title\r\n,b";
    // Differs from the starting 60 on purpose: if 77 were stored, the reload further down would
    // show it.
    o.percent = "77";
    o.useTemplate = true;
    o.templateWords = "слон,кот";
    o.ignoreStopWords = false;
    ASSERT_TRUE(SaveKeyGenOptions(o, ini, path("t.inc")));
    const TMemIniFile file(ini);
    const QString s = "PKeyGenservSection";
    EXPECT_EQ(file.ReadString(s, "maxgenofwords", ""), "25");
    EXPECT_EQ(file.ReadString(s, "mincharactersinword", ""), "7");
    EXPECT_EQ(file.ReadString(s, "phrazebreakestr", ""), "[s];[s]");
    EXPECT_EQ(file.ReadString(s, "ignoretagslistidents", ""), "noindex,title,b");
    EXPECT_EQ(file.ReadString(s, "ignorestopwords", ""), "0");
    EXPECT_TRUE(file.ReadSection(s).filter("persent", Qt::CaseInsensitive).isEmpty()) << "Edit5 is never stored";
    EXPECT_EQ(read("t.inc"), "слон,кот");

    // A number its field does not take ("-5" is not 5) leaves the stored one.
    for (const char *refused : {"-5", "2a5", "", "1000"}) {
        // Both fields get the same refused text. 1000 is one past 999, the highest word count the
        // start check accepts. Saving still returns true, so a refused number is passed over
        // without being reported as a failed save.
        KeyGenOptions again = o;
        again.maxWords = refused;
        again.minChars = refused;
        ASSERT_TRUE(SaveKeyGenOptions(again, ini, path("t.inc")));
        // The ini is opened anew for each check, so the value comes from what this save left and
        // not from the copy read earlier.
        EXPECT_EQ(TMemIniFile(ini).ReadString(s, "maxgenofwords", ""), "25") << refused;
        EXPECT_EQ(TMemIniFile(ini).ReadString(s, "mincharactersinword", ""), "7") << refused;
    }

    const KeyGenOptions back = LoadKeyGenOptions(ini, path("t.inc"));
    EXPECT_EQ(back.phraseBreak, " ; ") << "every [s] reads as a blank";
    EXPECT_EQ(back.maxWords, "25");
    EXPECT_EQ(back.percent, "60") << "every window starts with 60";
    EXPECT_EQ(back.templateWords, "слон,кот");
    EXPECT_FALSE(back.ignoreStopWords);

    // The settings window's save keeps the section.
    ASSERT_EQ(m_store->SaveAll(), TSettingsStore::SaveResult::Saved);
    EXPECT_EQ(LoadKeyGenOptions(ini, path("t.inc")).maxWords, "25");

    // Remembering off: only the flag is written, and a new window shows the design defaults.
    KeyGenOptions off = back;
    off.remember = false;
    // 99 is inside the accepted range, so the 25 found below can only have survived because
    // remembering is off.
    off.maxWords = "99";
    ASSERT_TRUE(SaveKeyGenOptions(off, ini, path("t.inc")));
    EXPECT_EQ(TMemIniFile(ini).ReadString(s, "maxgenofwords", ""), "25");
    // The ini still holds 25, yet the load returns 18: with the flag off the stored values are
    // ignored. The two sets of defaults also differ, with 3 letters and "noindex,title" here
    // against 4 letters and "noindex" when remembering is on.
    const KeyGenOptions design = LoadKeyGenOptions(ini, path("t.inc"));
    EXPECT_FALSE(design.remember);
    EXPECT_EQ(design.maxWords, "18");
    EXPECT_EQ(design.phraseBreak, ", ");
    EXPECT_EQ(design.minChars, "3");
    EXPECT_EQ(design.ignoredTags, "noindex,title");
    EXPECT_TRUE(design.templateWords.isEmpty());
}

// Builds up the folder step by step: nothing, the template alone, then a saved script file. The
// first load must come before the template is copied in, because loading with a template present
// creates the script file.
TEST_F(KeyGenOptionsFile, ScriptFileRoundTripTemplateAndDamage)
{
    const QString bin = path("projects/_keygen_script.bin"), tmp = path("projects/_keygen_script.tmp");
    EXPECT_FALSE(LoadKeyGenScript(bin, tmp).installed) << "no file, no template";
    // The shipped starting script is copied when the file is missing, and it is the script's source.
    ASSERT_TRUE(QFile::copy(QX_SOURCE_DIR "/projects/_keygen_script.tmp", tmp));
    // This load has a side effect: it writes the missing .bin from the template, which the next
    // check confirms.
    const KeyGenScript shipped = LoadKeyGenScript(bin, tmp);
    EXPECT_TRUE(QFile::exists(bin));
    EXPECT_TRUE(shipped.installed);
    QString pas;
    ASSERT_TRUE(ReadTextFile(QX_SOURCE_DIR "/texttools/keygen/keygen_script.pas", pas));
    EXPECT_EQ(shipped.source, pas) << "run texttools/keygen/make_keygen_tmp.py after changing the script";

    ASSERT_TRUE(SaveKeyGenScript({"begin end.", true}, bin));
    const KeyGenScript back = LoadKeyGenScript(bin, tmp);
    EXPECT_EQ(back.source, "begin end.");
    EXPECT_TRUE(back.installed);
    ASSERT_TRUE(SaveKeyGenScript({"x", false}, bin));
    // The template is still in the folder, so this also shows that an existing script file marked
    // as not installed is respected and not replaced by the shipped one.
    EXPECT_FALSE(LoadKeyGenScript(bin, tmp).installed);

    // A file cut short holds no script.
    ASSERT_TRUE(SaveKeyGenScript({"begin PostNewResultData('a'); end.", true}, bin));
    const QByteArray whole = read("projects/_keygen_script.bin");
    // Two cuts are counted from the start and two from the end, so both the beginning and the tail
    // of the file format get damaged.
    for (qsizetype cut : {qsizetype(5), qsizetype(12), whole.size() - 20, whole.size() - 12}) {
        write("projects/_keygen_script.bin", whole.left(cut));
        const KeyGenScript damaged = LoadKeyGenScript(bin, tmp);
        // The template would load as installed, so a false here also means that a damaged file is
        // not quietly replaced by it.
        EXPECT_FALSE(damaged.installed) << cut;
        // With just the last 12 bytes gone the source may still come back, though not as
        // installed. A cut 20 bytes from the end must already give an empty source.
        EXPECT_TRUE(damaged.source.isEmpty() || cut >= whole.size() - 12) << cut;
    }
}

TEST(KeyGenRules, AddressesChecksAndPercents)
{
    const struct {
        const char *typed, *normal;
    } addresses[] = {
        {"  Site.RU/Page ", "http://site.ru/page"}, {"https://a.ru", "https://a.ru"}, {"", ""},
        {"localhost", "localhost"}, {"http://b.ru/", "http://b.ru/"},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(NormaliseKeyGenAddress(a.typed), a.normal) << a.typed;
    EXPECT_FALSE(KeyGenAddressUsable("http://localhost/x"));
    EXPECT_FALSE(KeyGenAddressUsable("http://"));
    EXPECT_TRUE(KeyGenAddressUsable("http://a.ru"));

    // Breaks the three number fields at once, so the reported field shows which one is checked
    // first.
    KeyGenOptions bad;
    bad.maxWords = "x";
    bad.minChars = "";
    bad.percent = "5.5";
    // Each early row leaves the later faults in place, which proves the order: text, numbers,
    // script, loading. The first row has bad numbers, no script and a running load, yet reports
    // NoText. For BadNumber, field is 1 for maxWords, 3 for minChars and 5 for percent; other
    // outcomes give 0.
    const struct {
        QString text;
        KeyGenOptions options;
        bool script, loading;
        KeyGenRefusal refusal;
        int field;
    } checks[] = {
        {"  \n", bad, false, true, KeyGenRefusal::NoText, 0},
        {"text", bad, false, true, KeyGenRefusal::BadNumber, 1},
        {"text", [] { KeyGenOptions o; o.minChars = "a"; o.percent = "b"; return o; }(), false, true,
         KeyGenRefusal::BadNumber, 3},
        {"text", [] { KeyGenOptions o; o.percent = "5.5"; return o; }(), false, true, KeyGenRefusal::BadNumber, 5},
        // Whole numbers outside the fields' ranges ("-5" is not 5); their ends are taken.
        {"text", [] { KeyGenOptions o; o.maxWords = "-5"; return o; }(), false, true, KeyGenRefusal::BadNumber, 1},
        {"text", [] { KeyGenOptions o; o.maxWords = "0"; return o; }(), false, true, KeyGenRefusal::BadNumber, 1},
        {"text", [] { KeyGenOptions o; o.minChars = "-1"; return o; }(), false, true, KeyGenRefusal::BadNumber, 3},
        {"text", [] { KeyGenOptions o; o.percent = "100"; return o; }(), false, true, KeyGenRefusal::BadNumber, 5},
        {"text", [] { KeyGenOptions o; o.maxWords = "$10"; return o; }(), false, true, KeyGenRefusal::BadNumber, 1},
        {"text", [] { KeyGenOptions o; o.maxWords = "999"; o.minChars = "0"; o.percent = "99"; return o; }(),
         false, true, KeyGenRefusal::NoScript, 0},
        {"text", {}, false, true, KeyGenRefusal::NoScript, 0},
        {"text", {}, true, true, KeyGenRefusal::Loading, 0},
        {"text", {}, true, false, KeyGenRefusal::None, 0},
    };
    for (const auto &c : checks) {
        const KeyGenCheck got = CheckKeyGenStart(c.text, c.options, c.script, c.loading);
        EXPECT_EQ(got.refusal, c.refusal) << c.text.toStdString() << int(c.refusal);
        EXPECT_EQ(got.field, c.field) << int(c.refusal);
    }

    // Text, template words and tags are lower-cased so that they compare alike. The separator is
    // left alone because it goes into the output, and the word count becomes a number, 18 from the
    // default options.
    const KeyGenSettings k = MakeKeyGenSettings("ТЕКСТ", [] { KeyGenOptions o; o.templateWords = "ABC"; o.ignoredTags = "Title"; return o; }(), "s");
    EXPECT_EQ(k.ContentSourceString, "текст");
    EXPECT_EQ(k.kShablonsText, "abc");
    EXPECT_EQ(k.kIgnoreTagsText, "title");
    EXPECT_EQ(k.kPrazeBreaks, ", ") << "the separator as typed";
    EXPECT_EQ(k.kMaxKeyWordsGen, 18);

    // A total of -1 or 0 gives -1, meaning no percentage can be told, which also avoids dividing
    // by zero. Otherwise 50 of 200 is 25, and 500 of 200 would be 250 but is held at 100.
    EXPECT_EQ(LoadPercent(10, -1), -1);
    EXPECT_EQ(LoadPercent(10, 0), -1);
    EXPECT_EQ(LoadPercent(50, 200), 25);
    EXPECT_EQ(LoadPercent(500, 200), 100) << "never above 100";
}

// ---------------------------------------------------------------------------------------- workers

using KeyGenWorkers = KeyGenFixture;

TEST_F(KeyGenWorkers, ScriptRunsPostsAndErrors)
{
    const QString uses = "uses KEYGENLIST;\n";
    {
        RecordingViews v;
        // The text "AB" reaches the script lower-cased and the default options supply 18, so the
        // second post is "ab18". The first post, 'one', does not reach the view at all.
        generate(v, uses + "begin SetNewProgressKeyGenStatus('half'); PostNewResultData('one'); "
                           "PostNewResultData(ContentSourceString + IntToStr(kMaxKeyWordsGen)); end.",
                 "AB");
        EXPECT_EQ(v.results, QStringList{"ab18"}) << "the last post wins";
        EXPECT_EQ(v.statuses, QStringList{"half"});
        EXPECT_TRUE(v.errors.isEmpty()) << v.errors.join('\n').toStdString();
    }
    {
        RecordingViews v;
        generate(v, uses + "begin end.", "ab");
        EXPECT_TRUE(v.results.isEmpty()) << "no post, no result";
        EXPECT_TRUE(v.errors.isEmpty());
    }
    {
        RecordingViews v;
        generate(v, uses + "begin PostNewResultData(; end.", "ab");
        // A compile failure reports two entries, while the run failure below reports one. The size
        // is asserted first because the next lines index into the list.
        ASSERT_EQ(v.errors.size(), 2) << v.errors.join('\n').toStdString();
        EXPECT_FALSE(v.errors[0].isEmpty());
        EXPECT_EQ(v.errors[1], str::error_excex_script.Text()) << "the compiler's message, then the run's failure";
        EXPECT_TRUE(v.results.isEmpty());
    }
    {
        RecordingViews v;
        // The divisor is a variable, so the script compiles and fails only when it runs. The
        // division is evaluated before the post is made, hence no result.
        generate(v, uses + "var a: Integer;\nbegin a := 0; PostNewResultData(IntToStr(10 div a)); end.", "ab");
        ASSERT_EQ(v.errors.size(), 1);
        EXPECT_TRUE(v.errors[0].startsWith("[Ошибка выполнения скрипта]")) << v.errors[0].toStdString();
        EXPECT_TRUE(v.results.isEmpty());
    }
}

// The same script under Free Pascal gave fpc/keygen_words.out (fpc/make_expected.sh) for the inputs of
// fpc/KEYGENLIST.pas.
TEST_F(KeyGenWorkers, ScriptResultMatchesFreePascal)
{
    QString script, expected;
    ASSERT_TRUE(ReadTextFile(QX_SOURCE_DIR "/texttools/tests/keygen/fpc/keygen_words.pas", script));
    ASSERT_TRUE(ReadTextFile(QX_SOURCE_DIR "/texttools/tests/keygen/fpc/keygen_words.out", expected));
    // These options and the text below belong to the recorded output. Changing either calls for
    // the same change in fpc/KEYGENLIST.pas and a new keygen_words.out.
    KeyGenOptions o;
    o.maxWords = "5";
    o.minChars = "3";
    o.phraseBreak = " | ";
    o.useTemplate = false;
    RecordingViews v;
    generate(v,
             script,
             "The quick brown fox jumps over the lazy dog. The dog sleeps; the fox runs, "
             "the FOX hides - a quick fox is a happy fox. Dogs and foxes: quick, quick, quick!",
             o);
    EXPECT_TRUE(v.errors.isEmpty()) << v.errors.join('\n').toStdString();
    EXPECT_EQ(v.results, QStringList{expected});
    // The lower-cased text has 15 different words of three letters or more: the, quick, brown,
    // fox, jumps, over, lazy, dog, sleeps, runs, hides, happy, dogs, and, foxes. "a" and "is" are
    // too short.
    EXPECT_EQ(v.statuses, QStringList{"15 words"});
}

TEST_F(KeyGenWorkers, StoppingAScriptEndsQuietly)
{
    RecordingViews v;
    // The status is sent just before the endless loop, as a sign that the script is really
    // running. generate() cannot be used here, since it waits for an end that comes only after
    // DoStop.
    v.settings = MakeKeyGenSettings("ab", {}, "uses KEYGENLIST;\nbegin SetNewProgressKeyGenStatus('loop'); "
                                              "while True do begin end; end.");
    auto generator = MakeWorker<TKeyWordsGenerator>(&v, QStringList(), m_tmp.path());
    generator->ProcessAction();
    ASSERT_TRUE(test::WaitFor([&] { return v.statuses.size() == 1; }));
    // A stopped run still reports that it finished, with an empty error list: stopping does not
    // count as a failure.
    generator->DoStop();
    ASSERT_TRUE(test::WaitFor([&] { return v.finished; }));
    EXPECT_TRUE(v.errors.isEmpty()) << v.errors.join('\n').toStdString();
    generator.reset();
}

TEST_F(KeyGenWorkers, LoaderFetchesReportsAndStops)
{
    // One site serves the three blocks, so its request count keeps growing from block to block.
    TFakeHttpService site;
    const QByteArray page = "<html><body>" + QByteArray(300000, 'a') + "</body></html>";
    site.routeBody("/", "text/html", page);
    site.routeBytes("GET", "/missing", TFakeHttpService::response(404, "Content-Type: text/html\r\n", "no"));
    TFakeHttpService::Route slow;
    slow.target = "/slow";
    slow.stall = true;
    site.addRoute(slow);
    {
        RecordingViews v;
        v.address = site.url("/");
        auto loader = MakeWorker<TContSourceLoader>(&v, QStringList());
        loader->ProcessAction();
        ASSERT_TRUE(test::WaitFor([&] { return v.finished; }));
        EXPECT_EQ(v.text, QString::fromLatin1(page));
        EXPECT_TRUE(v.errors.isEmpty());
        // Checks the range of whatever was reported; a load that reported no progress would pass
        // as well.
        for (int p : v.percents)
            EXPECT_TRUE(p >= 0 && p <= 100) << p;
        EXPECT_EQ(site.requestCount(), 1) << "one request: the size comes from its own answer";
    }
    {
        RecordingViews v;
        v.address = site.url("/missing");
        auto loader = MakeWorker<TContSourceLoader>(&v, QStringList());
        loader->ProcessAction();
        ASSERT_TRUE(test::WaitFor([&] { return v.finished; }));
        ASSERT_EQ(v.errors.size(), 1);
        // The error begins with the status code. The body "no" of the 404 answer must not be
        // handed over as page text.
        EXPECT_TRUE(v.errors[0].startsWith("404")) << v.errors[0].toStdString();
        EXPECT_TRUE(v.text.isEmpty());
    }
    {
        RecordingViews v;
        v.address = site.url("/slow");
        auto loader = MakeWorker<TContSourceLoader>(&v, QStringList());
        loader->ProcessAction();
        // The third request is this one, after the page and the 404. Waiting for it makes sure the
        // stop hits a transfer in progress; another request added above would change the number.
        ASSERT_TRUE(test::WaitFor([&] { return site.requestCount() == 3; }));
        loader->DoStop();
        ASSERT_TRUE(test::WaitFor([&] { return v.finished; }));
        EXPECT_TRUE(v.errors.isEmpty());
    }
}

TEST_F(KeyGenWorkers, DriverRunsTheShippedScript)
{
    QX_SKIP_CHILD_PROCESSES_UNDER_TSAN(); // the console driver runs as a child process
    ASSERT_TRUE(QFile::copy(QX_SOURCE_DIR "/projects/_keygen_script.tmp", path("projects/_keygen_script.tmp")));
    write("projects/content_analiz/stopwords.txt", "большой\n");
    // "слон" occurs three times and "серый" twice. "кот" occurs four times but has three letters,
    // one short of the minimum of 4. "большой" is in the stop word file written above, and
    // "скрыто" stands inside noindex.
    write("text.txt", "<html><head><title>заголовок</title></head><body><noindex>скрыто скрыто скрыто</noindex>"
                      "Слон слон слон большой большой серый. Серый кот, кот, кот кот. И и и и.</body></html>");
    QProcess tool;
    tool.start(QXKEYGEN, {path("text.txt")});
    // Allows the child process up to two minutes; its exit code and output mean something only
    // once it has ended.
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // Words of at least four letters (the remembered default), stop words and the noindex block out.
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()), "слон, серый");

    // A script that does not compile.
    write("bad.pas", "uses KEYGENLIST; begin PostNewResultData( end.");
    // The same QProcess can be started again because the first run has ended. Here the script
    // comes from a file on the command line instead of the shipped one.
    tool.start(QXKEYGEN, {"--script", path("bad.pas"), path("text.txt")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 1);
    // Looks for the failure text anywhere in the error output, since the compiler's own message
    // may stand beside it.
    EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError()).contains(str::error_excex_script.Text()));
}
