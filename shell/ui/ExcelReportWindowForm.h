#pragma once
// "Создание отчета в MS Excel": which parameters go into a history report, the date range and order,
// deviations, notes, the three value colours, opening the file afterwards, and the file name. Its
// choices live in projects/list/xlreportwnd.ini (shell/reports/ExcelReportOptions.h).
#include "shell/reports/ExcelReportOptions.h"

#include <QDialog>
#include <QVariant>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TReportCreater;

namespace qx {
class ClickLabel;
}

class TExcelReportWindowForm : public QDialog {
    Q_OBJECT
public:
    // Loads the options file (the data folder's one unless `iniFile` names another).
    explicit TExcelReportWindowForm(QWidget *parent = nullptr, const QString &iniFile = QString());
    ~TExcelReportWindowForm() override;

    // The caller's parameters, one line each, with its object and initial check mark.
    void AddParam(const QString &caption, const QVariant &object, bool checked);

    // Preset before showing: a suggested name without extension. After OK: the chosen file (".xlsx").
    QString FFileName;
    // 1 after OK, 0 otherwise.
    int Tag() const { return m_tag; }

    // Results after OK.
    QVariantList CheckedObjects() const;
    qx::ExcelReportOptions Options() const;
    int32_t ValueColor() const;
    int32_t UpColor() const;
    int32_t DownColor() const;
    // Deviations, notes, opening, order and date range onto a report.
    void ApplyTo(TReportCreater &report) const { Options().ApplyTo(report); }

    // Re-applies the enable rule: the date range only with CheckBox4, OK only with a checked parameter.
    void UpdateEnabled();

    // What the dialog asks the user; tests replace them.
    using FileChooser = std::function<QString(const QString &suggested)>;
    using Question = std::function<bool(const QString &text)>;
    using ColorChooser = std::function<std::optional<int32_t>(int32_t current)>;
    void SetFileChooser(FileChooser f) { m_chooseFile = std::move(f); }
    void SetQuestion(Question q) { m_ask = std::move(q); }
    void SetColorChooser(ColorChooser c) { m_chooseColor = std::move(c); }

    void LoadParams();
    void SaveParams();

    void done(int result) override;

private:
    void okClicked();
    void chooseColor(qx::ClickLabel *label);
    void setControls(const qx::ExcelReportOptions &o);

    QString m_iniFile;
    int m_tag = 0;
    QListWidget *m_list;
    QCheckBox *m_deviations;
    QCheckBox *m_notes;
    QCheckBox *m_open;
    QCheckBox *m_useDates;
    QCheckBox *m_remember;
    QCheckBox *m_fromBox;
    QCheckBox *m_toBox;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QComboBox *m_order;
    qx::ClickLabel *m_valueColor;
    qx::ClickLabel *m_upColor;
    qx::ClickLabel *m_downColor;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    Qt::CheckState m_pressedState = Qt::Unchecked;
    FileChooser m_chooseFile;
    Question m_ask;
    ColorChooser m_chooseColor;
};
