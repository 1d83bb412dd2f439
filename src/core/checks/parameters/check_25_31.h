#pragma once
// Parameter sheet check of forms 25 and 31: one worksheet's packet header
// fields (form 31), stray carriage returns and spaces, repeated codes, 路号
// that are malformed or do not follow each other, missing cells, data types
// that do not fit their 路号; then every complete record goes to the
// proofreader of its value type.
#include "check_context.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

namespace tabrix::check_25_31 {

// Checks sheet `sheetIndex` of a form-25 or form-31 workbook. Failures
// (missing column, a text that must be a number, an unknown data type, a
// form-31 sheet too short for its header) end the run.
void check(const CheckContext &ctx, int sheetIndex);

// Width in bytes of a data type, looked up by its first two characters
// (单字 1, 双字 2, 单精 4, 双精 8, 四字 4, 其它 3); nothing for any other.
std::optional<int> data_type_bytes(const QString &dataType);

// A parameter's code and sub code as one: "TM01/2"; the sub code "/" (no
// sub code) is written "1".
QString combined_code(const QString &code, const QString &sub);

// A code that occurs more than once: where it first occurs and how often.
struct RepeatedCode {
    std::size_t first;
    int count;
};

// The codes that occur more than once among `count` codes (`codeAt(i)` the
// i-th, a QString that stays put meanwhile), in the order of their first
// occurrence. One table of first occurrences, probed in place: nothing is
// allocated per code.
template <class CodeAt>
std::vector<RepeatedCode> repeated_codes(std::size_t count, const CodeAt &codeAt)
{
    constexpr std::size_t kFree = std::size_t(-1);
    std::size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    std::vector<std::size_t> slots(capacity, kFree); // index into `distinct`
    std::vector<RepeatedCode> distinct;              // in order of first occurrence
    for (std::size_t i = 0; i < count; ++i) {
        const QString &code = codeAt(i);
        std::size_t slot = qHash(code) & (capacity - 1);
        while (slots[slot] != kFree && codeAt(distinct[slots[slot]].first) != code)
            slot = (slot + 1) & (capacity - 1);
        if (slots[slot] == kFree) {
            slots[slot] = distinct.size();
            distinct.push_back({i, 1});
        } else {
            ++distinct[slots[slot]].count;
        }
    }
    std::erase_if(distinct, [](const RepeatedCode &r) { return r.count < 2; });
    return distinct;
}

// The grid row at which the parameter table of a form begins.
int table_begin_row(const QString &form);

} // namespace tabrix::check_25_31
