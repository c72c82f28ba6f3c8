#pragma once
// The settings window "Настройки": a thin view over the settings store. Its pages (reached through the
// page tree `opttree` and the "Сервисы" links) show every setting of the store by the control name the
// store's schema gives; an edit writes the store at once, so windows opened from here see unsaved
// values. OK saves the store (and the cache options), Cancel and every other close reload the store
// from the file. One instance lives from start-up to the end and is shown only modally.
//
// The lists it edits (MIME types, default proxies, cache options, program variables, unit folders)
// change the store too, except a deleted script-created cache option and an edited program variable,
// which take effect at once.
#include "script/codeinfo/ReplacedRedactor.h"
#include "settings/SettingsStore.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QsciScintilla;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TCashClass;
class TQuorvexAppForm;
class TServiceWindow;

namespace qx {
class CaptionedRows;
class LinkLabel;
}

class TOptForm : public QDialog {
    Q_OBJECT
public:
    // What the window asks of the user and of the other windows; tests replace them.
    struct THooks {
        std::function<void(const QString &text)> message;                 // default: a message box
        std::function<bool(const QString &question)> ask;                 // OK/Cancel; default: a box
        std::function<bool(qx::TProxyRow &row)> editProxy;                // default: TProxyModiftForm
        // Use flag, keep-days and name of a cache option; `nameEditable` for script-created options.
        std::function<bool(bool &use, int &days, QString &name, bool nameEditable)> editCash;
        std::function<bool(qx::TProgramVariable &var)> editVariable;      // default: TModifyVariable
        std::function<QString()> exportFileName;                          // default: a save dialog
        std::function<std::optional<int>(int colour)> pickColour;          // default: QColorDialog
        std::function<QString()> browseFolder;                            // default: TEBrouserFolderDlg
        std::function<void(const QString &address)> openAddress;          // default: the main window
        std::function<TServiceWindow *(int type)> serviceWindow;          // default: the main window's
        // A line of text asked under a caption; nullopt when cancelled. Default: an input box.
        std::function<std::optional<QString>(const QString &caption, const QString &prompt)> askText;
    };

    // `programFolder`: the data root the lists' files and "$AppScriptsPath$" resolve against.
    TOptForm(qx::TSettingsStore &store, const QString &programFolder, QWidget *parent = nullptr);
    ~TOptForm() override;

    static TOptForm *Instance();

    THooks &Hooks() { return m_hooks; }
    // The parameter cache whose options the cache page edits; TCashClass::Instance() by default.
    void SetCache(TCashClass *cache) { m_cache = cache; }
    // The interface language (the morphology rule for words without Russian letters depends on it).
    void SetRussianInterface(bool russian);

    // Reads the file into the store and every control.
    void LoadAll();
    // Writes the store and the cache options; false when refused (a whole number outside its range: its
    // page, the field marked and focused, the message) or when writing failed.
    [[nodiscard]] bool SaveAll();
    // Opens the window on `page` (0 .. 14; any other gives page 0). With `noReload` false: reload from
    // the file and show modally; with it true: only switch the open window's page.
    void ShowOptionsForm(int page, bool noReload);
    void ShowProxyOptionsPage();
    // Fills `menu` with the default proxies ("pr<n>", checked for `currentHost`), or the notice
    // "no_p"; both end with "psh", which opens the proxy page. `pick` gets the chosen entry's data.
    void CreateProxyMenu(const QString &currentHost, QMenu *menu, std::function<void(const QString &data)> pick);

    int CurrentPage() const;
    bool CloseFlag() const { return m_closeFlag; }

    // Controls by their names (schema controls and the lists' controls).
    QWidget *Control(const QString &name) const;

    // Enable rules, each re-applied on its page's own events.
    void UpdateConnectPage();
    void UpdateProxyPage();
    void UpdateCashPage();
    void UpdateScriptRedactor();
    void UpdateVariablesPage();
    void UpdateFullMonitorPage();
    void UpdatePositionMonitorPage();
    void UpdateProxyCheckerPage();
    void UpdateSynonimizerPage();
    void UpdatePhpMorphyPage();
    void UpdateXMLAPIPage();

    // List commands.
    void AddMimeType();          // Label9
    void DeleteMimeType();       // Label10
    void CheckAllMime(bool on);  // Label7 / Label8
    void AddProxy();             // Label11
    void EditProxy();            // Label13, double click
    void DeleteProxies();        // Label12
    void ExportProxies();        // Label25
    void CheckProxies();         // Label60
    void EditCashOption();       // Label30, double click
    void DeleteCashOption();     // Label19
    void EditVariable();         // Label46, double click
    void BrowseUnitFolder();     // Label42
    void AddUnitFolder();        // BitBtn3
    void MoveUnitFolder(int by); // BitBtn1 (-1), BitBtn2 (+1)
    void DeleteUnitFolder();     // Label43
    void OpenServiceProxyList(int button); // Button3 .. Button7
    // Code templates (page 7, "Авто замена\вставка кода").
    void AddTemplate();          // Label36
    void DeleteTemplate();       // Label37
    void ApplyTemplate();        // Label38
    void InsertCursorMarker();   // Label41
    void ShowTemplate();
    void UpdateTemplatesPage();
    // The editor's code templates: changed here at once, saved on OK, reloaded on Cancel.
    qx::TReplacedRedactorClass &ReplacedList() { return m_templates; }

    // Writes the export: one host:port:user:password line a row, owner-only from the first byte, whole
    // or not at all (an older export stays); the name gets ".txt" unless it already ends so (any case).
    // Returns the file written, empty on failure with the message naming the file and the cause. A row
    // whose stored password cannot be read stops the export (nothing is written) with its cause.
    static QString WriteProxyExport(const QString &fileName, const QVector<qx::TProxyRow> &rows,
                                    QString *error = nullptr);

    QTreeWidget *opttree;
    QStackedWidget *PageControl1;
    QPushButton *Button1; // "&Отмена"
    QPushButton *Button2; // "&OK"
    QListWidget *CheckListBox1 = nullptr;
    // Shown while no MIME type is checked: the client then accepts every type.
    QLabel *MimeAnyNote = nullptr;
    QLineEdit *Edit2 = nullptr;
    QTreeWidget *ProxyList = nullptr;
    QCheckBox *CheckBox9 = nullptr; // "&Использовать кэш параметров"
    QTreeWidget *CashList = nullptr;
    QTreeWidget *uList = nullptr;
    QListWidget *ListBox1 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QListWidget *ListRedactorWordsReplaced = nullptr;
    QsciScintilla *Memo1 = nullptr;
    QLineEdit *Edit3 = nullptr;      // "Слово под курсором"
    QCheckBox *CheckBox22 = nullptr; // "+ Пустая строка"

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildTree();
    void buildPages();
    void buildSchemaControls();
    void buildServicesPage();
    void buildNotes();
    void buildConnectPage();
    void buildProxyPage();
    void buildCashPage();
    void buildScriptPage();
    void buildVariablesPage();
    void buildTemplatesPage();
    void refreshTemplates();
    void clearTemplateFields();
    void buildProxyButtons();
    QWidget *page(int index) const;
    qx::CaptionedRows *form(int page, const QString &sub = QString());
    qx::LinkLabel *link(const QString &name, const QString &text, qx::CaptionedRows *into);
    void switchTo(int page);
    void applyPageRule(int page);
    void refreshControls();
    void refreshMime();
    void refreshProxies();
    void refreshCash();
    void refreshVariables();
    void refreshUnits();
    void storeMime();
    void storeProxies();
    void storeUnits();
    void saveCashPage();
    void tellServices();
    void pickColour(const QString &control);
    void setOn(const char *control, bool on);
    bool checked(const char *control) const;
    int findProxy(const QString &host, int type, int except) const;
    void selectProxyRow(int row);
    void Button2Click();
    void Button1Click();
    // Shows the setting's page with its field marked, and says why its value is refused.
    void refuseValue(qx::SettingId id);

    qx::TSettingsStore &m_store;
    QString m_programFolder;
    THooks m_hooks;
    TCashClass *m_cache = nullptr;
    bool m_closeFlag = false;
    bool m_built = false;
    bool m_russian = true;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QLabel *> m_captions;
    QHash<QString, QLabel *> m_secretNotes; // by the secret's control: why its stored value cannot be read
    QHash<QString, qx::CaptionedRows *> m_forms;
    QHash<int, QTabWidget *> m_subPages;
    qx::TReplacedRedactorClass m_templates;
    QString m_currentWord;   // trigger word of the template shown in the fields
};

namespace qx {

// Makes the one settings window over the program-wide store, binds "&Параметры → &Настройки" ("N28")
// of the main window and the proxy list window's "Добавить прокси сервера" to it. Returns the window
// (a child of the main window, which frees it).
TOptForm *RegisterSettingsWindow(TQuorvexAppForm *mainWindow);

} // namespace qx
