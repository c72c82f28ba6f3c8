#pragma once
// The mass-check grid's painter: page-URL cells in the column's value font (red with an error), number
// and text cells through MassCheckCellContent, centred, with the days-left mark raised after the text.
// A row grows to fit its texts.
#include <QFont>
#include <QStyledItemDelegate>
#include <functional>

class TMassCheckParamsColumn;

namespace qx {

QFont MassCheckQFont(const TMassCheckParamsColumn &column);

class MassCheckCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTextMargin = 4;
    // `showYesNo` reads the setting at each paint.
    MassCheckCellDelegate(QObject *parent, std::function<bool()> showYesNo);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<bool()> m_showYesNo;
};

} // namespace qx
