#pragma once
// "Параметры обновления": which parameter columns a special update covers, and whether only the current
// section and only the selected sites (queries, for the position monitor). The owner's kind comes from
// its service type (7 parameter monitor, 8 position monitor, 9 mass check). The check boxes and the
// placement live in [SelectExParamsMonitorPr] of dataparam.ini and are written whenever the dialog closes.
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QListWidget;
class QPushButton;
namespace qx {
class ClickLabel;
}

class TUpdateMonitorParamsOptionsForm : public QDialog {
    Q_OBJECT
public:
    // A column of the owner as it hands it over; `column` is the owner's column object.
    struct TOfferedColumn {
        QString caption;
        void *column = nullptr;
        int type = 0;
        bool visible = false;
    };

    // `iniPath` empty: dataparam.ini in the data folder.
    TUpdateMonitorParamsOptionsForm(QWidget *owner, int ownerServiceType, const QList<TOfferedColumn> &columns,
                                    const QString &iniPath = QString());

    // After OK (Tag() == 1): the chosen column objects in list order.
    const QList<void *> &ChosenColumns() const { return m_chosen; }
    int Tag() const { return m_tag; }

    void LoadSaveParams(bool load);
    void UpdateButtonState();
    void Label1Click();
    void Label2Click();
    void Button2Click(); // "&OK"

    QListWidget *ListBox1 = nullptr;
    qx::ClickLabel *Label1 = nullptr;
    qx::ClickLabel *Label2 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    QString m_iniPath;
    QList<void *> m_chosen;
    int m_tag = 0;
};
