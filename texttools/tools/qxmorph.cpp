// qxmorph [--memory] [--only-predict] [--ignore-predict] [--no-suffix] [--no-db]
//         DICTDIR LANG (annot|base|forms|gram|transform) QUERY
// Asks the morphology engine. QUERY is a word (transform: WORD PATTERN), or "-" for one query a line
// from stdin. Words are upper-cased first. Prints, per query, the query as given, a tab and the results
// joined by "|"; an error goes to stderr with exit code 1.
#include "foundation/core/ConsoleOutput.h"
#include "texttools/morphy/TMorphy.h"

#include "foundation/core/ValList.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// Takes the values in list order and drops their keys. The list stays the caller's.
QStringList valuesOf(TValList *list)
{
    QStringList out;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        out.append(list->GetVal(i)->AsString());
    return out;
}

// Joins one reading as pos:grammem,grammem; a pos P with grammems A and B gives "P:A,B".
QString readingText(TValList *reading)
{
    return reading->GetVal(QStringLiteral("pos"))->AsString() + u':' +
           valuesOf(reading->GetList(QStringLiteral("grammems"))).join(u',');
}

// Writes every field as key=value in list order, joined by ";", whatever keys the record has.
QString recordText(TValList *record)
{
    QStringList fields;
    for (int32_t i = 0; i < record->GetCount(); ++i) {
        TVal *v = record->GetVal(i);
        fields.append(v->Key + u'=' + v->AsString());
    }
    return fields.join(u';');
}

// Upper-cases and splits the query, asks the engine for the one operation and flattens its lists
// to a single line. The engine's lists belong to the caller, hence the unique_ptr around each.
// Only transform uses a second word; the other operations look at words[0] and ignore the rest.
QString answer(TMorphy &morphy, const QString &op, const QString &query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = query.toUpper().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QStringList results;
    if (op == u"transform") {
        // The exception leaves the loop over stdin in main, so one bad line ends the whole run.
        // Answers given before it are still written, because `out` is flushed when it is
        // destroyed.
        if (words.size() != 2)
            throw std::runtime_error("transform wants WORD PATTERN");
        std::unique_ptr<TValList> list(morphy.TransformWordByPatternWord(words[0], words[1], true));
        results = valuesOf(list.get());
    } else if (op == u"base") {
        std::unique_ptr<TValList> list(morphy.GetBaseForm(words[0]));
        results = valuesOf(list.get());
    } else if (op == u"forms") {
        std::unique_ptr<TValList> list(morphy.GetAllForms(words[0]));
        results = valuesOf(list.get());
    } else if (op == u"gram") {
        // The result is a list of lists: two entries with 2 and 1 readings come out as three
        // results in a row, with no mark between the entries.
        std::unique_ptr<TValList> list(morphy.GetGramInfo(words[0]));
        for (int32_t r = 0; r < list->GetCount(); ++r) {
            TValList *readings = list->GetVal(r)->AsList();
            for (int32_t i = 0; i < readings->GetCount(); ++i)
                results.append(readingText(readings->GetVal(i)->AsList()));
        }
    } else if (op == u"annot") {
        std::unique_ptr<TValList> list(morphy.GetAnnotRecords(words[0], true));
        for (int32_t r = 0; r < list->GetCount(); ++r)
            results.append(recordText(list->GetVal(r)->AsList()));
    }
    return results.join(u'|');
}

} // namespace

int main(int argc, char **argv)
{
    qx::CheckOutputAtExit();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Deleted here only on the usage path; after that it is handed to TMorphy and main does not
    // touch it again.
    auto *options = new TValList;
    QStringList rest;
    for (const QString &a : args) {
        // A switch may stand anywhere and adds its key only when given. Anything else, a misspelt
        // switch included, lands in `rest` and shifts the positions checked below.
        if (a == u"--memory")
            options->AddVal(QStringLiteral("STORAGE_DICTS"))->SetData(int32_t(1));
        else if (a == u"--only-predict")
            options->AddVal(QStringLiteral("ONLY_PREDICT"))->SetData(int32_t(1));
        else if (a == u"--ignore-predict")
            options->AddVal(QStringLiteral("IGNORE_PREDICT"))->SetData(int32_t(1));
        else if (a == u"--no-suffix")
            options->AddVal(QStringLiteral("USE_PREDICT_BY_SUFFIX"))->SetData(int32_t(0));
        else if (a == u"--no-db")
            options->AddVal(QStringLiteral("USE_PREDICT_BY_DB"))->SetData(int32_t(0));
        else
            rest.append(a);
    }
    static const QStringList ops{"annot", "base", "forms", "gram", "transform"};
    // In `rest`, 0 is the folder, 1 the language, 2 the operation and 3 the query. Transform may
    // have its two words as one quoted argument or as two, so it allows 5 entries where the others
    // allow 4: "base A B" is refused.
    const bool twoWords = rest.size() >= 3 && rest[2] == u"transform";
    if (rest.size() < 4 || !ops.contains(rest[2]) || rest.size() > (twoWords ? 5 : 4)) {
        delete options;
        std::fprintf(stderr, "usage: qxmorph [--memory] [--only-predict] [--ignore-predict] [--no-suffix] [--no-db] "
                             "DICTDIR LANG (annot|base|forms|gram|transform) QUERY\n");
        return 2;
    }
    try {
        // Built inside the try, so an exception while the dictionaries are opened also ends with
        // exit code 1.
        TMorphy morphy(options, rest[1], QDir(rest[0]).absolutePath());
        QTextStream out(stdout);
        out.setEncoding(QStringConverter::Utf8);
        // answers to a list on stdin leave in blocks; typed questions are answered line by line
        const bool typed = isatty(STDIN_FILENO);
        auto run = [&](const QString &query) {
            out << query << u'\t' << answer(morphy, rest[2], query) << u'\n';
            if (typed)
                out.flush();
        };
        // "-" means stdin only as the sole query argument; in "transform - PATTERN" it is an
        // ordinary word.
        if (rest[3] == u"-" && rest.size() == 4) {
            std::string line;
            while (std::getline(std::cin, line)) {
                QString query = QString::fromUtf8(line);
                // getline removes only the line feed, so a file with CRLF ends would otherwise
                // print the carriage return inside the echoed query.
                if (query.endsWith(u'\r'))
                    query.chop(1);
                // Blank lines give no output line, so answers are to be matched by the echoed
                // query, not by line number.
                if (!query.trimmed().isEmpty())
                    run(query);
            }
        } else {
            // Puts transform's two arguments back into one string, "A" and "B" becoming "A B",
            // which `answer` splits again.
            run(rest.mid(3).join(u' '));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
