#pragma once
// Proofreaders of one event parameter of form 27.2. A fixed value (value type
// "值") must be upper-case hexadecimal with two digits per byte and a final
// "H", and has no limits. A range (value type "范围") has no value; its lower
// limit is written ">" or ">=", digits and "H", its upper limit "<" or "<=",
// digits and "H", each with at most two digits per byte, the lower not above
// the upper.
//
// Each proofreader reports the first rule that the parameter breaks, in one
// line, and stops there; a parameter that keeps every rule gives no line.
#include "report.h"

#include <QString>

namespace tabrix {

// One event parameter as the event table gives it, carriage returns and
// spaces already removed (the value type as its cell text). An empty cell
// reads "nan".
struct EventParameter {
    QString event; // 事件名称
    QString param; // 功能标识/参数名
    QString bytes; // 字节数
    QString vtype; // 值类型
    QString value; // 值(H)
    QString lower; // 下限
    QString upper; // 上限
};

// The cells that the parameter's findings point at; unknown cells leave the
// place of the work in progress as it is.
struct EventParameterCells {
    CellRef bytes;
    CellRef value;
    CellRef lower;
    CellRef upper;
};

// Fixed value. Throws Failure when the byte count is not an integer where it
// is needed, and for a value that cleaning left empty.
void bytevalue_proofreader_272(ReportSink &sink, const EventParameter &p, const EventParameterCells &cells = {});

// Range. Throws Failure for a byte count that cleaning left empty, a limit
// that cleaning left empty, and a limit without digits (">H", "<=H").
void byterange_proof_reader_272(ReportSink &sink, const EventParameter &p, const EventParameterCells &cells = {});

} // namespace tabrix
