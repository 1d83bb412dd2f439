#include "version.h"

namespace tabrix {
QString programVersion() { return QStringLiteral("0.1.0"); }
} // namespace tabrix
