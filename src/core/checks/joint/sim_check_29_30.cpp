#include "checks/joint/sim_check_29_30.h"
#include "header_cells.h"
#include "line_text.h"
#include "form_identification.h"
#include "form_sheets.h"
#include "insertion_ordered_map.h"

#include "errors.h"
#include "format.h"
#include "workbook.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace tabrix::sim_check_29_30 {

namespace {

const QString kCodeLabel = QStringLiteral("包代号");
const QString kIdLabel = QStringLiteral("包标识");
const QString kLengthLabel = QStringLiteral("包长度(B)");

constexpr int kPacketTableRow = form29::kPacketTableRow;
// Form-30 header cells (grid row, column).
constexpr int kCodeRow30 = form30::kPacketCode.row, kCodeColumn30 = form30::kPacketCode.column;
constexpr int kIdRow30 = form30::kPacketId.row, kIdColumn30 = form30::kPacketId.column;
constexpr int kLengthRow30 = form30::kPacketLength.row, kLengthColumn30 = form30::kPacketLength.column;

// Where a packet's identifier and length stand in one form.
struct PacketEntry {
    QString id;
    QString length;
    Place idPlace;
    Place lengthPlace;
};

// Packet code -> entry, codes in the order of their first appearance; a
// later entry for a code replaces the earlier one in its place.
using PacketMap = InsertionOrderedMap<QString, PacketEntry>;

Place workbookPlace(const QString &path)
{
    return Place{path, {}, -1, 0, -1};
}


// The codes that stand in exactly one of the two maps.
QStringList codesInOnlyOne(const PacketMap &a, const PacketMap &b)
{
    QStringList out;
    for (const QString &code : a.keys())
        if (!b.contains(code))
            out << code;
    for (const QString &code : b.keys())
        if (!a.contains(code))
            out << code;
    return out;
}

// The codes of one form-29 sheet that repeat an earlier record's code, in
// record order (a code present three times is listed twice).
void reportRepeatedCodes(ReportSink &sink, const Table &table, const Place &sheet)
{
    QSet<QString> seen;
    QStringList repeated;
    int firstRepeatRow = 0;
    for (int i = 0; i < table.recordCount(); ++i) {
        const QString code = table.record(i).text(kCodeLabel);
        if (seen.contains(code)) {
            if (repeated.isEmpty())
                firstRepeatRow = table.record(i).gridRow();
            repeated << code;
        }
        seen.insert(code);
    }
    if (repeated.isEmpty())
        return;
    // One line in pieces: the label, a space and the list are separate writes.
    const PlaceScope at(sink, sheet.at(CellRef::gridCell(firstRepeatRow, table.gridColumnOf(kCodeLabel))));
    sink.piece(QStringLiteral("重复包代号："));
    sink.piece(QStringLiteral(" "));
    sink.piece(line_text(u"%1").arg(bracket_list(repeated)));
    sink.endPiecedLine();
}


// Steps over form 29; false when a sheet stopped the joint check.
bool readForm29(ReportSink &sink, const Workbook &wb, PacketMap &packets)
{
    return forEachFormSheet(sink, wb, [&](int, const SheetGrid &grid, const Place &sheet) {
        const Table &table = grid.table(kPacketTableRow);
        for (const QString &label : {kCodeLabel, kIdLabel, kLengthLabel})
            table.require(label);
        reportRepeatedCodes(sink, table, sheet);
        for (int i = 0; i < table.recordCount(); ++i) {
            const Record record = table.record(i);
            packets.assign(record.text(kCodeLabel), {record.text(kIdLabel), record.text(kLengthLabel),
                                                    sheet.at(record.cell(kIdLabel)),
                                                    sheet.at(record.cell(kLengthLabel))});
        }
        return true;
    });
}

// Steps over form 30; false when a sheet stopped the joint check.
bool readForm30(ReportSink &sink, const Workbook &wb, PacketMap &packets)
{
    return forEachFormSheet(sink, wb, [&](int, const SheetGrid &grid, const Place &sheet) {
        const QString code = grid.metadata(kCodeRow30, kCodeColumn30);
        const QString id = grid.metadata(kIdRow30, kIdColumn30);
        const QString length = grid.metadata(kLengthRow30, kLengthColumn30);
        if (packets.contains(code))
            sink.line(line_text(u"30单'%1'的包代号'%2'重复").arg(grid.name(), code),
                      sheet.at(CellRef::gridCell(kCodeRow30, kCodeColumn30)));
        packets.assign(code, {id, length, sheet.at(CellRef::gridCell(kIdRow30, kIdColumn30)),
                             sheet.at(CellRef::gridCell(kLengthRow30, kLengthColumn30))});
        return true;
    });
}

// Form 30 names its form in the text of its first sheet's first label cell.
std::optional<QString> form30Number(const Workbook &wb)
{
    if (wb.sheets.empty())
        throw Failure(line_text(u"'%1'中没有工作表，无法确认单号").arg(wb.path));
    const QString label = wb.sheets.front().labelRowFirstText();
    std::optional<QString> form = firstFormNumberMatch(label);
    if (!form)
        throw Failure(line_text(u"'%1'第一个工作表的首个标题'%2'中没有单号").arg(wb.path, label));
    return form;
}

// Every code of `own` against the other form. `ownForm` is the form whose
// view the lines take: they name it first and point at its cells.
void compareFromSide(ReportSink &sink, const QString &ownForm, const PacketMap &own, const QString &otherForm,
                     const PacketMap &other, const Place &otherWorkbook)
{
    for (const QString &code : own.keys()) {
        const QString &c = code;
        if (!other.contains(code)) {
            // Named first is the form that lacks the code.
            sink.line(line_text(u"%1单中没有包代号'%2'，但%3单中有该包代号").arg(otherForm, c, ownForm),
                      otherWorkbook);
            continue;
        }
        const PacketEntry &mine = own.at(code);
        const PacketEntry &theirs = other.at(code);
        if (mine.id != theirs.id)
            sink.line(line_text(u"%1单包代号'%2'的包标识'%3'与%4单包代号'%2'的包标识'%5'信息不吻合")
                          .arg(otherForm, c, theirs.id, ownForm, mine.id),
                      theirs.idPlace);
        if (mine.length != theirs.length)
            sink.line(line_text(u"%1单包代号'%2'的包长度'%3'与%4单包代号'%2'的包长度'%5'信息不吻合")
                          .arg(otherForm, c, theirs.length, ownForm, mine.length),
                      theirs.lengthPlace);
    }
}

} // namespace

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &wb29 = ctx.workbookOf(QStringLiteral("29"));
    const QString &path29 = wb29.path;
    if (!acceptJointForm(sink, wb29, QStringLiteral("29"), wb29.formNumber()))
        return;
    PacketMap packets29;
    if (!readForm29(sink, wb29, packets29))
        return;

    const Workbook &wb30 = ctx.workbookOf(QStringLiteral("30"));
    const QString &path30 = wb30.path;
    if (!acceptJointForm(sink, wb30, QStringLiteral("30"), form30Number(wb30)))
        return;
    PacketMap packets30;
    if (!readForm30(sink, wb30, packets30))
        return;

    sink.plainLine(line_text(u"正在同时处理29单(共有%1个表单)和30单(共有%2个表单)")
                       .arg(wb29.sheets.size())
                       .arg(wb30.sheets.size()));
    if (packets29.size() != packets30.size())
        sink.line(line_text(u"30单有'%1'个包代号，而29单却有'%2'个，两单的包代号个数不吻合，差别是%3")
                      .arg(packets30.size())
                      .arg(packets29.size())
                      .arg(brace_set(codesInOnlyOne(packets29, packets30))),
                  workbookPlace(path30));
    // Shared codes are compared from both sides, so each disagreement shows
    // twice: first worded from form 30, then from form 29.
    compareFromSide(sink, QStringLiteral("29"), packets29, QStringLiteral("30"), packets30, workbookPlace(path30));
    compareFromSide(sink, QStringLiteral("30"), packets30, QStringLiteral("29"), packets29, workbookPlace(path29));
    sink.plainLine(QStringLiteral("同时检查29单和30单完成！"));
}

} // namespace tabrix::sim_check_29_30
