#pragma once
// One cell value as the workbook reader gives it.
#include <QString>
#include <cstdint>

namespace tabrix {

enum class CellType : std::uint8_t {
    Empty,   // no value (also blank/formatted-only cells)
    Text,    // text as stored, possibly the empty text
    Number,  // a double
    Date,    // a number whose cell format is a date format (serial in `number`)
    Logical, // `number` is 1 or 0
    Error,   // an Excel error value; `number` holds the BIFF error code
};

struct CellValue {
    CellType type = CellType::Empty;
    double number = 0.0;
    QString text;

    static CellValue empty() { return {}; }
    static CellValue ofText(const QString &t) { return {CellType::Text, 0.0, t}; }
    static CellValue ofNumber(double v) { return {CellType::Number, v, {}}; }
    static CellValue ofDate(double serial) { return {CellType::Date, serial, {}}; }
    static CellValue ofLogical(bool b) { return {CellType::Logical, b ? 1.0 : 0.0, {}}; }
    static CellValue ofError(int code) { return {CellType::Error, double(code), {}}; }
};

} // namespace tabrix
