// qxsynwin [--dicts DIR] [--seed N] [--rtf FILE] [--highlights] [--status] [--blacklist WORD] TEXTFILE
// Opens the real synonymizer window offscreen over the data root ($QUORVEX_HOME, no dictionary download
// check), waits for its initialisation, loads TEXTFILE, presses F9, waits for the run and writes the
// result editor's text exactly to stdout, then closes the window.
//   --rtf FILE      also writes what "to Word with highlighting" (tag 2) sends to FILE
//   --highlights    "hgl1<TAB>word" and "hgl2<TAB>word" lines on stderr (both editors' word lists)
//   --status        the status HTML on stderr
//   --blacklist W   after the run: "add to black list" on W's first occurrence in the source
//   --menu WORD     after the run: a left click on WORD's first whole occurrence in the result; instead of the
//                   result, a line per item of the menu that opens: "path<TAB>caption<TAB>command<TAB>tag"
//                   (path: objectNames joined by "/"; command KIND:sub=value, empty for a submenu head)
//   --tool NAME     no run: TEXTFILE into the source editor, the text tool NAME on it, its text to stdout
// Message boxes are answered OK/Yes and printed as "message<TAB>text" on stderr.
// Exit 2 when the initialisation fails, 3 when a run ends with a message, 1 on bad arguments.
#include "foundation/core/AtomicFile.h"
#include "foundation/core/ConsoleOutput.h"
#include "foundation/core/DataFolder.h"
#include "foundation/core/DelphiNumbers.h"
#include "foundation/locale/LacaleAppObject.h"
#include "foundation/threads/MainThreadQueue.h"
#include "settings/SettingsStore.h"
#include "shell/reports/DocumentOpener.h"
#include "shell/reports/OfficeFunctions.h"
#include "texttools/synonymizer/SynAltMenu.h"
#include "texttools/synonymizer/SynWordChars.h"
#include "texttools/ui/synonymizer/SynonimizerTextForm.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <cstdio>

namespace {

void err(const QString &text)
{
    const QByteArray b = text.toUtf8();
    fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

void printMenu(QMenu *menu, const QString &path, QByteArray &out)
{
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        const QString name = path.isEmpty() ? a->objectName() : path + '/' + a->objectName();
        const qx::synonymizer::AltCommand c = qx::synonymizer::AltCommand::FromVariant(a->data());
        out += (name + '\t' + a->text() + '\t' + (c.IsEmpty() ? QString() : c.Text()) + '\t' +
                QString::number(c.tag) + '\n')
                   .toUtf8();
        if (a->menu())
            printMenu(a->menu(), name, out);
    }
}

// A left click on the first occurrence of `word` as a whole word in the result editor.
void clickResultWord(TSynonimizerTextForm &window, const QString &word)
{
    QsciScintilla *e = window.ResultSource();
    const QString text = e->text();
    qsizetype at = text.indexOf(word);
    auto whole = [&](qsizetype i) {
        return (i == 0 || !qx::synonymizer::IsWordChar(text[i - 1])) &&
               (i + word.size() >= text.size() || !qx::synonymizer::IsWordChar(text[i + word.size()]));
    };
    while (at >= 0 && !whole(at))
        at = text.indexOf(word, at + 1);
    if (at < 0 || word.isEmpty())
        return;
    e->SendScintilla(QsciScintilla::SCI_COLOURISE, 0L, -1L);
    const long pos = long(text.left(at).toUtf8().size()) + 1;
    const QPointF point(double(e->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos)),
                        double(e->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2);
    const QPointF global = e->viewport()->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e->viewport(), &release);
    // The menu is built once the editor has taken the click (a zero-time timer).
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

bool serveUntil(const std::function<bool()> &done)
{
    return TMainThreadQueue::Instance().ServeUntil(done, 600000);
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qx::FixNumericLocale();
    const QStringList args = app.arguments().mid(1);
    QString dicts, rtfFile, blackWord, file, menuWord, toolName;
    bool seeded = false, highlights = false, status = false;
    quint64 seed = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--dicts" && hasValue)
            dicts = args[++i];
        else if (a == "--seed" && hasValue) {
            bool ok = false;
            seed = args[++i].toULongLong(&ok);
            if (!ok)
                return err("qxsynwin: --seed needs a number\n"), 1;
            seeded = true;
        } else if (a == "--rtf" && hasValue)
            rtfFile = args[++i];
        else if (a == "--blacklist" && hasValue)
            blackWord = args[++i];
        else if (a == "--menu" && hasValue)
            menuWord = args[++i];
        else if (a == "--tool" && hasValue)
            toolName = args[++i];
        else if (a == "--highlights")
            highlights = true;
        else if (a == "--status")
            status = true;
        else if (a.startsWith("--") || !file.isEmpty())
            return err("usage: qxsynwin [--dicts DIR] [--seed N] [--rtf FILE] [--highlights] [--status] "
                       "[--blacklist WORD] [--menu WORD] [--tool NAME] TEXTFILE\n"),
                   1;
        else
            file = a;
    }
    if (file.isEmpty() || !QFile::exists(file))
        return err("qxsynwin: no text file\n"), 1;

    TLacaleAppObject locale(qx::DataPath("projects/"));
    SetLacaleAppObject(&locale);
    qx::TSettingsStore store(qx::DataPath("dataparam.ini"));
    store.LoadAll();
    qx::TSettingsStore::SetInstance(&store);

    bool messaged = false;
    qx::SynWindowHooks &hooks = qx::DefaultSynWindowHooks();
    hooks.message = [&messaged](QWidget *, const QString &text) {
        messaged = true;
        err("message\t" + text + "\n");
    };
    hooks.confirm = [](QWidget *, const QString &text) {
        err("message\t" + text + "\n");
        return true;
    };
    hooks.openFileName = [&file](QWidget *) { return file; };
    qx::SetRtfHandlerProbe([] { return true; });
    QByteArray sent;
    qx::SetDocumentOpener([&sent](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        sent = f.readAll();
        return true;
    });

    const qx::TSettingsSnapshot settings = store.Snapshot();
    auto model = std::make_unique<qx::SynRunModel>(settings);
    if (!dicts.isEmpty()) {
        qx::SynMorphologyFactory base = qx::DefaultSynMorphologyFactory();
        if (base)
            model->SetMorphologyFactory([base, dicts](TValList *options, const QString &lang, const QString &) {
                return base(options, lang, dicts);
            });
    }
    if (seeded)
        model->SetRandomSeed(seed);

    int rc = 0;
    {
        TSynonimizerTextForm window(nullptr, std::move(model));
        window.resize(900, 700);
        window.show();
        qx::SynRunModel &m = window.Model();
        serveUntil([&] { return !m.Initializing(); });
        if (m.Engine().InitState() != 2) {
            err(m.Engine().InitError() + "\n");
            rc = 2;
        } else if (!toolName.isEmpty()) {
            window.OwnAction(QStringLiteral("OpenOriginalSource"))->trigger();
            QApplication::setActiveWindow(&window);
            window.OriginalSource()->setFocus();
            serveUntil([&] { return window.OriginalSource()->hasFocus(); });
            if (!window.RunCommand(toolName, 0))
                err("qxsynwin: no tool " + toolName + "\n"), rc = 1;
            const QByteArray out = window.OriginalSource()->text().toUtf8();
            fwrite(out.constData(), 1, size_t(out.size()), stdout);
        } else {
            messaged = false;
            window.OwnAction(QStringLiteral("OpenOriginalSource"))->trigger();
            window.OwnAction(QStringLiteral("StartAction"))->trigger();
            serveUntil([&] { return !m.Busy(); });
            QByteArray out;
            if (menuWord.isEmpty())
                out = window.ResultSource()->text().toUtf8();
            else {
                clickResultWord(window, menuWord);
                if (window.ResultTextHelpMenu() && window.ResultTextHelpMenu()->isVisible())
                    printMenu(window.ResultTextHelpMenu(), QString(), out);
            }
            fwrite(out.constData(), 1, size_t(out.size()), stdout);
            if (messaged)
                rc = 3;
            if (highlights) {
                for (const QString &w : m.SourceWords().Words())
                    err("hgl1\t" + w + "\n");
                for (const QString &w : m.ResultWords().Words())
                    err("hgl2\t" + w + "\n");
            }
            if (status)
                err(window.StatusLabel()->text() + "\n");
            if (!rtfFile.isEmpty()) {
                window.PasteResultSourceInWordExecute(2);
                if (!qx::SaveFileAtomic(rtfFile, sent))
                    err("qxsynwin: cannot write " + rtfFile + "\n");
            }
            if (!blackWord.isEmpty()) {
                QsciScintilla *source = window.OriginalSource();
                const QString text = source->text();
                const qsizetype at = text.indexOf(blackWord);
                if (at >= 0) {
                    source->SendScintilla(QsciScintilla::SCI_GOTOPOS, long(text.left(at).toUtf8().size()));
                    window.N1Click(source, 11);
                }
            }
        }
        window.close();
    }
    qx::TSettingsStore::SetInstance(nullptr);
    SetLacaleAppObject(nullptr);
    return rc;
}
