#pragma once
// Addresses of outside services by name: the settings store's override when a store is set, else the
// default. Registering the default first keeps the name listed in the store.
#include <QString>

namespace qx {

QString EndpointAddress(const QString &name, const QString &defaultAddress);

} // namespace qx
