#pragma once
// "Форматирование экспорта": the one-line template of an export; a click on a placeholder types it at
// the caret. The caller takes the text after OK (Tag 1) and drops its line breaks, so Enter in the
// template confirms the dialog as it does elsewhere in it.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace qx {
class ClickLabel;
}

class TFormatExportForm : public QDialog {
    Q_OBJECT
public:
    explicit TFormatExportForm(QWidget *parent = nullptr);

    QPlainTextEdit *edit1() const { return m_edit; }
    QString TemplateText() const;
    int Tag() const { return m_tag; }
    // The placeholder label showing `text` ("[urlsite]"), or null.
    qx::ClickLabel *Placeholder(const QString &text) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void insertPlaceholder(const QString &text);

    QPlainTextEdit *m_edit;
    QPushButton *m_ok = nullptr;
    QList<qx::ClickLabel *> m_placeholders;
    int m_tag = 0;
};
