#pragma once
// Proofreaders of ranged parameters of forms 25 and 31 (value types
// "字节/范围" and "位/范围"), and what they share with the value proofreaders:
// the character sets, the limit notation and the display format kinds.
//
// Every proofreader takes the twelve texts of one record, tries its rules in
// order and writes the line of the first rule that fails; a record that
// passes every rule gives no line. A text that must be a number and is not
// ends the run (Failure).
#include "report.h"

#include <QString>
#include <array>
#include <cstddef>

namespace tabrix::range_proof {

// The twelve texts of a record, in the order the parameter sheet check
// passes them.
enum class ParamField {
    Luhao,
    Code, // combined code "TM01/1", or "Multivalued=TM01/1" on an extra value row
    SubCode,
    DataType,
    DisplayFormat,
    ValueType,
    StartBit,
    EndBit,
    Value,
    Lower,
    Upper,
    Formula
};

struct ParameterTexts {
    std::array<QString, 12> text;                                  // indexed by ParamField
    std::array<int, 12> column{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; // 0-based grid column; -1 unknown
    const QString &operator[](ParamField f) const { return text[std::size_t(f)]; }
    // The cell of one text in the record's row (row 0 keeps the row that the
    // caller has set as the sink's place).
    CellRef cell(ParamField f) const { return CellRef{0, column[std::size_t(f)]}; }
};

// Character sets that number parts and values are tested against.
bool in_bin_num(QChar c); // "0", "1"
bool in_dec_num(QChar c); // "-", "0"-"9"
bool in_float_num(QChar c); // "-", "0"-"9", "."
bool in_hex_num(QChar c); // "0"-"9", "A"-"F" (upper case only)

// Display format kinds, by the first two characters of the display format.
enum class DisplayKind { Binary, Decimal, Float, Hex, Other, Unknown };
DisplayKind display_kind(const QString &displayFormat);

// A limit in normal form: ">5" becomes "> 5", "<5" becomes "< 5"; every
// other text stays as it is.
QString normal_limit(const QString &limit);

void byterange_proofreader(ReportSink &sink, const ParameterTexts &p);
void bitrange_proofreader(ReportSink &sink, const ParameterTexts &p);

} // namespace tabrix::range_proof
