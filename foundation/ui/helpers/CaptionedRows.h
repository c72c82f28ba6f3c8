#pragma once
// The rows of a form whose long captions wrap: a caption beside its field (the fields of all rows line up
// in one column), or a widget or a layout across both columns. A caption takes as many lines as its
// column's width needs (QFormLayout keeps a caption to its one line, and cuts a wrapped one short of its
// second); where the form has room, the captions' column is as wide as the longest caption's line and
// the fields take the rest. The rows stay at the top.
#include <QGridLayout>

namespace qx {

class CaptionedRows : public QGridLayout {
public:
    explicit CaptionedRows(QWidget *parent = nullptr);

    void addRow(QWidget *caption, QWidget *field);
    void addRow(QWidget *widget);
    void addRow(QLayout *layout);

private:
    // The next row; the stretch moves below it.
    int nextRow();
    int m_rows = 0;
};

} // namespace qx
