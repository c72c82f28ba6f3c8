#pragma once
// The highlighter of a synonymizer editor: paints the words of its word list (style 1) in its look,
// everything else in the editor's default style (0). Words are split by the engine's word characters.
#include "texttools/synonymizer/SynonimizerWindowModel.h"

#include <Qsci/qscilexercustom.h>

class TSynHighlighter : public QsciLexerCustom {
    Q_OBJECT
public:
    TSynHighlighter(const qx::SynHighlightWords *words, QObject *parent);

    const char *language() const override { return "Synonimizer"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    void SetLook(const qx::SynHighlightStyle &look);
    const qx::SynHighlightStyle &Look() const { return m_look; }
    // Marks the whole text for restyling; the editor restyles what it shows when it paints.
    void Invalidate();

private:
    const qx::SynHighlightWords *m_words;
    qx::SynHighlightStyle m_look;
};
