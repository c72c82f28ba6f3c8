#include "StarterEngines.h"

#include "EngineFiles.h"

#include <QStringList>

namespace qx {

bool IsStarterEngineScript(const QString &script)
{
    // The digests of the shipped scripts (ScriptDigest), as starter_engines.py writes them.
    static const QStringList digests = {
    // starter digests begin
    QStringLiteral("1F87A7E0BA0BD64D5A1684F7BEECE48B"),
    QStringLiteral("104137D2A39FB4CF5D49D51A5FCB1251"),
    QStringLiteral("150DAFECA059C1E7FF8D28D801D3293D"),
    QStringLiteral("6AE0017E6420C406A9F5067EAB5F139C"),
    QStringLiteral("F0CE6E3F314AEB80137CBDE64C6F9B92"),
    QStringLiteral("9E5E2D3757160CFA4C08223E960653EA"),
    QStringLiteral("ACCEB872DF7659858D4E4ED61946D18C"),
    // starter digests end
    };
    return digests.contains(ScriptDigest(script));
}

} // namespace qx
