/*
 * Builds a small modal-style dialog around a single template line and a grid of clickable
 * placeholders. A click on a placeholder passes its label text to insertPlaceholder, which writes
 * it into the edit and gives the focus back. Key presses in the edit go through eventFilter first,
 * so Enter ends in the same OK handler as the button. That handler sets m_tag before accepting,
 * while cancelling leaves it alone; the text itself stays in the edit and is read through
 * TemplateText.
 */
#include "FormatExportForm.h"

#include "foundation/ui/locale/FormLanguage.h"
#include "shell/ui/ClickLabel.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

TFormatExportForm::TFormatExportForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormatExportForm"));
    setWindowTitle(QStringLiteral("Форматирование экспорта"));

    auto *note = new QLabel(QStringLiteral("Один элемент строки файла:"), this);
    note->setObjectName(QStringLiteral("Label1"));
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("edit1"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setPlainText(QStringLiteral("[position]  :  [urlsite]  : [cyurl] : [prurl] :  [urltitle]"));
    const int line = QFontMetrics(m_edit->font()).lineSpacing();
    // One text line plus the frame on both sides and 12 pixels of slack: a line spacing of 16 and
    // a frame of 1 give 16 + 2 + 12 = 30.
    m_edit->setFixedHeight(line + 2 * m_edit->frameWidth() + 12);
    auto *warning = new QLabel(QStringLiteral("Переносы строк ИГНОРИРУЮТСЯ!"), this);
    warning->setObjectName(QStringLiteral("Label2"));

    auto *grid = new QGridLayout;
    const std::pair<const char *, const char *> items[] = {
        {"[position]", "Номер позиции в результатах поисковика"},
        {"[urlsite]", "URL сайта"},
        {"[cyurl]", "ТиЦ URL"},
        {"[prurl]", "Google PageRank URL"},
        {"[urltitle]", "Текст в результатах поисковика"},
    };
    int row = 0;
    for (const auto &[placeholder, meaning] : items) {
        auto *label = new qx::ClickLabel(QString::fromUtf8(placeholder), this);
        // With row running from 0 to 4, the placeholders become Label3 to Label7 and their
        // explanations Label8 to Label12, following Label1 and Label2 above.
        label->setObjectName(QStringLiteral("Label%1").arg(3 + row));
        label->SetHoverColors(true);
        connect(label, &qx::ClickLabel::clicked, this, [this, label] { insertPlaceholder(label->text()); });
        m_placeholders << label;
        auto *explanation = new QLabel(QString::fromUtf8(meaning), this);
        explanation->setObjectName(QStringLiteral("Label%1").arg(8 + row));
        grid->addWidget(label, row, 0);
        grid->addWidget(explanation, row, 1);
        ++row;
    }

    auto *cancel = new QPushButton(QStringLiteral("&Отмена"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    m_ok = ok;
    // m_ok is set before the filter is installed, because eventFilter dereferences it.
    m_edit->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, [this] {
        m_tag = 1;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, ok, cancel));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_edit);
    layout->addWidget(warning);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    LoadFormLanguage(this);
}

bool TFormatExportForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps the key from the edit, which would otherwise insert a line
            // break. Pasted line breaks do not pass here and stay in the text.
            m_ok->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TFormatExportForm::TemplateText() const
{
    return m_edit->toPlainText();
}

qx::ClickLabel *TFormatExportForm::Placeholder(const QString &text) const
{
    for (qx::ClickLabel *label : m_placeholders) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

void TFormatExportForm::insertPlaceholder(const QString &text)
{
    QString typed = text;
    // An ampersand in label text marks a keyboard mnemonic, so "&[urlsite]" is typed as
    // "[urlsite]".
    typed.remove(u'&');
    QTextCursor caret = m_edit->textCursor();
    caret.insertText(typed); // at the caret, replacing a selection as typing would
    // textCursor() returns a copy; setting it back leaves the visible caret behind the inserted
    // text.
    m_edit->setTextCursor(caret);
    m_edit->setFocus();
}
