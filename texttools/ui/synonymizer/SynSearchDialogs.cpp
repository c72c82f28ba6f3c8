/*
 * Two dialogs that turn plain values into controls and back. The search form fills its fields from
 * a search state and hands out a changed copy on request, so the caller's state stays as it was
 * until the caller takes that copy; one class serves finding and replacing, the latter with a
 * second text row. The confirmation form reduces its four buttons to one answer and places itself
 * next to the match on the screen.
 */
#include "SynSearchDialogs.h"
#include "foundation/ui/locale/FormLanguage.h"
#include "texttools/synonymizer/SynonimizerStrings.h"
#include "foundation/ui/helpers/DialogButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using qx::synonymizer::SynSearchDialogState;

namespace {

// The box does not add typed texts to its own list (NoInsert); State() does that through the
// history. The text is set after the items, because the first item added to an empty combo box
// becomes current and would put its own text into the edit.
QComboBox *historyBox(QWidget *parent, const char *name, const QString &text, const QStringList &history)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(history);
    box->setEditText(text);
    box->setMinimumWidth(260);
    return box;
}

QCheckBox *option(QWidget *parent, const char *name, const QString &caption, bool on)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(on);
    return box;
}

} // namespace

// The start state is kept whole in m_start, as State() builds on it. Without `replace` the second
// box is not made and m_replace stays null, so ReplaceText() then returns null.
TSynSearchTextForm::TSynSearchTextForm(QWidget *parent, bool replace, const SynSearchDialogState &state)
    : QDialog(parent), m_isReplace(replace), m_start(state)
{
    setObjectName(replace ? QStringLiteral("TSynReplaceTextForm") : QStringLiteral("TSynSearchTextForm"));
    setWindowTitle(replace ? QStringLiteral("Замена текста") : QStringLiteral("Поиск текста"));
    auto *layout = new QVBoxLayout(this);
    auto *texts = new QGridLayout;
    auto *searchLabel = new QLabel(QStringLiteral("&Искать:"), this);
    searchLabel->setObjectName(QStringLiteral("LabelSearch"));
    m_search = historyBox(this, "cbSearchText", state.searchText, state.searchHistory);
    searchLabel->setBuddy(m_search);
    texts->addWidget(searchLabel, 0, 0);
    texts->addWidget(m_search, 0, 1);
    if (replace) {
        auto *replaceLabel = new QLabel(QStringLiteral("&Заменить на:"), this);
        replaceLabel->setObjectName(QStringLiteral("LabelReplace"));
        m_replace = historyBox(this, "cbReplaceText", state.replaceText, state.replaceHistory);
        replaceLabel->setBuddy(m_replace);
        texts->addWidget(replaceLabel, 1, 0);
        texts->addWidget(m_replace, 1, 1);
    }
    layout->addLayout(texts);

    auto *groups = new QHBoxLayout;
    auto *options = new QGroupBox(QStringLiteral("Параметры"), this);
    options->setObjectName(QStringLiteral("gbSearchOptions"));
    auto *optionsLayout = new QVBoxLayout(options);
    m_case = option(options, "cbSearchCaseSensitive", QStringLiteral("С &учетом регистра"), state.caseSensitive);
    m_words = option(options, "cbSearchWholeWords", QStringLiteral("&Только слова целиком"), state.wholeWords);
    m_fromCaret = option(options, "cbSearchFromCursor", QStringLiteral("С &позиции курсора"), state.fromCaret);
    m_selection = option(options, "cbSearchSelectedOnly", QStringLiteral("Только в &выделенном"), state.selectionOnly);
    m_regex = option(options, "cbRegularExpression", QStringLiteral("&Регулярное выражение"), state.regex);
    for (QCheckBox *box : {m_case, m_words, m_fromCaret, m_selection, m_regex})
        optionsLayout->addWidget(box);
    auto *direction = new QGroupBox(QStringLiteral("Направление"), this);
    direction->setObjectName(QStringLiteral("rgSearchDirection"));
    auto *directionLayout = new QVBoxLayout(direction);
    m_forward = new QRadioButton(QStringLiteral("&Вперед"), direction);
    m_forward->setObjectName(QStringLiteral("rbForward"));
    m_backward = new QRadioButton(QStringLiteral("&Назад"), direction);
    m_backward->setObjectName(QStringLiteral("rbBackward"));
    (state.backwards ? m_backward : m_forward)->setChecked(true);
    directionLayout->addWidget(m_forward);
    directionLayout->addWidget(m_backward);
    directionLayout->addStretch();
    groups->addWidget(options);
    groups->addWidget(direction);
    layout->addLayout(groups);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(qx::DialogButtons(this, ok, cancel));
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadFormLanguage(this);
    m_search->setFocus();
    // With the proposed text selected, the first typed character replaces it.
    m_search->lineEdit()->selectAll();
}

SynSearchDialogState TSynSearchTextForm::State() const
{
    // Starting from the copy lets values without a control here pass through unchanged, among them
    // the replacement text and its history in the search form. Since m_start itself is not
    // altered, a repeated call does not pile up history entries.
    SynSearchDialogState s = m_start;
    s.searchText = m_search->currentText();
    qx::synonymizer::AddToSearchHistory(s.searchHistory, s.searchText);
    if (m_isReplace) {
        s.replaceText = m_replace->currentText();
        qx::synonymizer::AddToSearchHistory(s.replaceHistory, s.replaceText);
    }
    // The two radio buttons share a parent and so exclude each other; reading one of them is
    // enough.
    s.backwards = m_backward->isChecked();
    s.caseSensitive = m_case->isChecked();
    s.wholeWords = m_words->isChecked();
    s.fromCaret = m_fromCaret->isChecked();
    s.selectionOnly = m_selection->isChecked();
    s.regex = m_regex->isChecked();
    return s;
}

// m_answer starts as Cancel, so a dialog closed by Esc or by its window frame, without a button,
// answers Cancel and not Yes.
TSynConfirmReplaceForm::TSynConfirmReplaceForm(QWidget *parent, const QString &found, const QRect &matchRect)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TSynConfirmReplaceForm"));
    setWindowTitle(QStringLiteral("Подтверждение замены"));
    auto *layout = new QVBoxLayout(this);
    auto *question = new QLabel(qx::str::confirmreplaceoccurrence.Text().replace(QStringLiteral("%s"), found), this);
    question->setObjectName(QStringLiteral("lblConfirmation"));
    question->setWordWrap(true);
    layout->addWidget(question);
    auto *buttons = new QHBoxLayout;
    // The outer lambda captures by reference and lives only in this constructor. The click handler
    // outlives it and therefore copies `answer`; capturing that by reference would leave it
    // dangling.
    auto add = [&](const char *name, const QString &caption, SynReplaceAnswer answer) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, [this, answer] {
            m_answer = answer;
            answer == SynReplaceAnswer::Cancel ? reject() : accept();
        });
        buttons->addWidget(b);
        return b;
    };
    add("btnReplace", QStringLiteral("&Да"), SynReplaceAnswer::Yes)->setDefault(true);
    add("btnSkip", QStringLiteral("&Нет"), SynReplaceAnswer::No);
    add("btnReplaceAll", QStringLiteral("Да для &всех"), SynReplaceAnswer::YesToAll);
    add("btnCancel", QStringLiteral("Отмена"), SynReplaceAnswer::Cancel);
    layout->addLayout(buttons);
    LoadFormLanguage(this);
    // Gives the dialog its final size before it is shown; the placement below computes with
    // width() and height().
    adjustSize();
    // Beside the match: below it when the screen has room, else above.
    if (!matchRect.isNull()) {
        // A match with bottom 500 puts the dialog at y 504. With height 150 and a screen that ends
        // at 1039, a match from 980 to 1000 would need 1004 + 150 = 1154, so the dialog goes above
        // it, to 980 - 150 - 4 = 826. Without a parent no screen is known and the place below the
        // match stands.
        QPoint at(matchRect.left(), matchRect.bottom() + 4);
        if (const QScreen *screen = parent ? parent->screen() : nullptr) {
            const QRect avail = screen->availableGeometry();
            if (at.y() + height() > avail.bottom())
                at.setY(matchRect.top() - height() - 4);
            // Keeps the dialog on the screen sideways: on a screen from 0 to 1919 a dialog 300
            // wide starts at 1619 at the latest. The inner max matters for a dialog wider than the
            // screen, as std::clamp needs an upper bound that is not below the lower one.
            at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - width())));
        }
        move(at);
    }
}
