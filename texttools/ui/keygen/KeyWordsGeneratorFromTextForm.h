#pragma once
// The keyword generator window: a source text (typed, loaded from a file or fetched from a page by a
// TContSourceLoader) is handed with the generation options to the installed keyword script, which a
// TKeyWordsGenerator runs; the script's result shows below. The options, the script and the address
// list are kept in their files (texttools/keygen/KeyGenOptions.h). Messages go through
// qx::TextWindowHooks (texttools/ui/content/ContentAnalizForm.h).
#include "foundation/threads/ThreadObject.h"
#include "shell/ui/ServiceWindow.h"
#include "texttools/keygen/KeyGenOptions.h"
#include "texttools/keygen/KeyGenWorkers.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QsciScintilla;

namespace qx {
class EditorPopup;
// Registers the window with the shell.
void RegisterKeyWordsGeneratorWindow();
// The script editor the window opens (tests replace it): false when the editor closed without a
// compiled script; `result` then stays as it was.
using KeyGenScriptEditor = std::function<bool(QWidget *parent, const QString &source, const QString &templateFile,
                                              QString &result)>;
void SetKeyGenScriptEditor(KeyGenScriptEditor editor);
} // namespace qx

class TKeyWordsGeneratorFromTextForm : public TServiceWindow,
                                       public qx::KeyGenLoaderView,
                                       public qx::KeyGenGeneratorView {
    Q_OBJECT
public:
    explicit TKeyWordsGeneratorFromTextForm(QWidget *parent = nullptr);
    ~TKeyWordsGeneratorFromTextForm() override;

    int ServiceType() const override { return qx::kServiceKeyWordsGen; }

    // The controls' options as they stand.
    qx::KeyGenOptions Options() const;
    const qx::KeyGenScript &Script() const { return m_script; }
    bool ScriptChanged() const { return m_scriptChanged; }
    TContSourceLoader *Loader() const { return m_loader.get(); }
    TKeyWordsGenerator *Generator() const { return m_generator.get(); }
    const QStringList &History() const { return m_history; }

    void ComboBox1Exit();
    void SpeedButton1Click(); // load the page
    void Button1Click();      // generate
    void Button3Click();      // install or change the script
    void UpdateOptPage();
    // The stop-word link: the main menu's stop-word editor.
    void EditStopWords();
    // Loads a text file into the source editor (the popup's load item).
    void LoadSourceFile();

    QTabWidget *PageControl1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
    QLabel *LoadLabel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QsciScintilla *SourceEditor = nullptr, *ResultEditor = nullptr;
    QSplitter *Splitter1 = nullptr;
    QScrollArea *ScrollBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox4 = nullptr,
              *CheckBox5 = nullptr, *CheckBox6 = nullptr, *CheckBox7 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit5 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *ScriptStatus = nullptr;
    QPushButton *Button3 = nullptr;
    QLabel *StopWordsLink = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    qx::EditorPopup *SourcePopup = nullptr, *ResultPopup = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString LoaderStarts(TContSourceLoader *loader) override;
    void LoaderProgress(int64_t bytes, int percent) override;
    void LoaderText(const QString &text) override;
    void LoaderFinished(const QString &error) override;
    qx::KeyGenSettings GeneratorStarts(TKeyWordsGenerator *generator) override;
    void GeneratorStatus(const QString &status) override;
    void GeneratorResult(const QString &result) override;
    void GeneratorFinished(const QStringList &errors) override;

    void buildWidgets();
    QWidget *buildOptionsPage();
    void applyOptions(const qx::KeyGenOptions &options);
    void refreshHistory();
    void setParamsTabVisible(bool visible);
    void placeStopWordsLink();
    void saveAll();

    qx::WorkerPtr<TContSourceLoader> m_loader;
    qx::WorkerPtr<TKeyWordsGenerator> m_generator;
    qx::KeyGenScript m_script;
    bool m_scriptChanged = false;
    QStringList m_history;
    QWidget *m_optionsPage = nullptr;
    QWidget *m_optionsContent = nullptr;
    bool m_closing = false;
};
