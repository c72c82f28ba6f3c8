#pragma once
// The small window that offers a code template while the caret stands on its trigger word: borderless,
// rounded, on top, shown at the editor's top-right corner without taking the focus.
#include <QWidget>

class QLabel;

namespace qx {

class TInfoReplaceForm : public QWidget {
    Q_OBJECT
public:
    explicit TInfoReplaceForm(QWidget *parent = nullptr);
    // Shows the rich text at `editor`'s top-right corner; a null text hides the window and clears it.
    void SetTextData(QWidget *editor, const QString &html);
    QString Text() const;

private:
    QLabel *m_title;
    QLabel *m_text;
    bool m_firstShow = true;
};

} // namespace qx
