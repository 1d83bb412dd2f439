#pragma once
// Proofreaders of ranged parameters of forms 25 and 31 (value types
// "字节/范围" and "位/范围"), and what they share with the value proofreaders:
// the character sets, the limit notation, the display format kinds and the
// width bounds.
//
// Every proofreader takes the twelve texts of one record, tries its rules in
// order and writes the line of the first rule that fails; a record that
// passes every rule gives no line. A text that must be a number and is not
// ends the run (Failure).
#include "format.h"
#include "report.h"

#include <utility>
#include <vector>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <gmpxx.h>
#include <optional>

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
    std::array<QString, 12> text;                                                // indexed by ParamField
    std::array<int, 12> column{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; // 0-based grid column; -1 unknown
    std::optional<mpz_class> byteCount; // of the 路号, when the caller has counted it
    // Texts the caller keeps alive (a table's cells), read instead of
    // `text` where given: they are not copied for every record.
    std::array<const QString *, 12> given{};
    const QString &operator[](ParamField f) const
    {
        const std::size_t i = std::size_t(f);
        return given[i] ? *given[i] : text[i];
    }
    // The cell of one text in the record's row (row 0 keeps the row that the
    // caller has set as the sink's place).
    CellRef cell(ParamField f) const { return CellRef{0, column[std::size_t(f)]}; }
};

void byterange_proofreader(ReportSink &sink, const ParameterTexts &p);
void bitrange_proofreader(ReportSink &sink, const ParameterTexts &p);

// ---------------------------------------------------------------------------
// Shared by the range and value proofreaders.

// Character sets that number parts and values are tested against.
bool in_bin_num(QChar c);   // "0", "1"
bool in_dec_num(QChar c);   // "-", "0"-"9"
bool in_float_num(QChar c); // "-", "0"-"9", "."
bool in_hex_num(QChar c);   // "0"-"9", "A"-"F" (upper case only)
bool in_digits(QChar c);    // "0"-"9"

// The first character of `text` outside a set (a surrogate pair stays
// whole); a null string when every character is inside.
QString first_outside(QStringView text, bool (*inSet)(QChar));

// Display format kinds, by the first two characters of the display format.
enum class DisplayKind { Binary, Decimal, Float, Hex, Other, Unknown };
DisplayKind display_kind(const QString &displayFormat); // 二进 十进 浮点 十六 其他

// A limit in normal form: ">5" becomes "> 5", "<5" becomes "< 5"; every
// other text stays as it is. The first two characters are then the sign
// part, the rest the number part.
QString normal_limit(const QString &limit);

// Whether `x` exceeds 2^bits - 1, the largest unsigned number of `bits`
// bits, decided from the bit length so that no bound is ever built: a 路号
// of billions of bytes costs nothing. `bits` must not be negative.
bool exceeds_bits(const Number &x, const mpz_class &bits);

// Whether a text may hold a carriage return or a space: a text with no
// character at or below the space holds neither, and most cell texts are
// told so at the cost of one look at each character.
inline bool may_hold_cr_or_space(QStringView text)
{
    // Four characters at a time: a 16-bit lane below 0x21 leaves its top
    // bit set in (x - 0x21 per lane) & ~x.
    constexpr std::uint64_t kLanes = 0x0001000100010001u;
    const char16_t *chars = text.utf16();
    qsizetype i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t x;
        std::memcpy(&x, chars + i, sizeof x);
        if ((x - kLanes * 0x21) & ~x & (kLanes * 0x8000))
            return true;
    }
    for (; i < text.size(); ++i)
        if (chars[i] <= u' ')
            return true;
    return false;
}

// Whether a text is as upper-casing leaves it. Plain ASCII without a small
// letter is, without making the upper-case copy.
bool is_upper_case(QStringView text);

// A start or end bit that is not given: "/", empty text or an empty cell.
bool bit_is_empty(const QString &text);

// The line a proofreader found, and the cell it is about.
struct Finding {
    QString text;
    ParamField field;
};
using Verdict = std::optional<Finding>;

// One record as the proofreaders see it: its texts, its byte count (read on
// first use, as a 路号 that cannot be split ends the run) and the values put
// into report lines.
class RecordView {
public:
    explicit RecordView(const ParameterTexts &p);
    // It may point into itself (its own byte count).
    RecordView(const RecordView &) = delete;
    RecordView &operator=(const RecordView &) = delete;

    const QString &operator[](ParamField f) const { return p_[f]; }
    // The byte count n of the 路号.
    const mpz_class &byteCount();
    // Extra value rows of a multi-valued parameter may hold a value.
    bool isExtraValueRow() const;
    // No conversion formula: values and limits are held to the 路号's width.
    bool withoutFormula() const;

    // Sets the value of a named placeholder ("side", "c", ...). The record's
    // own fields ("code", "lower", ...) are named too and read the cell text
    // unless set.
    void set(const QString &name, const QString &value);
    // The value of a placeholder, or nothing when it has none.
    std::optional<QString> value(QStringView name) const;
    // The pattern with every "{name}" replaced by its value through the line
    // template, which escapes it; a name without a value ends the run.
    QString fill(QStringView pattern) const;
    Finding at(ParamField field, QStringView pattern) const { return {fill(pattern), field}; }

    // Reads a number; a text that is not one ends the run with a description
    // that names the parameter and what was being read, `what()`: made only
    // for the failure, as most records' numbers read.
    template <class What>
    Number readNumber(QStringView text, NumberMode mode, const What &what) const
    {
        if (auto number = try_parse_number(text, mode))
            return std::move(*number);
        failToRead(mode, what());
    }
    // Exceeds the byte bound 2^(8n) - 1. The bound does not exist for a byte
    // count below 1, and asking for it then ends the run.
    bool exceedsByteBound(const Number &x);

    void write(ReportSink &sink, const Verdict &verdict) const;

private:
    [[noreturn]] void failToRead(NumberMode mode, const QString &what) const;

    const ParameterTexts &p_;
    // The byte count once asked for: the caller's, or counted here.
    std::optional<const mpz_class *> byteCount_;
    mpz_class ownByteCount_;
    std::optional<mpz_class> byteBits_; // 8 × the byte count, once a bound is asked for
    // Few per record, so a list kept beside the record: looked up only when
    // a line is written. The byte count's value {n} is written out then too.
    QVarLengthArray<std::pair<QString, QString>, 6> values_;
};

// Runs `rules` on one record and writes the line of its finding, if any.
void apply_rules(ReportSink &sink, const ParameterTexts &p, Verdict (*rules)(RecordView &));

// A limit, bit or value given as "/".
bool is_slash(const QString &text);

// Rules on the bit fields that both kinds of proofreader apply.
// A byte-wide type: both bit fields must be "/".
Verdict bits_not_slash(RecordView &r);
// A bit-wide type: both bit fields must be given.
Verdict bits_missing(RecordView &r);
// A bit-wide type with its bits read: the start bit may not lie below the
// end bit nor beyond the 路号's bytes.
Verdict bits_out_of_place(RecordView &r, const mpz_class &start, const mpz_class &end);

// Reads a start or end bit as an integer; `word` (起始位, 结束位) names it
// when the text is no integer and the run ends.
mpz_class read_bit(const RecordView &r, ParamField field, const QString &word);

} // namespace tabrix::range_proof
