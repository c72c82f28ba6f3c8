#include "SettingsSchema.h"

namespace qx {

namespace {
using K = SettingKind;
} // namespace

const QVector<SettingDef> &SettingsSchema()
{
    static const QVector<SettingDef> table = {
#define QX_SETTING(section, key, control, kind, defaultValue, caption)                                 \
    {#section, #key, control, K::kind, defaultValue, caption},
#include "settings/SettingsSchemaList.h"
#undef QX_SETTING
    };
    return table;
}

} // namespace qx
