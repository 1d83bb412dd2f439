#pragma once
#include <QString>

namespace tabrix {
// The running program's version.
QString programVersion();
} // namespace tabrix
