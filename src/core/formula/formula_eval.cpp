#include "formula/formula_eval.h"

namespace tabrix::formula {

EvalResult evaluate(const QString &) { return {}; }

} // namespace tabrix::formula
