#include "checks/joint/sim_check_30_31.h"
#include "header_cells.h"
#include "line_text.h"
#include "form_sheets.h"
#include "insertion_ordered_map.h"

#include "format.h"
#include "workbook.h"

#include <QHash>
#include <vector>

namespace tabrix::sim_check_30_31 {

namespace {

const QString kSegmentLengthLabel = QStringLiteral("数据段长度(B)");

constexpr int kSegmentTableRow = form30::kSegmentTableRow;
// Header cells (grid row, column).
constexpr int kCodeRow30 = form30::kPacketCode.row, kCodeColumn30 = form30::kPacketCode.column;
constexpr int kCodeRow31 = form31::kPacketCode.row, kCodeColumn31 = form31::kPacketCode.column;
constexpr int kLengthRow31 = form31::kDataLength.row, kLengthColumn31 = form31::kDataLength.column;

// Smallest sheets that hold the header cells read here. The form width is
// not required.
constexpr int kMinRows30 = 8, kMinColumns30 = 16;
constexpr int kMinRows31 = 7, kMinColumns31 = 32;

// One length and the cell it was read from.
struct Length {
    QString text;
    Place place;
};

// Packet code -> its lengths, codes in the order of their first appearance.
using LengthMap = InsertionOrderedMap<QString, std::vector<Length>>;

Place workbookPlace(const QString &path)
{
    return Place{path, {}, -1, 0, -1};
}

bool tooSmall(const SheetGrid &grid, int minRows, int minColumns)
{
    return grid.height() < minRows || grid.width() < minColumns;
}

// Form 30: a sheet's code maps to its segment lengths; a later sheet with
// the same code replaces the list. False when a sheet stopped the check.
bool readForm30(ReportSink &sink, const Workbook &wb, LengthMap &lengths)
{
    const auto isFormSheet = [](const SheetGrid &grid) { return !tooSmall(grid, kMinRows30, kMinColumns30); };
    return forEachFormSheet(sink, wb, [&](int, const SheetGrid &grid, const Place &sheet) {
        const QString code = grid.metadata(kCodeRow30, kCodeColumn30);
        const Table &table = grid.table(kSegmentTableRow);
        table.require(kSegmentLengthLabel);
        std::vector<Length> list;
        list.reserve(std::size_t(table.recordCount()));
        for (int i = 0; i < table.recordCount(); ++i) {
            const Record record = table.record(i);
            list.push_back({record.text(kSegmentLengthLabel), sheet.at(record.cell(kSegmentLengthLabel))});
        }
        lengths.slot(code) = std::move(list);
        return true;
    }, RefusalLook::Finding, isFormSheet);
}

// Form 31: every sheet appends its data length to its packet's list.
bool readForm31(ReportSink &sink, const Workbook &wb, LengthMap &lengths)
{
    const auto isFormSheet = [](const SheetGrid &grid) { return !tooSmall(grid, kMinRows31, kMinColumns31); };
    return forEachFormSheet(sink, wb, [&](int, const SheetGrid &grid, const Place &sheet) {
        const QString code = grid.metadata(kCodeRow31, kCodeColumn31);
        const QString length = grid.metadata(kLengthRow31, kLengthColumn31);
        lengths.slot(code).push_back({length, sheet.at(CellRef::gridCell(kLengthRow31, kLengthColumn31))});
        return true;
    }, RefusalLook::Finding, isFormSheet);
}

QStringList texts(const std::vector<Length> &list)
{
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const Length &l : list)
        out << l.text;
    return out;
}

// Where two unequal lists part: the 1-based positions among the shorter
// length at which they differ, or, when one begins the other, the single
// text ">" and that length.
QString differingPositions(const QStringList &a, const QStringList &b)
{
    const int common = int(std::min(a.size(), b.size()));
    QList<ListItem> positions;
    for (int i = 0; i < common; ++i)
        if (a[i] != b[i])
            positions << ListItem::ofNumber(QString::number(i + 1));
    if (positions.isEmpty())
        positions << ListItem::ofText(QLatin1Char('>') + QString::number(common));
    return bracket_list(positions);
}

// The form-31 cell to show for a disagreement: the data length at the
// first position that differs, or the last one there is.
Place firstDifference(const std::vector<Length> &list31, const QStringList &a, const QStringList &b,
                      const QString &path31)
{
    if (list31.empty())
        return workbookPlace(path31);
    const std::size_t common = std::size_t(std::min(a.size(), b.size()));
    std::size_t at = 0;
    while (at < common && a[qsizetype(at)] == b[qsizetype(at)])
        ++at;
    return list31[std::min(at, list31.size() - 1)].place;
}

} // namespace

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &wb30 = ctx.workbookOf(QStringLiteral("30"));
    const QString &path30 = wb30.path;
    if (!acceptJointForm(sink, wb30, QStringLiteral("30"), wb30.formNumber()))
        return;
    LengthMap lengths30;
    if (!readForm30(sink, wb30, lengths30))
        return;

    const Workbook &wb31 = ctx.workbookOf(QStringLiteral("31"));
    const QString &path31 = wb31.path;
    if (!acceptJointForm(sink, wb31, QStringLiteral("31"), wb31.formNumber()))
        return;
    LengthMap lengths31;
    if (!readForm31(sink, wb31, lengths31))
        return;

    sink.plainLine(line_text(u"正在同时处理30单(共有%1个表单)和31单(共有%2个表单)")
                       .arg(wb30.sheets.size())
                       .arg(wb31.sheets.size()));
    if (lengths30.size() != lengths31.size()) {
        QStringList onlyOne;
        for (const QString &code : lengths30.keys())
            if (!lengths31.contains(code))
                onlyOne << code;
        for (const QString &code : lengths31.keys())
            if (!lengths30.contains(code))
                onlyOne << code;
        sink.line(line_text(u"31单有'%1'个包代号，而30单却有'%2'个，两单的包代号个数不吻合，差别是%3")
                      .arg(lengths31.size())
                      .arg(lengths30.size())
                      .arg(brace_set(onlyOne)),
                  workbookPlace(path31));
    }

    for (const QString &code : lengths30.keys()) {
        const QString &c = code;
        if (!lengths31.contains(code)) {
            sink.line(line_text(u"31单中没有包代号'%1'，但30单中有该包代号").arg(c), workbookPlace(path31));
            continue;
        }
        const QStringList list30 = texts(lengths30.at(code));
        const QStringList list31 = texts(lengths31.at(code));
        if (list30 == list31)
            continue;
        sink.line(line_text(u"31单包代号'%1'的包长度'%2'与30单包代号'%1'的包长度'%3'信息不吻合，差值是第%4的位置")
                      .arg(c, bracket_list(list31), bracket_list(list30),
                           // The program's own positions; a lone ">" opens no tag.
                           Markup{differingPositions(list31, list30)}),
                  firstDifference(lengths31.at(code), list31, list30, path31));
    }
    for (const QString &code : lengths31.keys())
        if (!lengths30.contains(code))
            sink.line(line_text(u"30单中没有包代号'%1'，但31单中有该包代号").arg(code),
                      workbookPlace(path30));

    sink.plainLine(QStringLiteral("同时检查30单和31单完成！"));
}

} // namespace tabrix::sim_check_30_31
