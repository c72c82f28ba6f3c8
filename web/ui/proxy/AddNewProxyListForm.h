#pragma once
// The proxy group dialog "Добавление прокси серверов": proxy lines in a text editor, their field order and
// separator, and one type for all of them. Field order, separator and type are remembered in
// projects/list/chproxyserv_p.ini when "&Запомнить параметры" is ticked. The caller reads the lines by
// the import line rule (web/proxy/ProxyImportLine.h) with FieldOrder() and Delimiter().
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QsciScintilla;

namespace qx {
class EditorPlaceholder;
class EditorPopup;
class LinkLabel;
} // namespace qx

class TAddNewProxyListForm : public QDialog {
    Q_OBJECT
public:
    // An empty settings path means the data folder's projects/list/chproxyserv_p.ini.
    explicit TAddNewProxyListForm(QWidget *parent = nullptr, const QString &settingsPath = QString());

    QString FieldOrder() const;
    QString Delimiter() const;
    int ProxyType() const;
    QStringList Lines() const;
    void SetText(const QString &text);
    // Replaces the editor's text with the file's; false when it cannot be read.
    bool LoadFile(const QString &path);
    qx::EditorPopup *Popup() const { return m_popup; }
    // The example lines shown over the empty editor, in the field order and separator.
    QString Example() const;
    qx::EditorPlaceholder *Placeholder() const { return m_placeholder; }

    QLineEdit *Edit1;      // field order
    QLineEdit *Edit2;      // separator
    QsciScintilla *uList;  // the lines
    QComboBox *ComboBox1;  // type
    QCheckBox *CheckBox1;  // "&Запомнить параметры"
    QPushButton *Button2;  // "&OK"
    QPushButton *Button1;  // "&Отмена"
    qx::LinkLabel *Label3; // field order back to the default
    qx::LinkLabel *Label5; // separator back to the default
    qx::LinkLabel *Label8; // load from a file

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateOk();
    void chooseFile();
    void confirm();

    QString m_settingsPath;
    qx::EditorPlaceholder *m_placeholder;
    qx::EditorPopup *m_popup;
};
