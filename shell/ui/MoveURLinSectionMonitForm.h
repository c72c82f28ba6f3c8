#pragma once
// "Перемещение сайтов": the section list that the owner's selected sites get, starting from the focused
// site's sections.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class TSectionHost;

class TMoveURLinSectionMonitForm : public QDialog {
    Q_OBJECT
public:
    explicit TMoveURLinSectionMonitForm(TSectionHost *owner, QWidget *parent = nullptr);

    void UpdateButtons();
    void MoveUp() { moveInSite(-1); }
    void MoveDown() { moveInSite(1); }
    void AddToSite();
    void RemoveFromSite();
    void OkClick();

    QLabel *CountLabel = nullptr;
    QListWidget *ListBox1 = nullptr; // the site's sections
    QListWidget *ListBox2 = nullptr; // the other sections
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveInSite(int step);
    static void transfer(QListWidget *from, QListWidget *to);

    TSectionHost *m_owner;
};
