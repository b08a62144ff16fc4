/*
 * Supplies the application's icon by its path in the built-in resources.
 */
#include "app_icon.h"

namespace kel {

QIcon applicationIcon() { return QIcon(QStringLiteral(":/kelmora.svg")); }

}  // namespace kel
