/*
 * Turns a Qt message into a thrown std::runtime_error with UTF-8 text.
 */
#include "MorphyError.h"

namespace qx {

void MorphyFail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace qx
