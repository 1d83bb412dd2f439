#pragma once
// Value helpers shared by the checks, and the writing of lists and sets
// inside report lines.
#include <QString>
#include <QStringList>
#include <gmpxx.h>
#include <variant>

namespace tabrix {

// Escapes "<" and ">" so a value survives the rich-text pane.
QString html_lt_gt(const QString &text);

} // namespace tabrix
