#pragma once
// The completion-action dialog "Установка параметров события": the page of one code (1 sound, 2 file to
// open, 3 folder to open, 9 the chain), preset from the completion settings and stored back on OK, with
// a history of 12 entries for the page's list in projects/list/.
#include <QDialog>
#include <QLabel>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TSiteMapNewCompleteAction;

namespace qx {
class ClickLabel;
}

class TSiteMapCompliteActionParamsForm : public QDialog {
    Q_OBJECT
public:
    // `listFolder`: where the histories live (projects/list/ of the data root, with a closing '/').
    TSiteMapCompliteActionParamsForm(int code, const QString &listFolder, QWidget *parent = nullptr);

    // What the dialog asks of the desktop; tests replace them.
    struct THooks {
        std::function<QString(const QString &filter)> chooseFile; // default: QFileDialog
        std::function<QString()> chooseFolder;                    // default: TEBrouserFolderDlg
        std::function<void(int kind)> beep;                       // default: QApplication::beep
    };
    THooks Hooks;

    void LoadFrom(const TSiteMapNewCompleteAction &settings);
    void StoreTo(TSiteMapNewCompleteAction &settings) const;
    int Code() const { return m_code; }

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QRadioButton *RadioButton1, *RadioButton2;
    QComboBox *ComboBox1; // beep kinds
    QLabel *Image1;
    QComboBox *ComboBox2; // .wav files of the sound page
    qx::ClickLabel *Label3;
    QLabel *Label4;       // "Имя файла" / "Каталог"
    QComboBox *ComboBox3; // files or folders to open
    qx::ClickLabel *Label5;
    QLabel *Label6;
    QComboBox *ComboBox4; // show modes
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
    QComboBox *ComboBox5; // the chain's .wav files
    qx::ClickLabel *Label7;
    QPushButton *Button1, *Button2;

    // The beep kinds of the list's rows and the show modes of the launch list's rows.
    static int BeepKindOf(int row);
    static int ShowModeOf(int row);

private:
    void UpdateOk();
    void confirm();
    void browse(QComboBox *box, bool folder, const QString &filter);
    QComboBox *historyBox() const;
    void showKindIcon();

    int m_code;
    QString m_historyFile;
};
