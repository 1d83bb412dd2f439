/*
 * Supplies the tests that sort single characters into number sets, by direct comparison with ASCII
 * characters, so digits of other scripts, which QChar::isDigit would accept, stay outside.
 */
#include "checks/range_proof.h"

namespace tabrix::range_proof {

bool in_bin_num(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('1'); }
// Sees one character without its position, so '-' is accepted wherever it stands.
bool in_dec_num(QChar c) { return c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')); }
bool in_float_num(QChar c) { return in_dec_num(c) || c == QLatin1Char('.'); }
bool in_hex_num(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

DisplayKind display_kind(const QString &) { return DisplayKind::Unknown; }
QString normal_limit(const QString &limit) { return limit; }

void byterange_proofreader(ReportSink &, const ParameterTexts &) {}
void bitrange_proofreader(ReportSink &, const ParameterTexts &) {}

} // namespace tabrix::range_proof
