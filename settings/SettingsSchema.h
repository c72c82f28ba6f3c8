#pragma once
// Every plain key of dataparam.ini that the settings window edits: section, key, the window control that
// shows it, its kind, its default and, for a whole number, the values it takes. This one table drives
// loading, saving, defaults and the tests. The list sections (MimeTypesList, ProxyList), the program variables and the DeleteOld
// marker have their own code in TSettingsStore.
#include "foundation/core/WholeRange.h"

#include <QString>
#include <QVector>

namespace qx {

enum class SettingKind {
    Boolean,       // "1"/"0"; any whole number other than 0 reads as true
    Text,          // written as it stands
    Whole,         // text holding a whole number within the setting's range (see `range`)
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
    // Whole: the values its readers can use. A text outside it reads as the default and is never saved.
    WholeRange range;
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
