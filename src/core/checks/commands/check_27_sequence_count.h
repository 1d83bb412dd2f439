#pragma once
// Sequence counts and data type identifier check of forms 27.1-27.4: the
// data type identifier is hexadecimal with a final "H"; the instruction
// sequence count is a range "XH~YH" with Y above X (not checked for data type
// C2H); the auxiliary sequence count is one count "XH", or in form 27.3 a
// range.
#include "check_context.h"

#include <QString>

namespace tabrix::check_27_sequence_count {

// The header fields that the rules judge, cleaned of carriage returns and
// spaces.
struct SequenceFields {
    QString dataType;
    QString sequenceCount;
    QString auxiliaryCount;
};

// Checks every sheet of the workbook at work. The dispatcher has taken the
// workbook's file name and form already: it hands over only its forms.
void check(const CheckContext &ctx);

// The format rules for one sheet of form `form`. Lines point at the header
// cell they judge, in the sheet at work.
void seq_count(ReportSink &sink, const QString &form, const QString &code, const SequenceFields &fields);

} // namespace tabrix::check_27_sequence_count
