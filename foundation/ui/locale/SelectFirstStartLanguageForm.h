#pragma once
// The first-start window: asks for Russian or English before the localization object exists (so it
// is never translated). OK records the choice in the language selection file; closing the window in
// any other way records nothing, and the program asks again at the next start.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TSelectFirstStartLanguageForm : public QDialog {
    Q_OBJECT
public:
    // `projectsFolder`: the projects/ folder (with its trailing '/') that holds list/.
    explicit TSelectFirstStartLanguageForm(const QString &projectsFolder, QWidget *parent = nullptr);

    QRadioButton *RadioButton1 = nullptr; // "Russian"
    QRadioButton *RadioButton2 = nullptr; // "English"
    QPushButton *Button1 = nullptr;       // "&OK"
    // False when the selection could not be saved.
    bool Saved() const { return m_saved; }

public slots:
    void Button1Click();

private:
    QString m_projectsFolder;
    bool m_saved = false;
};

// Start-up: when the language selection file is missing, shows the first-start window modally.
void SelectFirstStartLanguage(const QString &projectsFolder);
