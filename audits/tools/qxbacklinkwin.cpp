// qxbacklinkwin: plays the back-link checker window through its real widgets, offscreen, against the
// data root (as qxbacklink). It opens the checker through the main window's "N151" item, then runs the
// steps in order:
//
//   --link TEXT            the link text box
//   --threads N            the thread-count item of N (1 2 3 4 5 7 8 10 12 15)
//   --rule SPEC            a rule (qxbacklink's SPEC) entered through the add dialog's rule dialog at the
//                          next --add; rules given one after another go to that add together
//   --add TEXT             the add dialog's page box (lines), OK
//   --add-file FILE        "add pages from a file" with FILE chosen in the open dialog; the add dialog
//                          (its page box holding the file's lines) then takes the rules as --add does, OK
//   --check                F9, waits for the run's end
//   --reset-all            resets the status of every page
//   --save-list CHOICE FILE   the save-list dialog's choice 0-5 and file
//   --save-template NAME   the name prompt of "save to templates"
//   --load-template NAME   picks the template in the box and loads it
//   --find ROW             "find the link in the page code" on row ROW (from 0): prints "find: " the caret
//                          line (from 1), TAB, the selected text
//   --dump                 "link: " the link text; a line a row, the six column texts, TAB between;
//                          "status:" and the five panels, TAB between
//   --answer ok|cancel     the answer to the following questions (default ok)
//
// Messages print "message: TEXT" (the add dialog's own boxes with " | " for their line breaks); a
// disabled command prints "disabled: --NAME". At the end the checker
// is closed as a user does. Exit 2 on bad arguments, 1 when the data root cannot be prepared.
#include "audits/backlink/BackLinkFiles.h"
#include "audits/backlink/BackLinkRule.h"
#include "audits/ui/backlink/BackLinkDialogs.h"
#include "audits/ui/backlink/CheckLinkSetOnURLForm.h"
#include "foundation/core/ConsoleOutput.h"
#include "shell/ui/AppTray.h"
#include "shell/ui/QuorvexAppForm.h"
#include "web/console/ToolEnvironment.h"
#include "web/tests/WhenModalShows.h"
#include "web/ui/htmlview/HtmlTextViewForm.h"
#include "foundation/ui/components/DefaultMessageBox.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <functional>

namespace {

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

int usage()
{
    QTextStream(stderr) << "usage: qxbacklinkwin [--link TEXT] [--threads N] [--rule SPEC] [--add TEXT] [--add-file FILE]\n"
                           "                     [--check]\n"
                           "                     [--reset-all] [--save-list CHOICE FILE] [--save-template NAME]\n"
                           "                     [--load-template NAME] [--find ROW] [--dump] [--answer ok|cancel] ...\n";
    return 2;
}

struct Step {
    QString name;
    QStringList values;
};

// Runs `act` on the first modal window of type T once it is up.
// Answers the waiting timer (deleted when the dialog is not going to come).
template <typename T>
QTimer *whenShown(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *t = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(t);
        }
    });
    timer->start();
    return timer;
}

class Player {
public:
    Player(TCheckLinkSetOnURLForm *form, std::vector<Step> steps) : m_form(form), m_steps(std::move(steps)) {}

    void Run()
    {
        m_form->Hooks().message = [this](const QString &text, bool question) {
            out() << "message: " << text << '\n';
            out().flush();
            return !question || m_answerOk;
        };
        // Every other box of the program the same way.
        TDefaultMessageBox::SetAnswerer([this](const TDefaultMessageBox &box) {
            out() << "message: " << QString(box.Text()).remove(u'\r').replace(u'\n', QStringLiteral(" | ")) << '\n';
            out().flush();
            return box.AnswerCode(m_answerOk);
        });
        for (const Step &s : m_steps)
            play(s);
        m_form->Command(QStringLiteral("N9"))->trigger(); // "&Закрыть"
    }

private:
    // Triggers a command when it is enabled; says so when it is not.
    bool command(const char *name, const QString &step, QTimer *waiter = nullptr)
    {
        m_form->UpdateButtonState();
        QAction *a = m_form->Command(QString::fromLatin1(name));
        if (!a || !a->isEnabled()) {
            out() << "disabled: " << step << '\n';
            delete waiter;
            return false;
        }
        a->trigger();
        return true;
    }

    void play(const Step &s)
    {
        const QString &n = s.name;
        if (n == "--link") {
            m_form->Memo1->setPlainText(s.values[0]);
        } else if (n == "--threads") {
            m_form->Command(QStringLiteral("Thread") + s.values[0])->setChecked(true);
        } else if (n == "--answer") {
            m_answerOk = s.values[0] == "ok";
        } else if (n == "--rule") {
            if (m_rulesUsed) {
                m_rules.clear();
                m_rulesUsed = false;
            }
            m_rules.push_back(*qx::ParseBackLinkRuleSpec(s.values[0]));
        } else if (n == "--add" || n == "--add-file") {
            const bool fromFile = n == "--add-file";
            const QString text = s.values[0];
            const std::vector<TBackLinkCheckListRule> rules = m_rules;
            m_rulesUsed = true;
            QTimer *waiter = whenShown<TAddNewPagesInCheckBackSetLinkForm>([fromFile, text, rules](TAddNewPagesInCheckBackSetLinkForm *d) {
                if (!fromFile)
                    d->Memo1->setPlainText(text);
                // The rules of this add, each through the rule dialog.
                d->RuleList->Rules().Take({});
                d->RuleList->Reload();
                for (const TBackLinkCheckListRule &r : rules) {
                    whenShown<TSetRuleOfCheckURLLinkForm>([r](TSetRuleOfCheckURLLinkForm *rd) {
                        rd->SetValues(qx::BackLinkRuleValues::FromRule(r));
                        rd->Button1->click();
                    });
                    d->RuleList->Button5->click();
                }
                // OK's own boxes (nothing to add, lines left out) print and take the answer like every
                // other; a dialog left open because nothing could be added is cancelled.
                d->Button1->click();
                if (d->isVisible())
                    d->reject();
            });
            if (fromFile) {
                m_form->Hooks().openFile = [text] { return text; };
                command("N6", n, waiter);
            } else {
                command("N19", n, waiter);
            }
        } else if (n == "--check") {
            command("N16", n);
        } else if (n == "--reset-all") {
            command("N28", n);
        } else if (n == "--save-list") {
            const int choice = s.values[0].toInt();
            const QString file = s.values[1];
            QTimer *waiter = whenShown<TSavePagesListOnCheckLinkBackForm>([choice, file](TSavePagesListOnCheckLinkBackForm *d) {
                d->ComboBox1->setCurrentIndex(choice);
                d->chooseFile = [file] { return file; };
                d->Button1->click();
            });
            command("N45", n, waiter);
        } else if (n == "--save-template") {
            const QString name = s.values[0];
            QTimer *waiter = whenShown<TSetStringValueForm>([name](TSetStringValueForm *d) {
                d->ComboBox1->setEditText(name);
                if (d->Button1->isEnabled()) {
                    d->Button1->click();
                } else {
                    out() << "disabled: --save-template OK\n";
                    d->reject();
                }
            });
            command("N3", n, waiter);
        } else if (n == "--load-template") {
            const int index = m_form->ComboBox1->findText(s.values[0].trimmed(), Qt::MatchFixedString);
            m_form->ComboBox1->setCurrentIndex(index);
            m_form->UpdateButtonState();
            if (!m_form->Button1->isEnabled())
                out() << "disabled: " << n << '\n';
            else
                m_form->Button1->click();
        } else if (n == "--find") {
            m_form->SelectRows({s.values[0].toInt()});
            QTimer *waiter = whenShown<THtmlTextViewForm>([](THtmlTextViewForm *v) {
                int line = 0, index = 0;
                v->uList->getCursorPosition(&line, &index);
                out() << "find: " << line + 1 << '\t' << v->uList->selectedText() << '\n';
                v->close();
            });
            command("N26", n, waiter);
        } else if (n == "--dump") {
            dump();
        }
        out().flush();
    }

    void dump()
    {
        out() << "link: " << m_form->Memo1->toPlainText() << '\n';
        const qx::BackLinkPageModel &m = m_form->Model();
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < qx::BackLinkPageModel::kColumns; ++c)
                cells << m.index(r, c).data().toString();
            out() << cells.join('\t') << '\n';
        }
        out() << "status:\t" << m_form->PanelTexts().join('\t') << '\n';
    }

    TCheckLinkSetOnURLForm *m_form;
    std::vector<Step> m_steps;
    std::vector<TBackLinkCheckListRule> m_rules;
    bool m_rulesUsed = false;
    bool m_answerOk = true;
};

bool parse(QStringList args, std::vector<Step> &steps)
{
    const QHash<QString, int> arity = {{"--link", 1},         {"--threads", 1},      {"--rule", 1},
                                       {"--add", 1},          {"--add-file", 1},     {"--check", 0},        {"--reset-all", 0},
                                       {"--save-list", 2},    {"--save-template", 1}, {"--load-template", 1},
                                       {"--find", 1},         {"--dump", 0},         {"--answer", 1}};
    while (!args.isEmpty()) {
        Step s{args.takeFirst(), {}};
        if (!arity.contains(s.name) || args.size() < arity.value(s.name))
            return false;
        for (int i = 0; i < arity.value(s.name); ++i)
            s.values << args.takeFirst();
        bool ok = true;
        if (s.name == "--threads") {
            const int n = s.values[0].toInt(&ok);
            ok = ok && std::find(qx::BackLinkOptions::kThreadCounts.begin(), qx::BackLinkOptions::kThreadCounts.end(), n) !=
                           qx::BackLinkOptions::kThreadCounts.end();
        } else if (s.name == "--rule") {
            ok = qx::ParseBackLinkRuleSpec(s.values[0]).has_value();
        } else if (s.name == "--save-list") {
            const int c = s.values[0].toInt(&ok);
            ok = ok && c >= 0 && c <= 5 && !s.values[1].isEmpty();
        } else if (s.name == "--find") {
            ok = s.values[0].toInt(&ok) >= 0 && ok;
        } else if (s.name == "--answer") {
            ok = s.values[0] == "ok" || s.values[0] == "cancel";
        }
        if (!ok)
            return false;
        steps.push_back(s);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qx::CheckOutputAtExit();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<Step> steps;
    if (!parse(app.arguments().mid(1), steps))
        return usage();

    QString error;
    qx::ToolEnvironment env;
    if (!env.Open(&error) || !env.OpenCache(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    SetLacaleAppObject(&env.Language());
    qx::RegisterBackLinkChecker();

    int rc = 0;
    {
        TQuorvexAppForm main(std::make_unique<qx::TNoAppTray>());
        main.Hooks().notify = [&rc](const QString &text) {
            out() << "message: " << text << '\n';
            rc = 1;
        };
        bool opened = false;
        whenShown<TCheckLinkSetOnURLForm>([&](TCheckLinkSetOnURLForm *form) {
            opened = true;
            Player(form, steps).Run();
        });
        main.MenuCommand(QStringLiteral("N151"))->trigger();
        if (!opened)
            rc = 1;
    }
    out().flush();
    SetLacaleAppObject(nullptr);
    return rc;
}
