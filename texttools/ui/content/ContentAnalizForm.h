#pragma once
// The content-analysis window: the user enters a page URL, a TContentScaner downloads and analyses the
// page, and the window shows the page's size, IP and speed, the title, keywords, h1 to h3 and body
// texts with their word lists, densities and verdicts. A thin view over qx::ContentResults and four
// qx::ContentListModel lists. Questions and messages go through qx::ContentWindowHooks, which tests
// replace.
#include "shell/ui/ServiceWindow.h"
#include "foundation/threads/ThreadObject.h"
#include "texttools/content/ContentScaner.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTreeView;

namespace qx {

// The user's side of the text windows' questions; the defaults are message boxes and file dialogs.
struct ContentWindowHooks {
    std::function<void(QWidget *parent, const QString &text)> message;
    // Yes / No with a warning icon.
    std::function<bool(QWidget *parent, const QString &caption, const QString &text)> confirm;
    // Empty: cancelled.
    std::function<QString(QWidget *parent, const QString &title, const QString &filter)> openFileName;
};
// The hooks in force (an empty member keeps its default).
ContentWindowHooks &TextWindowHooks();
void TextWindowMessage(QWidget *parent, const QString &text);
// The messages in order, once the worker step running now has returned (none when `parent` has gone).
void TextWindowMessagesAfterStep(QWidget *parent, const QStringList &texts);
bool TextWindowConfirm(QWidget *parent, const QString &caption, const QString &text);
QString TextWindowOpenFile(QWidget *parent, const QString &title, const QString &filter);

// Registers the content-analysis window with the shell and the stop-word editor as the main menu's
// command "N39".
void RegisterContentAnalizWindow();

} // namespace qx

class TContentAnalizForm : public TServiceWindow, public qx::ContentScanView {
    Q_OBJECT
public:
    explicit TContentAnalizForm(QWidget *parent = nullptr);
    ~TContentAnalizForm() override;

    int ServiceType() const override { return qx::kServiceContentAnaliz; }

    // The start button.
    void SpeedButton1Click();
    bool Running() const;
    TContentScaner *Worker() const { return m_worker.get(); }
    const QStringList &History() const { return m_history; }
    qx::ContentListModel *ListModel(int list) const { return m_models[list]; }

    QComboBox *URLBox = nullptr;
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;
    QFrame *StatusPanel = nullptr;
    QLabel *StatusLabel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QWidget *ResultArea = nullptr;
    QLineEdit *URLEdit = nullptr;
    QLabel *SizeLabel = nullptr, *IPLabel = nullptr, *SpeedLabel = nullptr, *TimeLabel = nullptr;
    QPlainTextEdit *TitleMemo = nullptr, *TitleCleanMemo = nullptr;
    QPlainTextEdit *KeywordsMemo = nullptr, *KeywordsCleanMemo = nullptr;
    QPlainTextEdit *H1Memo = nullptr, *H1CleanMemo = nullptr, *H2Memo = nullptr, *H3Memo = nullptr;
    QPlainTextEdit *BodyMemo = nullptr, *BodyCleanMemo = nullptr;
    QLabel *TitleSummary = nullptr, *KeywordsSummary = nullptr, *KeywordsRelevance = nullptr, *H1Summary = nullptr;
    QLabel *BodyCountLabel = nullptr, *CleanCountLabel = nullptr, *StopWordsLabel = nullptr;
    QTreeView *Lists[4] = {};
    QGroupBox *Sections[4] = {};

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The run's steps in the GUI thread.
    QString StartBeginMake(TContentScaner *worker) override;
    void SetStatus(const QString &text, int position, int maximum) override;
    void ShowResults(const qx::ContentResults &results) override;
    void HideResults() override;
    void HideStatusBar(const QString &error) override;

    void buildWidgets();
    void setResultsVisible(bool visible);
    void refreshUrlBox();
    void layoutResults();
    void setStatusColour(bool hover);

    static constexpr int kStatusPanelWidth = 360, kStatusPanelHeight = 56;

    qx::WorkerPtr<TContentScaner> m_worker;
    QString m_statusText; // the status line, whole
    qx::ContentListModel *m_models[4] = {};
    QStringList m_history;
    QList<QWidget *> m_resultObjects;
    bool m_closing = false;
};
