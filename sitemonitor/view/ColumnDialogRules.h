#pragma once
// The rules of the column dialog as plain functions: which controls are enabled and when OK may be
// pressed, and what changing an existing column's parameter does to its history.
#include <QString>

namespace qx {

struct ColumnDialogInput {
    QString title;
    int type = 0;      // 0 number, 1 text, 2 site address
    int operation = 1; // the index of the parameter list
    bool scriptSet = false;
    QString valueCaption;     // Edit2
    QString deviationCaption; // Edit3
    QString margin;           // Edit4
    QString separator;        // Edit5 (blanks count)
};

struct ColumnDialogState {
    bool ok = false;
    bool operationList = false;
    bool script = false;       // Button3, Label7, Label8
    bool deviation = false;    // the deviation and separator controls (Label9-Label15, Panel5-Panel8, Edit3-Edit5)
    bool onceADay = false;     // CheckBox2
    bool inGraph = false;      // CheckBox3
    bool valueCaption = false; // Label5, Edit2
    bool headerFont = false;   // Panel2, Label3, Label17, Panel9
};

// The operation of the parameter list that runs a user script.
inline constexpr int kScriptOperation = 1;
// The text parameter that has a deviation (domain expiry date).
inline constexpr int kDeviationTextOperation = 3;

ColumnDialogState ColumnDialogStates(const ColumnDialogInput &input);

// What saving an existing column with a new type or parameter means for its stored history.
struct ColumnChange {
    bool ask = false;   // the confirmation is asked first (Cancel keeps the dialog open)
    int dropHistory = 0; // TURLListElements::DeleteHistory flags once saved: 1 numbers, 2 texts
};
ColumnChange ColumnChangeOf(int storedType, int storedAction, int storedStringAction, int newType, int newOperation);

} // namespace qx
