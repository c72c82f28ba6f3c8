#pragma once
// The link-database editor of one site: its pages, outside links and images under three tabs, each a
// table over the editor's list model (sitemap/lib/SiteMapDBEditModel.h), with the filter box, the
// column menu, the row menu, deleting, priority and change frequency, adding and changing links, find,
// and sitemap files from the selected rows. Its two dialogs: the links dialog ("Добавление ссылок")
// and the find dialog ("Поиск").
#include "SiteMapNewGenerateParamsForm.h"
#include "SiteMapWindowHooks.h"

#include "sitemap/lib/SiteMapDBEditModel.h"
#include "foundation/threads/ThreadObject.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTableView;
class QsciScintilla;
class TSiteMapItemNew;
class TSiteMapNewDBFindForm;
class TAddLinksToSiteMapNewDBForm;

namespace qx {
class BalloonHint;
class ClickLabel;
class EditorPlaceholder;
}

class TSiteMapNewEditDBForm : public QDialog {
    Q_OBJECT
public:
    struct THooks : TSiteMapWindowHooks {
        // An open dialog (title, filter); empty when cancelled.
        std::function<QString(const QString &title, const QString &filter)> chooseFile;
        std::function<void(const QString &address)> openAddress;
        std::function<void()> beep;
        std::function<void()> help;
        TSiteMapNewGenerateParamsForm::THooks generationDialogHooks;
    };

    // `site` null: an empty editor (no database). `dataRoot` (with its trailing '/') empty: the
    // program's data root.
    TSiteMapNewEditDBForm(TSiteMapItemNew *site, QWidget *parent = nullptr, THooks hooks = {},
                          const QString &dataRoot = QString());
    ~TSiteMapNewEditDBForm() override;

    qx::SiteMapDBEditor &Model() { return *m_model; }
    TSiteMapItemNew *Site() const { return m_site; }
    const THooks &Hooks() const { return m_hooks; }
    QTableView *GetActiveList() const;
    QString GetActiveListDBName() const;
    QTableView *List(int tab) const;
    QString BaseTabName(int tab) const { return m_baseNames[tab]; }
    // Model rows of the active list's selection, in display order; the focused row or -1.
    QVector<int> SelectedRows() const;
    int FocusedRow() const;
    void SelectRows(const QVector<int> &rows, int focus);

    // Commands.
    void UpdateButtonState();
    void ComboBox1Change(int index);
    void N23Click(); // delete selected
    void N24Click(); // delete all
    void N50Click(QAction *item); // priority (Tag 0) or change frequency (Tag 1) of the selected pages
    void N12Click(); // sitemap files from the selected rows
    void URL1Click(int tag); // 0 add links, 1 change the selected rows
    void AddFromFileClick();
    void CopyOrOpen(int tag);
    void SelectAllClick();
    void InvertSelectionClick();
    void FindClick();       // "&Поиск по списку"
    void FindInActiveList(); // "&Найти далее >>"
    // The find dialog's search: all matches, or the next one.
    void FindStringData(bool all);
    // The column menu of the active list (its items, the separator and "Сбросить сортировку").
    void FillColumnMenu(QMenu *menu);
    // Row menu: shows the submenus on the pages tab and checks the focused row's values.
    void PreparePopupMenu();
    TSiteMapNewDBFindForm *FindForm() const { return m_find; }
    QString ColumnFile() const { return m_columnFile; }
    // The load timer's step (a test may run it at once).
    void StartLoad();

    QTabBar *TabControl1 = nullptr;
    QTableView *InsideList = nullptr, *OutSideList = nullptr, *ImagesList = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Закрыть"
    QMenu *FileMenu = nullptr, *EditMenu = nullptr, *LinksMenu = nullptr, *HelpMenu = nullptr;
    QMenu *PopupMenu1 = nullptr, *ColumnsMenu = nullptr, *PriorityMenu = nullptr, *FreqMenu = nullptr;
    QAction *AddFromFile = nullptr, *N12 = nullptr, *ExitItem = nullptr, *ColumnsItem = nullptr;
    QAction *Copy0 = nullptr, *Copy1 = nullptr, *Open2 = nullptr, *Open3 = nullptr;
    QAction *N23 = nullptr, *N24 = nullptr, *FindItem = nullptr, *FindNextItem = nullptr;
    QAction *SelectAllItem = nullptr, *InvertItem = nullptr, *AddLinks = nullptr, *ModifyLinks = nullptr;
    QAction *Properties = nullptr, *HelpItem = nullptr, *PopupSeparator = nullptr;
    QTimer Timer1; // the load timer

    // Columns whose texts are cut grow into the room the list has to its right (sizes and dates first,
    // then addresses); a column is never made narrower.
    void FitColumnsToRoom();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void buildMenus();
    void buildLists();
    void setActiveTab(int tab);
    void LoadParams();
    void SaveParams();
    void loadColumns();
    void saveColumns();
    void headerClicked(int column);
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                     std::function<void()> handler);
    // A worker behind the wait window, run modally to its end.
    void runWithWaitWindow(const std::function<TThreadObject *(TSiteMapWaitWindow *)> &make);

    TSiteMapItemNew *const m_site;
    THooks m_hooks;
    std::unique_ptr<qx::SiteMapDBEditor> m_model;
    TSiteMapNewDBFindForm *m_find = nullptr;
    qx::WorkerPtr<TThreadObject> m_worker;
    QString m_root;
    QString m_addFile;
    QString m_settingsFile;
    QString m_columnFile;
    QString m_baseNames[3];
    bool m_captionsReady = false; // the base names are known
    QString m_caption;
};

// "Добавление ссылок": links to add (one a line) or the values of the selected rows.
class TAddLinksToSiteMapNewDBForm : public QDialog {
    Q_OBJECT
public:
    TAddLinksToSiteMapNewDBForm(TSiteMapItemNew *site, int tab, const QString &tabName, QWidget *parent = nullptr,
                                std::function<QString(const QString &, const QString &)> chooseFile = {});
    ~TAddLinksToSiteMapNewDBForm() override;

    qx::EditLinkParams Params() const;
    QStringList Lines() const;
    void UpdateButtonState();
    void LoadFromFile(const QString &path);
    void LoadFromFileClick();
    void ShowInfoBalloon();
    bool Confirmed() const { return m_tag == 1; }
    // Which lines are links the editor's tab takes: OK refuses a list with none and names the others.
    void SetLineTest(std::function<bool(const QString &)> test) { m_lineTest = std::move(test); }

    QsciScintilla *Memo1 = nullptr;
    qx::EditorPlaceholder *Placeholder = nullptr; // the example lines, shown while the editor is empty
    QLabel *Label1 = nullptr, *TypeLabel = nullptr, *DateLabel = nullptr, *FreqLabel = nullptr,
           *PriorityLabel = nullptr, *ErrorLabel = nullptr;
    qx::ClickLabel *LoadLabel = nullptr, *InfoLabel = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // use the date
    QComboBox *ComboBox1 = nullptr; // change frequency
    QComboBox *ComboBox2 = nullptr; // priority
    QCheckBox *CheckBox2 = nullptr; // broken
    QLineEdit *Edit1 = nullptr;     // error text
    QPushButton *Button1 = nullptr; // "&OK"
    QPushButton *Button2 = nullptr; // "&Отмена"
    QMenu *PopupMenu1 = nullptr;
    qx::BalloonHint *Balloon = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    std::function<QString(const QString &, const QString &)> m_chooseFile;
    std::function<bool(const QString &)> m_lineTest;
    QString m_example; // a line the pages tab would take, for the messages
    int m_tag = 0;
};

// "Поиск": finds rows of the editor's active list.
class TSiteMapNewDBFindForm : public QDialog {
    Q_OBJECT
public:
    TSiteMapNewDBFindForm(TSiteMapNewEditDBForm *editor, const QString &settingsFile);
    ~TSiteMapNewDBFindForm() override;

    qx::EditFindParams Params() const;
    void UpdateButtonState();
    void Button1Click(); // "&Найти": close, then the next match after a short pause
    QTimer PauseTimer;

    QLineEdit *Edit1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TSiteMapNewEditDBForm *const m_editor;
    QString m_settingsFile;
};

namespace qx {
// The editor and its dialogs for the walk over every window.
void RegisterSiteMapEditorWindows();
}
