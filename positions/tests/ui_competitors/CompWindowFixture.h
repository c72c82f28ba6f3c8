/*
 * Runs the competitor search window without a person at the screen. SetUp replaces the window's
 * message boxes, file dialogs and modal dialogs with callbacks that record what was asked and
 * answer from the fixture's fields, so a test fills those fields before the action that asks.
 * openWindow() shows a window and waits for its data, and the helpers then read its model or set
 * its selection. The fixture owns the window, and TearDown closes it while the callbacks are still
 * in place.
 */
#pragma once
// The competitor search window offscreen over a data folder of the competitor fixture: its message
// boxes recorded and answered from a queue, its file dialogs answered with a set name, its modal
// dialogs driven by the test.
#include "positions/tests/competitors/CompetitorFixture.h"
#include "positions/ui/competitors/AddEnginePositionForm.h"
#include "positions/ui/competitors/FindConcurentForm.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QAction>
#include <QTreeView>
#include <deque>

namespace qx::test {

class CompWindowFixture : public CompetitorFixture {
protected:
    void SetUp() override
    {
        CompetitorFixture::SetUp();
        QDir().mkpath(m_tmp.path() + "/projects/list");
        SetCompetitorWindowDialogs({[this](QWidget *, const QString &text, TDefaultMessageBox::TButtonsM) {
                                        messages << text;
                                        // With an empty queue every box gets 2. Queued answers are
                                        // used up in order, one for each box.
                                        if (answers.empty())
                                            return 2;
                                        const int a = answers.front();
                                        answers.pop_front();
                                        return a;
                                    },
                                    [this](QWidget *, bool save, const QString &filter, const QString &name) {
                                        dialogs << QString("%1|%2|%3").arg(save ? "save" : "open", filter, name);
                                        return fileAnswer;
                                    },
                                    [this](QDialog &d) {
                                        // A test that sets no modal handler has each dialog
                                        // rejected at once, so exec() never waits for input.
                                        if (modal)
                                            return modal(d);
                                        d.reject();
                                        return int(QDialog::Rejected);
                                    }});
    }
    void TearDown() override
    {
        // The window goes first, because closing it may still bring up a box. The callbacks
        // capture this fixture and must be dropped before it is destroyed.
        closeWindow();
        SetCompetitorWindowDialogs({});
        SetEngineScriptEditor({});
        CompetitorFixture::TearDown();
    }

    TFindConcurentForm *openWindow()
    {
        closeWindow();
        m_window = new TFindConcurentForm;
        // closeWindow() deletes the window itself; if Qt also deleted it on close, it would be
        // freed twice.
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->resize(900, 600);
        m_window->show();
        EXPECT_TRUE(WaitFor([&] { return m_window->LoadState() == TServiceWindow::Loaded; }));
        return m_window;
    }
    void closeWindow()
    {
        if (!m_window)
            return;
        m_window->close();
        delete m_window;
        m_window = nullptr;
    }
    QStringList engineNames() const
    {
        QStringList out;
        for (int r = 0; r < m_window->Model()->EngineCount(); ++r)
            out << m_window->Model()->Engine(r)->fName;
        return out;
    }
    void select(const QList<QModelIndex> &rows, const QModelIndex &current)
    {
        QItemSelectionModel *s = m_window->URLLIST()->selectionModel();
        s->clearSelection();
        // NoUpdate moves the current row without selecting it, so a test can have a current row
        // outside the selected ones.
        s->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        for (const QModelIndex &i : rows)
            s->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QModelIndex engineIndex(int row) const { return m_window->Model()->index(row, 0); }
    // Results are children of their engine's row, so the engine's index is the parent.
    QModelIndex resultIndex(int engine, int row) const { return m_window->Model()->index(row, 0, engineIndex(engine)); }
    bool enabled(const char *item) const { return m_window->Item(item)->isEnabled(); }

    TFindConcurentForm *m_window = nullptr;
    QStringList messages, dialogs;
    std::deque<int> answers;
    QString fileAnswer;
    std::function<int(QDialog &)> modal;
};

} // namespace qx::test
