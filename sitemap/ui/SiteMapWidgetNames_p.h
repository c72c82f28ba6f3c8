#pragma once
// Gives a widget (or action) the objectName the language file knows it by.
#include <QLatin1String>

namespace qx {
template <class T>
T *WithName(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}
} // namespace qx
