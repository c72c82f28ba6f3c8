#pragma once
// The proxy list window "Управление списком очереди прокси серверов": edits one proxy rotation list.
// Every change goes to the list's file at once through the list's operations (ProxyListModel).
#include <QDialog>

class QComboBox;
class QMenu;
class QPushButton;
class QTreeView;
class QLabel;
class TDefaultMessageBox;
class TProxySwitcherList;

namespace qx {
class LinkLabel;
class ProxyListModel;
} // namespace qx

class TProxyListControllerForm : public QDialog {
    Q_OBJECT
public:
    explicit TProxyListControllerForm(TProxySwitcherList *list, QWidget *parent = nullptr);

    void InitProxyList();
    void UpdateButtonState();
    int GetCheckedCount() const;
    // Adds the settings proxy an entry of the quick-add menus carries (host<:>port<:>user<:>password<:>type).
    void SelectProxyOnMenu(const QString &data);
    // Runs the group dialog with the lines of this file loaded first (the file command).
    void AddGroupFromFile(const QString &path);
    qx::ProxyListModel *Model() const { return m_model; }
    QList<int> SelectedRows() const;

    QTreeView *uList;
    QComboBox *ComboBox1;
    QLabel *Label8;
    qx::LinkLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label9, *Label10;
    QPushButton *Button1;
    QMenu *PopupMenu1, *PopupMenu2, *menuproxy, *N13, *N11;
    QAction *N1, *N3, *N4, *N6, *N8, *N9, *HTTP1, *SOCKS41, *SOCKS51, *N14, *N15, *N17;
    TDefaultMessageBox *mess1;

public slots:
    void N1Click();    // add one proxy
    void Label6Click(); // edit the focused proxy
    void Label2Click(); // delete the selected proxies
    void N15Click();   // add a group

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setAllActive(bool active);
    void setTypeOfSelected(int type);
    void fillProxyMenu(QMenu *menu);
    void selectRow(int row, bool toTop = false);
    void duplicateMessage();
    void warning(const QString &text);
    // A proxy not saved: its password cannot be protected for storing (`why`).
    void passwordMessage(const QString &host, const QString &port, const QString &why);
    // The message of a proxy the list did not take (AddProxy gave -1 with `why`).
    void notAddedMessage(const QString &host, const QString &port, const QString &why);
    void checkProxies();

    TProxySwitcherList *m_list;
    qx::ProxyListModel *m_model;
    QString m_fileName; // a text file for the group dialog, kept until the dialog used it
};

// Shows the window for the list modally (hourglass while it is made) and frees it.
void ShowProxyControlWindow(TProxySwitcherList *list);

namespace qx {
// Makes TProxySwitcherList::ShowControllerWindow open this window; the program calls it once at start.
void RegisterProxyListWindow();
} // namespace qx
