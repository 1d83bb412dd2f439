#include "checks/commands/check_27_2_caption.h"
#include "line_text.h"

#include "checks/commands/ts_27.h"
#include "workbook.h"

#include <array>

namespace tabrix::check_27_2_caption {

namespace {

const QString kEventLabel = QStringLiteral("事件名称");
const QString kNameLabel = QStringLiteral("功能标识/参数名");
const QString kCaptionLabel = QStringLiteral("说明");

// Event name, parameter name and description of each record, every empty
// cell filled from the nearest non-empty one above it over the whole table
// (a description merged over several rows belongs to each of them).
std::vector<std::array<QString, 3>> filledRows(const Table &table)
{
    const std::array<const QString *, 3> labels{&kEventLabel, &kNameLabel, &kCaptionLabel};
    // Rows above the first filled cell of a column keep "nan", the text that stands for an empty
    // cell.
    std::array<QString, 3> carried{QStringLiteral("nan"), QStringLiteral("nan"), QStringLiteral("nan")};
    std::vector<std::array<QString, 3>> rows;
    rows.reserve(std::size_t(table.recordCount()));
    for (int i = 0; i < table.recordCount(); ++i) {
        const Record record = table.record(i);
        for (std::size_t c = 0; c < labels.size(); ++c) {
            if (!isEmptyValue(record.value(*labels[c])))
                carried[c] = record.text(*labels[c]);
        }
        rows.push_back(carried);
    }
    return rows;
}

void checkSheet(ReportSink &sink, const QString &code, const Table &table, int maxCaptionLength)
{
    const std::vector<std::array<QString, 3>> rows = filledRows(table);
    for (int i = 0; i < table.recordCount(); ++i) {
        const std::array<QString, 3> &row = rows[std::size_t(i)];
        const QString &caption = row[2];
        const CellRef at = table.record(i).cell(kCaptionLabel);
        // Made only for a line: most captions break no rule.
        const auto prefix = [&]() -> QString {
            return line_text(u"注入代号'%1'的事件'%2'的参数'%3'的说明").arg(code, row[0], row[1]);
        };
        if (isEmptyCellText(caption))
            sink.line(prefix() + QStringLiteral("为空但不是'/'"), at);
        if (ts_27::characterCount(caption) >= maxCaptionLength)
            sink.line(prefix() + line_text(u"字节数超过'%1'").arg(maxCaptionLength), at);
    }
}

} // namespace

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    const int maxCaptionLength = ctx.scope.max_cap_len;
    ts_27::forEachCommandSheet(sink, workbook, true, [&](int, const SheetGrid &grid, const QString &code) {
        const Table &table = grid.table(ts_27::kTableBeginRow);
        for (const QString &label : {kEventLabel, kNameLabel, kCaptionLabel})
            table.require(label);
        checkSheet(sink, code, table, maxCaptionLength);
    });
}

} // namespace tabrix::check_27_2_caption
