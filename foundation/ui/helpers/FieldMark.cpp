#include "FieldMark.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace qx {

namespace {

const char *const kMarked = "qxRefused";
const char *const kWatched = "qxRefusedWatched";
const char *const kPalette = "qxRefusedPalette";
const char *const kTip = "qxRefusedTip";

QColor reddened(const QColor &base)
{
    // A third of red over the field's own background: readable with the palette's text colour in a light
    // and in a dark theme.
    return QColor((base.red() * 2 + 255) / 3, base.green() * 2 / 3, base.blue() * 2 / 3);
}

void unmark(QWidget *field)
{
    if (!field->property(kMarked).toBool())
        return;
    field->setProperty(kMarked, false);
    field->setPalette(field->property(kPalette).value<QPalette>());
    field->setToolTip(field->property(kTip).toString());
}

} // namespace

void MarkRefusedField(QWidget *field, const QString &why)
{
    if (!field)
        return;
    if (!field->property(kWatched).toBool()) {
        field->setProperty(kWatched, true);
        // Any change of the text or the choice, typed or set, takes the mark away.
        const auto clear = [field] { unmark(field); };
        if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            QObject::connect(edit, &QLineEdit::textChanged, field, clear);
        } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
            QObject::connect(combo, &QComboBox::editTextChanged, field, clear);
            QObject::connect(combo, &QComboBox::currentIndexChanged, field, clear);
        }
    }
    if (!field->property(kMarked).toBool()) {
        field->setProperty(kPalette, field->palette());
        field->setProperty(kTip, field->toolTip());
        QPalette marked = field->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            marked.setColor(group, QPalette::Base, reddened(marked.color(group, QPalette::Base)));
        field->setPalette(marked);
        field->setProperty(kMarked, true);
    }
    field->setToolTip(why);
}

bool FieldMarkedRefused(const QWidget *field)
{
    return field && field->property(kMarked).toBool();
}

} // namespace qx
