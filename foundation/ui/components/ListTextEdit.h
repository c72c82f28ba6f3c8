#pragma once
// The text box of a list dialog (pages, queries, links, one per line). A paste of tens of thousands of
// lines goes in a group of lines at a time, the event loop turning between groups for everything but
// the user's input (qx::KeepAnswering), so that the window answers while the box fills; the paste stays
// one step to undo, and paste() returns with all of it in the box. A short paste, or a text dropped on
// the box, goes in as the plain-text editor puts it.
#include <QPlainTextEdit>
#include <chrono>

class QTextCursor;

namespace qx {

class ListTextEdit : public QPlainTextEdit {
public:
    explicit ListTextEdit(QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool m_dropping = false;
};

// A pasted text shorter than this goes in at once.
inline constexpr qsizetype kListPasteStep = 64 * 1024;

// Inserts `text` at `cursor` (in place of its selection) a group of lines at a time as one step to undo,
// turning the event loop between groups once `slice` is up. False when the cursor's document went
// meanwhile (the rest is dropped).
bool InsertTextAnswering(QTextCursor &cursor, const QString &text,
                         std::chrono::milliseconds slice = std::chrono::milliseconds(40));

} // namespace qx
