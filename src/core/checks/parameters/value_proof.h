#pragma once
// Proofreaders of fixed-value parameters of forms 25 and 31 (value types
// "字节/值" and "位/值"): the value must be written in the notation of the
// display format and fit the parameter's bytes or bit field, and both limits
// must be "/". Each writes at most one line, the first rule that fails.
#include "checks/parameters/range_proof.h"

namespace tabrix::value_proof {

using range_proof::ParameterTexts;
using range_proof::ParamField;

void bytevalue_proofreader(ReportSink &sink, const ParameterTexts &p);
void bitvalue_proofreader(ReportSink &sink, const ParameterTexts &p);

} // namespace tabrix::value_proof
