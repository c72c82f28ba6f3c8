#pragma once
// "Разделы сайтов": adds or edits a section of the owner window (name, tab fonts, count mode), or, in
// move mode, reorders the owner's sections.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TSectionHost;
class TSiteSectionElement;

class TSectionMonitorUsedForm : public QDialog {
    Q_OBJECT
public:
    // `section` null: a new section.
    TSectionMonitorUsedForm(TSectionHost *owner, bool moveMode, TSiteSectionElement *section,
                            QWidget *parent = nullptr);

    // Picks a font for a sample panel (QFontDialog unless replaced); false when cancelled.
    std::function<bool(QFont &font, QWidget *parent)> FontChooser;

    void Button1Click(); // "&OK"
    void PanelClick(QLabel *panel);
    void MoveUp() { moveBy(-1); }
    void MoveDown() { moveBy(1); }
    void UpdateMoveButtons();

    QLineEdit *Edit1 = nullptr;
    QLabel *Panel1 = nullptr;
    QLabel *Panel2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *OkButton = nullptr;
    QListWidget *ListBox1 = nullptr;
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEditPage();
    QWidget *buildMovePage();
    void nameChanged();
    void moveBy(int step);

    TSectionHost *m_owner;
    TSiteSectionElement *m_section;
};
