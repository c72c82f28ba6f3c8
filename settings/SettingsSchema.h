#pragma once
// Every plain key of dataparam.ini that the settings window edits: section, key, the window control that
// shows it, its kind, its default and its write rule. This one table drives loading, saving, defaults
// and the tests. The list sections (MimeTypesList, ProxyList), the program variables and the DeleteOld
// marker have their own code in TSettingsStore.
#include <QString>
#include <QVector>

namespace qx {

enum class SettingKind {
    Boolean,       // "1"/"0"; any whole number other than 0 reads as true
    Text,          // written as it stands
    WholeText,     // text holding a whole number; written only when whole
    WholeNonNeg,   // text holding a whole number; written only when whole and not negative
    Colour,        // Windows colour value 0x00BBGGRR as a decimal whole number
    Index,         // a drop-down's index, whole number
    Method,        // "GET" or "POST"; any other value reads as "GET"
    Secret,        // text kept in the protected form
};

struct SettingDef {
    const char *section;
    const char *key;
    const char *control; // the settings window's control that shows the value
    SettingKind kind;
    const char *defaultValue;
    const char *caption; // the control's caption, where it has a plain one
};

// The table, in the order of SettingsSchemaList.h.
const QVector<SettingDef> &SettingsSchema();

// A setting named in code: SettingId::ConnectData_TimeOut is section "ConnectData", key "TimeOut". A
// name that is not in the list does not compile. The value is the setting's row in SettingsSchema().
enum class SettingId : int {
#define QX_SETTING(section, key, control, kind, defaultValue, caption) section##_##key,
#include "settings/SettingsSchemaList.h"
#undef QX_SETTING
};

inline const SettingDef &Setting(SettingId id)
{
    return SettingsSchema()[int(id)];
}

} // namespace qx
