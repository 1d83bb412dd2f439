#pragma once
// Joint check of forms 27.1-27.4: the injection codes that a form lists and
// another lacks, and command data lengths that read differently in two forms.
#include "check_context.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tabrix::sim_check_27_1234 {

// Compares the run's workbooks of forms 27.1, 27.2, 27.3 and 27.4.
void check(const CheckContext &ctx);

} // namespace tabrix::sim_check_27_1234
