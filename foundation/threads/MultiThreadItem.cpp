#include "MultiThreadItem.h"

#include "MultiThreadObject.h"

#include <cmath>
#include <cstdio>

TMultiThreadItem::TMultiThreadItem(TThreadsListAction *form)
    : Form(form)
{
}

TMultiThreadItem::~TMultiThreadItem()
{
    if (Thread) {
        Thread->Stop(true);
        Thread->WaitFor();
        delete Thread;
        Thread = nullptr;
    }
}

void TMultiThreadItem::Start()
{
    if (Thread)
        Thread->ProcessAction();
}

void TMultiThreadItem::Stop()
{
    if (Thread)
        Thread->Stop(true);
}

QString TMultiThreadItem::GetStringPersent() const
{
    return qx::PercentText(Percent.load()) + QStringLiteral(" %");
}

namespace qx {

QString PercentText(double value)
{
    // First five significant digits, then two decimals rounded half up from those digits.
    if (!std::isfinite(value))
        return QStringLiteral("0.00");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4e", std::fabs(value));
    // buf: d.dddde[+-]xx
    QString digits = QString::fromLatin1(buf, 1) + QString::fromLatin1(buf + 2, 4);
    const int exp = std::atoi(buf + 7);
    // Place the point: the first digit has weight 10^exp.
    int pointPos = exp + 1; // digits before the point
    if (pointPos <= 0) {
        digits = QString(-pointPos, '0') + digits;
        pointPos = 0;
    }
    while (digits.size() < pointPos + 3)
        digits += '0';
    QString intPart = digits.left(pointPos);
    QString frac = digits.mid(pointPos);
    // Round at two decimals, half up, on the decimal digits.
    const bool up = frac.size() > 2 && frac[2] >= '5';
    QString kept = (intPart.isEmpty() ? QStringLiteral("0") : intPart) + frac.left(2);
    if (up) {
        int i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == '9') {
                kept[i] = '0';
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            kept.prepend('1');
    }
    QString whole = kept.left(kept.size() - 2);
    while (whole.size() > 1 && whole[0] == '0')
        whole.remove(0, 1);
    QString result = whole + '.' + kept.right(2);
    if (value < 0 && result != QStringLiteral("0.00"))
        result.prepend('-');
    return result;
}

} // namespace qx
