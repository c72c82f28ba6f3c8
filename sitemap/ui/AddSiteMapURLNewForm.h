#pragma once
// "Добавление сайта": the site dialog. Adds a site to the sitemap service (no project) or changes the
// settings of an idle one: its host and section, scan parameters, MIME list and ignored link beginnings,
// FTP account, generation settings and crawl thread settings. It may remember its settings as the
// defaults of new sites ([ADDDEF] of pow.ini, mimesdef.inc, ignhrefsdef.inc).
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QsciScintilla;
class TSiteMapItemNew;
class TSiteMapItemsNew;
class TSiteMapNewSections;

namespace qx {
class ClickLabel;
}

class TAddSiteMapURLNewForm : public QDialog {
    Q_OBJECT
public:
    struct THooks {
        // A message (OK).
        std::function<void(const QString &text)> message;
        // The folder picker from a start folder; empty: cancelled.
        std::function<QString(const QString &start)> chooseFolder;
    };
    // `site` null: a new site. `dataRoot` holds projects/ (with its trailing '/'); `activeSection` is
    // the window's selected ordinary section (empty: none).
    TAddSiteMapURLNewForm(TSiteMapItemsNew *list, TSiteMapItemNew *site, const QString &dataRoot,
                          const QString &activeSection, QWidget *parent = nullptr, THooks hooks = {});
    ~TAddSiteMapURLNewForm() override;

    // The site added by OK (a new site), or the one changed.
    TSiteMapItemNew *Site() const { return m_site; }

    void LoadParams();
    void GetAllParameters();
    // Writes the controls into the site and saves it; false (with the reason told) when a save failed.
    bool SetAllParameters(TSiteMapItemNew *site);
    // The remembered defaults (with "remember" ticked) and the recent folders; a file not saved is told
    // (one message per call) and keeps its old contents.
    void SaveParams();
    void SaveListaths();
    void UpdateButtonState();
    void Button2Click();
    // The template of a format (0 XML, 1 HTML, 2 CSV, 3 TXT).
    static QString DefaultTemplate(int format);

    // Controls (the tests type into them).
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *Edit1 = nullptr;           // "URL сайта"
    QComboBox *ComboBox1 = nullptr;       // "Раздел"
    QDateEdit *DateTimePicker1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;       // use the date
    QComboBox *ComboBox2 = nullptr;       // change frequency
    QComboBox *ComboBox3 = nullptr;       // priority
    QCheckBox *CheckBox2 = nullptr;       // lower the priority on deeper folders
    QComboBox *ComboBox4 = nullptr;       // the step
    QList<QCheckBox *> ParamBoxes;        // the ten parameter boxes, in the order of the [ADDDEF] keys
    QComboBox *MimeEdit = nullptr;
    QListWidget *MimeList = nullptr;
    QList<QPushButton *> MimeButtons;     // add, delete, up, down
    QCheckBox *FtpUse = nullptr;
    QLineEdit *FtpHost = nullptr, *FtpPort = nullptr, *FtpUser = nullptr, *FtpPassword = nullptr,
              *FtpFolder = nullptr, *FtpFileName = nullptr, *FtpIndexName = nullptr;
    QComboBox *FtpTls = nullptr;
    QLabel *FtpLoginNote = nullptr;       // why the stored login cannot be read; hidden when it can
    QComboBox *FolderBox = nullptr;
    qx::ClickLabel *BrowseLink = nullptr;
    QCheckBox *CreateFolder = nullptr, *HostSubfolder = nullptr, *IndexFile = nullptr, *GzBox = nullptr,
              *AutoTemplate = nullptr, *SkipBroken = nullptr, *EncodeHost = nullptr;
    QLineEdit *SplitCount = nullptr;
    QComboBox *FormatBox = nullptr;
    QsciScintilla *TemplateEdit = nullptr;
    QLabel *TemplateLabel = nullptr;
    qx::ClickLabel *InsertLink = nullptr;
    QMenu *PlaceholderMenu = nullptr;
    QComboBox *ThreadsPriority = nullptr;
    QComboBox *WriteEvery = nullptr;
    QComboBox *IgnoreEdit = nullptr;
    QListWidget *IgnoreList = nullptr;
    QList<QPushButton *> IgnoreButtons;
    QCheckBox *RememberBox = nullptr;     // "&Запомнить по умолчанию"
    QPushButton *Button1 = nullptr;       // "&Отмена"
    QPushButton *Button2 = nullptr;       // "&OK"

protected:
    void done(int result) override;

private:
    void buildGeneral(QWidget *page);
    void buildMimes(QWidget *page);
    void buildFtp(QWidget *page);
    void buildGeneration(QWidget *page);
    void buildExtra(QWidget *page);
    void buildListPage(QWidget *page, QComboBox *&entry, QListWidget *&list, QList<QPushButton *> &buttons,
                       const QString &entryCaption, const QStringList &offers, const QString &listCaption,
                       const QString &help);
    void updateListButtons(QComboBox *entry, QListWidget *list, const QList<QPushButton *> &buttons);
    QString realFolder() const;
    QString iniFile() const;
    QString listFile(const char *name) const;

    TSiteMapItemsNew *m_list;
    TSiteMapItemNew *m_site;
    const bool m_new;
    QString m_root;
    QString m_activeSection;
    THooks m_hooks;
    QStringList m_folders;
};
