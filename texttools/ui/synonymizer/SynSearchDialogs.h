#pragma once
// The synonymizer's search dialogs: "Поиск текста" and "Замена текста" over the search state, and the
// replace confirmation "Подтверждение замены" shown beside each match of the source editor.
#include "texttools/synonymizer/SynSearch.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

class TSynSearchTextForm : public QDialog {
    Q_OBJECT
public:
    // `replace`: the replace dialog (with the replacement text and its history).
    TSynSearchTextForm(QWidget *parent, bool replace, const qx::synonymizer::SynSearchDialogState &state);
    // The dialog's choices (histories with the new texts put first).
    qx::synonymizer::SynSearchDialogState State() const;
    QComboBox *SearchText() const { return m_search; }
    QComboBox *ReplaceText() const { return m_replace; }

private:
    bool m_isReplace;
    qx::synonymizer::SynSearchDialogState m_start;
    QComboBox *m_search = nullptr;
    QComboBox *m_replace = nullptr;
    QCheckBox *m_case = nullptr, *m_words = nullptr, *m_fromCaret = nullptr, *m_selection = nullptr,
              *m_regex = nullptr;
    QRadioButton *m_forward = nullptr, *m_backward = nullptr;
};

// The answer of the replace confirmation.
enum class SynReplaceAnswer { Yes, No, YesToAll, Cancel };

class TSynConfirmReplaceForm : public QDialog {
    Q_OBJECT
public:
    // `found`: the matched text; the dialog places itself beside `matchRect` (global coordinates),
    // below it when there is room, else above.
    TSynConfirmReplaceForm(QWidget *parent, const QString &found, const QRect &matchRect);
    SynReplaceAnswer Answer() const { return m_answer; }

private:
    SynReplaceAnswer m_answer = SynReplaceAnswer::Cancel;
};
