#pragma once
// Value helpers shared by the checks, and the writing of lists and sets
// inside report lines.
// The values these helpers give go into report lines through the line
// template, which also escapes them (`html_lt_gt`).
#include "line_text.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <compare>
#include <gmpxx.h>
#include <optional>
#include <variant>

namespace tabrix {

// ---------------------------------------------------------------------------
// 路号: byte positions written "start-end".

struct LuhaoParts {
    QString start;
    QString end;
    // end - start + 1 when both pieces are decimal digits, else 0. Exact at
    // any length, so a damaged cell cannot overflow it.
    mpz_class byteCount;
};

// Splits a 路号 cell text. "12-15" -> "12", "15", 4; "7" -> "7", "7", 0;
// "1-2-3" -> "1", "2-3", 0; "A-3" -> "A", "3", 0. Throws Failure for two
// pieces of which one is empty ("5-", "-5", "-").
LuhaoParts luhao_format(const QString &text);
// The same pieces as views into `text`, which must outlive them: for a check
// that splits every 路号 of a sheet and quotes the pieces only in findings.
struct LuhaoPieceViews {
    QStringView start;
    QStringView end;
    mpz_class byteCount;
};
LuhaoPieceViews luhao_piece_views(const QString &text);
LuhaoPieceViews luhao_piece_views(QString &&) = delete;
// luhao_format(text).byteCount, without making the two pieces.
mpz_class luhao_byte_count(const QString &text);

// A parameter code cut at "/": the number of pieces and the last piece, a
// view into the code (which must outlive it, hence no temporaries).
// "TM/A/12" -> 3, "12"; "" -> 1, "".
struct ParaParts {
    int pieces = 1;
    QStringView last;
};
ParaParts para_truncate(const QString &text);
ParaParts para_truncate(QString &&) = delete;

// ---------------------------------------------------------------------------
// Numbers read from cell texts.

enum class NumberMode {
    Integer, // only "-"? digits
    Decimal, // also digits with exactly one "." ("1.5", ".5", "5.")
};

// A number read by parse_number: an exact integer of any length, or a
// double. Comparisons between the two kinds are made by exact value.
class Number {
public:
    Number() : value_(mpz_class(0)) {}
    Number(int v) : value_(mpz_class(v)) {}
    Number(long v) : value_(mpz_class(v)) {}
    Number(long long v);
    Number(const mpz_class &v) : value_(v) {}
    Number(double v) : value_(v) {}

    bool isInteger() const { return std::holds_alternative<mpz_class>(value_); }
    // The exact integer; only when isInteger().
    const mpz_class &integer() const & { return std::get<mpz_class>(value_); }
    // The same, taken out of a number that is not needed any more.
    mpz_class integer() && { return std::move(std::get<mpz_class>(value_)); }
    // The value as a double (integers rounded to the nearest double).
    double toDouble() const;
    // The value as a 64-bit integer when it is an integer that fits one.
    std::optional<long long> toInt64() const;
    // Decimal text: "-12" for integers, shortest round-trip form for doubles.
    QString toString() const;

    friend bool operator==(const Number &a, const Number &b);
    friend std::partial_ordering operator<=>(const Number &a, const Number &b);

private:
    std::variant<mpz_class, double> value_;
};

// Reads `text` as a number in `mode`. Spaces and tabs around the number are
// ignored; the number itself is "-"? followed by ASCII digits, in decimal
// mode with at most one "." and at least one digit. Everything else ("",
// "nan", "+5", "1e3", "0x1F", "12H", full-width digits, and "1.5" in integer
// mode) throws Failure.
Number parse_number(const QString &text, NumberMode mode);
// The same without failing: nothing for a text that is not a number.
std::optional<Number> try_parse_number(QStringView text, NumberMode mode);

// ---------------------------------------------------------------------------
// Collections inside report lines.

// One value shown in a bracket list or brace set.
struct ListItem {
    enum class Kind { Text, Number, Empty };
    Kind kind = Kind::Empty;
    QString text; // the text, or the number's cell text

    static ListItem ofText(const QString &t) { return {Kind::Text, t}; }
    static ListItem ofNumber(const QString &cellText) { return {Kind::Number, cellText}; }
    static ListItem empty() { return {Kind::Empty, {}}; }
};

// One item as written: a text quoted ('a', or "it's" when it holds a single
// quote and no double quote) with backslash, \r, \n and \t escaped (and a
// single quote escaped inside single quotes); a number bare; empty as nan.
QString quote_item(const ListItem &item);

// "[" items in their order joined by ", " "]"; "[]" when empty.
QString bracket_list(const QList<ListItem> &items);
QString bracket_list(const QStringList &texts); // every item a text

// "{" items joined by ", " "}". Items that are written the same are shown
// once; the items are sorted by their written form (UTF-16 code unit order)
// so the same set always shows the same way.
QString brace_set(const QList<ListItem> &items);
QString brace_set(const QStringList &texts); // every item a text

// A failure description made fit for one report line: every line break
// becomes a space, so the line stays one physical line.
QString one_line(const QString &description);

} // namespace tabrix
