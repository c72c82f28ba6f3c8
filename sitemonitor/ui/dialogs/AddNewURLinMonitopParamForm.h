#pragma once
// The site dialog of the monitor: the host of a new site and the section it goes into. OK checks that
// the host is new and that the site answers (off the GUI thread, "&Отмена" stops the check), then
// creates the site with its favicon and writes it.
#include "foundation/ui/components/DefaultMessageBox.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSiteSectionElements;
class TURLListElement;
class TURLListElements;

class TAddNewURLinMonitopParamForm : public QDialog {
    Q_OBJECT
public:
    // `currentSection`: the ordinary section of the window's selected tab (preselected), or empty.
    TAddNewURLinMonitopParamForm(QWidget *parent, TURLListElements *sites, TSiteSectionElements *sections,
                                 const QString &currentSection);
    ~TAddNewURLinMonitopParamForm() override;

    // The site OK created (null before).
    TURLListElement *NewSite() const { return m_newSite; }
    // The chosen section, or empty for item 0.
    QString GetSectionU() const;
    // Connect-to entries for the availability check (tests reach a loopback server under a host).
    static void SetConnectTo(const QStringList &entries);

    void Edit1Change();
    void Edit1Exit();
    void Button2Click();
    bool Checking() const { return m_checking; }

    QLineEdit *Edit1() const { return m_edit; }
    QComboBox *ComboBox1() const { return m_sectionsBox; }
    QLabel *Label3() const { return m_status; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setChecking(bool on);
    // After a refusal (its message, when there is one): the address box gets the focus back.
    // Tells `message` (nothing when empty) in a box of kind `sound` and gives the address box back.
    void refuse(const QString &message, TDefaultMessageBox::TSound sound);

    TURLListElements *const m_sites;
    QLineEdit *m_edit = nullptr;
    QComboBox *m_sectionsBox = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    TURLListElement *m_newSite = nullptr;
    bool m_checking = false;
    // Stops the running check (set while it runs).
    std::function<void()> m_stopCheck;
};
