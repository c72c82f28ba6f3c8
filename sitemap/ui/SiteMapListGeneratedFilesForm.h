#pragma once
// "Сгенерированные файлы сайта": what generation left in a site's output folder, grouped by extension,
// to open (also with another program), copy, delete, look at or upload to the site's FTP account.
#include "SiteMapWindowHooks.h"

#include "sitemap/lib/OpenWithApplications.h"
#include "sitemap/lib/SiteMapGeneratedFilesModel.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class TSiteMapItemNew;

class TSiteMapListGeneratedFilesForm : public QDialog {
    Q_OBJECT
public:
    // What the window asks of the user and the desktop; tests replace them.
    struct THooks : TSiteMapWindowHooks {
        // Opens a file with the desktop's default program.
        std::function<void(const QString &path)> open;
        // Starts an application of the open-with list, or a program file, on a file.
        std::function<bool(const qx::OpenWithEntry &entry, const QString &path)> openWith;
        std::function<bool(const QString &program, const QString &path)> runProgram;
        // Asks for a program file; empty when cancelled.
        std::function<QString()> chooseProgram;
    };

    TSiteMapListGeneratedFilesForm(TSiteMapItemNew *site, QWidget *parent = nullptr, THooks hooks = {});
    ~TSiteMapListGeneratedFilesForm() override;

    QTreeView *uList = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *OpenWithMenu = nullptr;
    QAction *OpenFile = nullptr;
    QAction *OpenWith = nullptr;
    QAction *CopyFiles = nullptr;
    QAction *DeleteFiles = nullptr;
    QAction *SelectAll = nullptr;
    QAction *InvertSelection = nullptr;
    QAction *UploadFiles = nullptr;
    QAction *FileProperties = nullptr;
    QPushButton *Button1 = nullptr; // "&Закрыть"

    TSiteMapGeneratedFilesModel *Model() const { return m_model; }
    // Recomputes the items' states and the open-with list (as the menu does when it opens).
    void UpdateMenu();
    void CreateMenuOpenWith();
    void OpenFileExecute();
    void CopyFilesExecute();
    void DeleteFilesExecute();
    void SelectAllExecute();
    void InvertSelectionExecute();
    void UploadFilesExecute();
    void PropertiesExecute();
    // A click on a column header: sorts, a second click on the same column reverses.
    void SortByColumn(int column);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QModelIndexList selectedFiles() const;
    QModelIndex focusedRow() const;
    // The focused row's file when exactly one row is selected, it is a file row and it exists.
    QString singleExistingFile() const;
    QVariant iconFor(const TListNodeDataFile &node);

    TSiteMapItemNew *m_site;
    THooks m_hooks;
    TSiteMapGeneratedFilesModel *m_model = nullptr;
    QHash<QString, QIcon> m_icons;
};

// "Свойства файла": name, folder, size, time, type and permissions of a file.
class TSiteMapFilePropertiesForm : public QDialog {
    Q_OBJECT
public:
    TSiteMapFilePropertiesForm(const QString &path, QWidget *parent = nullptr);
    QList<QLabel *> Values;
};
