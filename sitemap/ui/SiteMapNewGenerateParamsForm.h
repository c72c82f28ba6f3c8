#pragma once
// "Генерация SiteMap файлов": the choices of one generation into a single file (the site's own settings
// or the dialog's) and the target file, chosen by a save dialog on OK. The choices may be remembered in
// pow.ini under the window's name; the template never is.
#include "sitemap/lib/SiteMapBlocks.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QsciScintilla;
class TSiteMapItemNew;

namespace qx {
class ClickLabel;
}

class TSiteMapNewGenerateParamsForm : public QDialog {
    Q_OBJECT
public:
    struct THooks {
        // The save dialog (title, filter, proposed name); empty: cancelled.
        std::function<QString(const QString &title, const QString &filter, const QString &name)> chooseFile;
        // A question (OK / Cancel); true for OK.
        std::function<bool(const QString &text)> ask;
    };
    // `windowName` names the settings section and the placement; `dataRoot` holds projects/.
    TSiteMapNewGenerateParamsForm(const QString &windowName, const QString &dataRoot, QWidget *parent = nullptr,
                                  THooks hooks = {});

    TSiteMapItemNew *Site = nullptr;
    QString TargetFile; // after OK
    bool Confirmed() const { return m_tag == 1; }
    // What the dialog chose, after OK.
    TSiteMapGenerateFileObj::DialogChoice Choice() const;

    void LoadParams();
    void SaveParams();
    void UpdateButtonState();
    void Button1Click(); // OK
    // The template the editor starts with (three blanks before the inner lines).
    static QString CreationTemplate();

    QCheckBox *UseSite = nullptr, *SkipBroken = nullptr, *AutoTemplate = nullptr, *GzBox = nullptr,
              *SplitBox = nullptr, *EncodeHost = nullptr, *RememberBox = nullptr;
    QLineEdit *SplitCount = nullptr;
    QLabel *SplitLabel = nullptr, *TemplateLabel = nullptr, *HelpLabel = nullptr;
    QComboBox *FormatBox = nullptr;
    QsciScintilla *TemplateEdit = nullptr;
    qx::ClickLabel *InsertLink = nullptr;
    QMenu *PlaceholderMenu = nullptr;
    QPushButton *Button1 = nullptr; // "&OK"
    QPushButton *Button2 = nullptr; // "&Отмена"

protected:
    void done(int result) override;

private:
    QString m_name;
    QString m_iniFile;
    THooks m_hooks;
    int m_tag = 0;
};
