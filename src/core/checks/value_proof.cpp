#include "checks/value_proof.h"

namespace tabrix::value_proof {

void bytevalue_proofreader(ReportSink &, const ParameterTexts &) {}
void bitvalue_proofreader(ReportSink &, const ParameterTexts &) {}

} // namespace tabrix::value_proof
