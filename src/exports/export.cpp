/*
 * Turns form workbooks into export workbooks: the packet fields and page ranges of form 31, and
 * the pages of the commands in forms 27.1 to 27.4 side by side. Each export checks the form
 * number, walks the form sheets while collecting records in maps that keep the order of first
 * appearance, builds a table, and then names, writes and announces the target file. A refused
 * workbook or an empty mandatory header cell leaves a line in the sink and gives no data, while
 * content that cannot be exported throws Failure. Fields without a value are carried and written
 * as the text NULL.
 */
#include "export.h"
#include "header_cells.h"
#include "line_text.h"

#include "errors.h"
#include "form_sheets.h"
#include "format.h"
#include "insertion_ordered_map.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace tabrix {

namespace {

// Serves both as the mark for a field not yet filled and as the text written to the file, so
// allNull and the test for repeated values depend on it.
const QString kNull = QStringLiteral("NULL");
const QString kSpacer = QStringLiteral("\n");
const QString kNameLabel = QStringLiteral("参数名称");
const QString kValueLabel = QStringLiteral("值");
// Separates the sheet's own page from the total in a page cell, as in "第3页，共10页".
const QChar kFullWidthComma(0xFF0C);

// Header cells (grid row, column).
constexpr int kDeviceRow = sheet_header::kDeviceName.row, kDeviceCol = sheet_header::kDeviceName.column;
constexpr int kPageRow = sheet_header::kPage.row, kPageCol = sheet_header::kPage.column;
constexpr int kDeviceCodeRow = sheet_header::kDeviceCode.row, kDeviceCodeCol = sheet_header::kDeviceCode.column;
constexpr int kCcsdsRow = form31::kCcsdsName.row, kCcsdsCol = form31::kCcsdsName.column;
constexpr int kPayloadRow = form31::kSegment.row, kPayloadCol = form31::kSegment.column;
constexpr int kPacketCodeRow = form31::kPacketCode.row, kPacketCodeCol = form31::kPacketCode.column;
constexpr int kInjectionRow = form27::kInjectionCode.row, kInjectionCol = form27::kInjectionCode.column;
constexpr int kDomainRow = form27::kIdentityDomain.row, kDomainCol = form27::kIdentityDomain.column;
constexpr int kLengthRow = form27::kCommandDataLength.row, kLengthCol = form27::kCommandDataLength.column;
constexpr int kDataTypeRow = form27::kDataType.row, kDataTypeCol = form27::kDataType.column;
constexpr int kSubsystemRow = form27::kSubsystem.row, kSubsystemCol = form27::kSubsystem.column;
constexpr int kForm31TableRow = form31::kTableBeginRow;
constexpr int kForm27TableRow = form27::kTableBeginRow;

// Entries in the order of their first appearance; a key set again keeps its
// place. Keys are lists of texts, so names holding "&" cannot run together.
template <typename V>
using OrderedMap = InsertionOrderedMap<QStringList, V>;

// Removes spaces and carriage returns anywhere in the text, not just at its ends, so that "包 A"
// and "包A" become the same key. Line feeds stay.
QString cleaned(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    return text;
}

QString formShown(const std::optional<QString> &form)
{
    // A workbook without a form number appears as "None" in the refusal line.
    return form.value_or(QStringLiteral("None"));
}

// A form-31 workbook, or nothing after the refusal line.
std::shared_ptr<const Workbook> readForm31(ReportSink &sink, const QString &path, const ExportEnvironment &env)
{
    if (!acceptXlsPath(sink, path, RefusalLook::Red, Place{}))
        return nullptr;
    std::shared_ptr<const Workbook> wb = env.workbookAt(path);
    const std::optional<QString> form = wb->formNumber();
    // An empty optional is unequal to any text, so a workbook without a form number is refused
    // here too.
    if (form != QStringLiteral("31")) {
        sink.plainLine(line_text(u"<font color=red>请确认是否是31单，这里检查到是%1单</font>").arg(formShown(form)));
        return nullptr;
    }
    return wb;
}

// The rows of a sheet's parameter table by name: an empty 参数名称 takes the
// name above it, then spaces and carriage returns leave every name.
struct NamedRows {
    Table table;
    // names[i] belongs to record i of `table`; joinedValues reads both by the same index.
    QStringList names;
};

NamedRows namedRows(const SheetGrid &grid, int beginRow)
{
    NamedRows out{extractTable(grid, beginRow), {}};
    // Both columns are required before any row is read, so a table without them is reported by its
    // missing label and not by some row.
    for (const QString &label : {kNameLabel, kValueLabel}) {
        if (!out.table.hasLabel(label))
            throw Failure(line_text(u"导出中止：工作表'%1'的表格中没有找到列'%2'").arg(grid.name(), label));
    }
    QString above;
    for (int i = 0; i < out.table.recordCount(); ++i) {
        const Record rec = out.table.record(i);
        const CellValue &v = rec.value(kNameLabel);
        // An empty name continues the one above: rows named A, empty, B count as A, A, B. The
        // first row has nothing to continue, so an empty name there stops the export.
        if (v.type == CellType::Empty) {
            if (i == 0)
                throw Failure(line_text(u"导出中止：工作表'%1'第%2行的%3为空，上面没有可沿用的%3")
                                  .arg(grid.name())
                                  .arg(rec.row().row)
                                  .arg(kNameLabel));
        } else if (v.type != CellType::Text) {
            throw Failure(line_text(u"导出中止：工作表'%1'第%2行的%3'%4'不是文字")
                              .arg(grid.name())
                              .arg(rec.row().row)
                              .arg(kNameLabel, rec.text(kNameLabel)));
        } else {
            above = v.text;
        }
        out.names << cleaned(above);
    }
    return out;
}

// The 值 text of a row that feeds a field; only texts can be joined.
QString feedingValue(const SheetGrid &grid, const Record &rec, const QString &name)
{
    // Runs only for rows whose name matched, so an empty or numeric value elsewhere in the table
    // does not stop the export.
    const CellValue &v = rec.value(kValueLabel);
    if (v.type != CellType::Text)
        throw Failure(line_text(u"导出中止：工作表'%1'第%2行%3为'%4'的值%5")
                          .arg(grid.name())
                          .arg(rec.row().row)
                          .arg(kNameLabel, name,
                               v.type == CellType::Empty ? QStringLiteral("为空")
                                                         : line_text(u"'%1'不是文字").arg(rec.text(kValueLabel))));
    return v.text;
}

// The values of the rows whose names match `accepts`, joined with ";".
// Returns also the grid row of the first such row.
template <typename Accepts>
std::optional<std::pair<QString, int>> joinedValues(const SheetGrid &grid, const NamedRows &rows,
                                                    const std::vector<Accepts> &passes)
{
    QStringList values;
    int firstRow = -1;
    // Values come pass by pass and, within a pass, in row order. With passes for A and then B, the
    // rows B=1, A=2, B=3 give "2;1;3", and the row reported is that of A, the first match and not
    // the topmost one.
    for (const Accepts &accepts : passes) {
        for (int i = 0; i < rows.table.recordCount(); ++i) {
            if (!accepts(rows.names[i]))
                continue;
            const Record rec = rows.table.record(i);
            values << feedingValue(grid, rec, rows.names[i]);
            if (firstRow < 0)
                firstRow = rec.gridRow();
        }
    }
    // No matching row gives nothing, which callers treat as a field the sheet does not carry.
    if (values.isEmpty())
        return std::nullopt;
    return std::make_pair(values.join(QLatin1Char(';')), firstRow);
}

// ---------------------------------------------------------------------------
// CCSDS and payload source packets.

enum class PacketTable { Ccsds, Payload };
enum class NameMatch { Exactly, Containing };

struct FieldRule {
    QString label;
    PacketTable table;
    // Indexes Fields, so it runs from 0 to 3, and no two rules of one table may share a slot.
    int slot; // position among the four fields of its table
    NameMatch match;
    QStringList texts; // for Exactly: each text a pass of its own, in order
};

const std::vector<FieldRule> &fieldRules()
{
    // The slots also fix the columns of the export: the tables are filled by position from the
    // fields 0 to 3, so a changed slot needs the column labels changed with it. The order of the
    // rules is the order in which a sheet's repeated values are reported.
    static const std::vector<FieldRule> rules = {
        {QStringLiteral("数据类型标识"), PacketTable::Ccsds, 0, NameMatch::Exactly,
         {QStringLiteral("数据类型标识"), QStringLiteral("副导头：数据类型标识")}},
        {QStringLiteral("应用进程ID"), PacketTable::Ccsds, 1, NameMatch::Containing, {QStringLiteral("应用进程ID")}},
        {QStringLiteral("子系统标识"), PacketTable::Ccsds, 2, NameMatch::Exactly,
         {QStringLiteral("子系统标识"), QStringLiteral("副导头：子系统标识")}},
        {QStringLiteral("包数据长度"), PacketTable::Ccsds, 3, NameMatch::Containing, {QStringLiteral("包数据长度")}},
        {QStringLiteral("标识域"), PacketTable::Payload, 0, NameMatch::Containing, {QStringLiteral("标识域")}},
        {QStringLiteral("源地址"), PacketTable::Payload, 1, NameMatch::Containing, {QStringLiteral("源地址")}},
        {QStringLiteral("目的地址"), PacketTable::Payload, 2, NameMatch::Containing, {QStringLiteral("目的地址")}},
        {QStringLiteral("长度域"), PacketTable::Payload, 3, NameMatch::Containing, {QStringLiteral("长度域")}},
    };
    return rules;
}

using Fields = std::array<QString, 4>;
// Copies kNull while the globals are initialised, so it must stay below kNull in this file.
const Fields kNullFields = {kNull, kNull, kNull, kNull};

bool allNull(const Fields &f)
{
    return std::all_of(f.begin(), f.end(), [](const QString &v) { return v == kNull; });
}

std::optional<std::pair<QString, int>> fieldValue(const SheetGrid &grid, const NamedRows &rows, const FieldRule &rule)
{
    // std::function gives the two kinds of test one element type. Each test holds its own copy of
    // the text and does not depend on the loop.
    std::vector<std::function<bool(const QString &)>> passes;
    for (const QString &text : rule.texts) {
        if (rule.match == NameMatch::Exactly)
            passes.push_back([text](const QString &name) { return name == text; });
        else
            passes.push_back([text](const QString &name) { return name.contains(text); });
    }
    // For an Exactly rule, the values under its first spelling come before those under the second,
    // wherever their rows stand.
    return joinedValues(grid, rows, passes);
}

QString sheetLine(const char16_t *format, const QString &sheet, const QString &value)
{
    return line_text(format).arg(sheet, value);
}

} // namespace

// Drops one digit at most: "包1" becomes "包" and "包12" becomes "包1". Only the digits 0 to 9 count,
// and a name without one at its end comes back unchanged.
QString remove_tail_num(const QString &name)
{
    if (!name.isEmpty() && name.back() >= QLatin1Char('0') && name.back() <= QLatin1Char('9'))
        return name.left(name.size() - 1);
    return name;
}

int export_ccsds_payload_info(ReportSink &sink, const QString &path, const ExportEnvironment &env)
{
    // Taken once, so that both files of this export carry the same time.
    const LocalStamp stamp = env.now();
    const std::shared_ptr<const Workbook> wb = readForm31(sink, path, env);
    if (!wb)
        return 0;
    const PlaceScope atWorkbook(sink, path);

    OrderedMap<Fields> ccsds;   // {CCSDS packet name}
    OrderedMap<Fields> payload; // {CCSDS packet name, payload source packet name}
    QString device;
    const bool walked = forEachFormSheet(sink, *wb, [&](int, const SheetGrid &grid, const Place &) {
        // Each sheet overwrites the name; the last one walked goes into both file names and the
        // 设备名称 column.
        device = grid.metadata(kDeviceRow, kDeviceCol);
        // The text "nan" stands for an empty cell in these checks.
        if (device == QLatin1String("nan")) {
            sink.line(sheetLine(u"sheet: '%1'的设备名称'%2'为空", grid.name(), device),
                      CellRef::gridCell(kDeviceRow, kDeviceCol));
            return false;
        }
        const QString ccsdsCell = grid.metadata(kCcsdsRow, kCcsdsCol);
        if (ccsdsCell == QLatin1String("nan")) {
            sink.line(sheetLine(u"sheet: '%1'所属包名称'%2'为空", grid.name(), ccsdsCell),
                      CellRef::gridCell(kCcsdsRow, kCcsdsCol));
            return false;
        }
        const QString ccsdsName = cleaned(ccsdsCell);
        // Enters the packet with all its fields unset. The find calls further down are
        // dereferenced without a test, so this entry and the payload one must exist before the
        // rules are applied.
        ccsds.slot({ccsdsName}, kNullFields);
        const QString payloadCell = grid.metadata(kPayloadRow, kPayloadCol);
        if (payloadCell == QLatin1String("nan")) {
            sink.line(sheetLine(u"sheet: '%1'所属数据段名'%2'为空", grid.name(), payloadCell),
                      CellRef::gridCell(kPayloadRow, kPayloadCol));
            return false;
        }
        // The packet name is part of the key, so equal segment names under two CCSDS packets stay
        // two entries.
        const QStringList payloadId = {ccsdsName, cleaned(payloadCell)};
        payload.slot(payloadId, kNullFields);

        const NamedRows rows = namedRows(grid, kForm31TableRow);
        for (const FieldRule &rule : fieldRules()) {
            // A sheet that lacks a field is no error: the field stays NULL until another sheet of
            // the same packet supplies it.
            const auto found = fieldValue(grid, rows, rule);
            if (!found)
                continue;
            const auto &[joined, gridRow] = *found;
            const bool isCcsds = rule.table == PacketTable::Ccsds;
            QString &kept = (isCcsds ? *ccsds.find({ccsdsName}) : *payload.find(payloadId))[size_t(rule.slot)];
            // The first value wins and later ones are only reported: if one sheet gives "10" and a
            // later one "12", "10" stays and the line shows both. A repeat of the same value is
            // reported as well.
            if (kept == kNull) {
                kept = joined;
                continue;
            }
            const QString line =
                isCcsds ? line_text(u"CCSDS的'%1'的%2已经有值:'%3'，检查到重复出现值:'%4'")
                              .arg(ccsdsName, rule.label, kept, joined)
                        : line_text(u"载荷源包(所属数据段名)'%1'的%2已经有值:'%3'，检查到重复出现值:'%4'")
                              .arg(payloadId.join(QLatin1Char('&')), rule.label, kept,
                                   joined);
            sink.line(line, CellRef::gridRowOnly(gridRow));
        }
        return true;
    }, RefusalLook::Red);
    // Leaves before any file is named or written, dropping what the walk had collected.
    if (!walked)
        return 0;

    // Only payload packets are dropped when all their fields are unset. CCSDS packets stay, get a
    // row of NULL fields and are reported after the file is written.
    payload.removeIf(allNull);

    // Both files are named before either is written, so that a name that
    // cannot be a file name stops the export before anything is written.
    require_file_name_part(device);
    const ExportTarget ccsdsTarget = export_target(path, device, kCcsdsLabel, stamp);
    const ExportTarget payloadTarget = export_target(path, device, kPayloadLabel, stamp);
    require_file_name_fits(ccsdsTarget.fullPath);
    require_file_name_fits(payloadTarget.fullPath);

    ExportTable ccsdsTable;
    ccsdsTable.columns = QStringList{QStringLiteral("设备名称"), QStringLiteral("所属包名称"), QStringLiteral("数据类型标识"),
                          QStringLiteral("应用进程ID"), QStringLiteral("子系统标识"), QStringLiteral("包数据长度")};
    for (const auto &[key, f] : ccsds.entries())
        ccsdsTable.rows.push_back(QStringList{device, key[0], f[0], f[1], f[2], f[3]});
    // The announcement uses the target made from what the write returned, not the one planned
    // above.
    const ExportTarget ccsdsWritten = ccsdsTarget.writtenAs(write_export_workbook(ccsdsTarget.fullPath, ccsdsTable));
    for (const auto &[key, f] : ccsds.entries()) {
        // The packet's row is already in the file with NULL in its four fields; the line only
        // points it out.
        if (allNull(f))
            sink.line(line_text(u"发现所属包名称为'%1'的CCSDS里面的数据类型标识, 应用进程ID, 子系统标识, "
                                u"包数据长度都为空，请检查IDS")
                          .arg(key[0]));
    }
    sink.plainLine(kSpacer);
    announce_export(sink, QStringLiteral("<font color=orange size=5>导出CCSDS包信息成功，请在下面文件或文件夹中查看：</font>"),
                    ccsdsWritten);

    // A workbook whose payload source packets all lack their fields still
    // gets its payload file: the labels without rows.
    ExportTable payloadTable;
    payloadTable.columns = QStringList{QStringLiteral("设备名称"), QStringLiteral("CCSDS包名称"), QStringLiteral("载荷源包名称"),
                            QStringLiteral("数据类型标识"), QStringLiteral("应用进程ID"), QStringLiteral("子系统标识"),
                            QStringLiteral("标识域"), QStringLiteral("源地址"), QStringLiteral("目的地址"),
                            QStringLiteral("长度域")};
    for (const auto &[key, f] : payload.entries()) {
        // The three identifiers come from the CCSDS packet that owns the payload packet. Its
        // fourth field, the packet data length, is left out; the 长度域 column takes f[3] of the
        // payload packet.
        const Fields *owner = ccsds.find({key[0]});
        const Fields &c = owner ? *owner : kNullFields;
        // The digit is removed only in the written name, not in the key: segments "A1" and "A2" of
        // one packet stay two rows, both showing "A".
        payloadTable.rows.push_back(QStringList{device, key[0], remove_tail_num(key[1]), c[0], c[1], c[2], f[0], f[1], f[2], f[3]});
    }
    const ExportTarget payloadWritten =
        payloadTarget.writtenAs(write_export_workbook(payloadTarget.fullPath, payloadTable));
    announce_export(sink, QStringLiteral("<font color=orange size=5>导出载荷源包信息成功，请在下面文件或文件夹中查看：</font>"),
                    payloadWritten);
    return 1;
}

// ---------------------------------------------------------------------------
// Page numbers.

namespace {

// "第3页" -> 3: the text without its first and last character, as a whole
// number in decimal.
QString pageMiddle(const QString &pageText)
{
    // Works on totals as well: "共10页" gives "10". A text of fewer than two characters gives an
    // empty one, as there is nothing between its ends.
    return pageText.size() < 2 ? QString() : pageText.mid(1, pageText.size() - 2);
}

long long pageNumber(const QString &pageText, const QString &sheet)
{
    const QString middle = pageMiddle(pageText);
    if (const std::optional<Number> n = try_parse_number(middle, NumberMode::Integer)) {
        // The limit of 2^62 leaves room for the + 1 and - 1 applied to page numbers later, which
        // therefore cannot overflow.
        if (const std::optional<long long> v = n->toInt64(); v && *v > -(1LL << 62) && *v < (1LL << 62))
            return *v;
    }
    throw Failure(line_text(u"导出中止：工作表'%1'的页码'%2'中的'%3'不是整数")
                      .arg(sheet, pageText, middle));
}

// The page cell's text before its first full-width comma (all of it when
// there is none).
QString pageTextOf(const QString &pageCell)
{
    const int comma = pageCell.indexOf(kFullWidthComma);
    return comma < 0 ? pageCell : pageCell.left(comma);
}

// A packet's pages: from `from` to its own page, written as its page cell
// writes it. A packet that shares its page with the one before it (or sits
// before page 1) would start past its end; it gets its own page alone.
QString packetPageRange(long long from, long long own, const QString &ownText)
{
    // The placeholder stands twice, and one arg call fills both with the same text.
    if (from > own)
        return QStringLiteral("第%1-%1页").arg(ownText);
    return QStringLiteral("第%1-%2页").arg(from).arg(ownText);
}

struct PacketPage {
    QString pageText;
    QString sheet; // the sheet that gave it, for failure descriptions
};

} // namespace

int export_31_page_num(ReportSink &sink, const QString &path, const ExportEnvironment &env)
{
    const std::shared_ptr<const Workbook> wb = readForm31(sink, path, env);
    if (!wb)
        return 0;
    const PlaceScope atWorkbook(sink, path);

    OrderedMap<PacketPage> pages; // {CCSDS packet name, packet code, device code}
    QString device;
    const bool walked = forEachFormSheet(sink, *wb, [&](int, const SheetGrid &grid, const Place &) {
        grid.metadata(kDeviceCodeRow, kDeviceCodeCol); // fails when the sheet is too short
        // Keeps the cell's type, which the text check further down needs and the plain metadata
        // text would not show.
        const CellValue deviceCode = grid.valueAsRead(kDeviceCodeRow, kDeviceCodeCol);
        const QString ccsdsName = cleaned(grid.metadata(kCcsdsRow, kCcsdsCol));
        if (ccsdsName == QLatin1String("nan")) {
            sink.line(sheetLine(u"sheet: '%1'的所属包名称'%2'为空", grid.name(), ccsdsName),
                      CellRef::gridCell(kCcsdsRow, kCcsdsCol));
            return false;
        }
        QString packetCode = cleaned(grid.metadata(kPacketCodeRow, kPacketCodeCol));
        if (packetCode == QLatin1String("nan")) {
            sink.line(sheetLine(u"sheet: '%1'的包代号'%2'为空", grid.name(), packetCode),
                      CellRef::gridCell(kPacketCodeRow, kPacketCodeCol));
            // Unlike an empty packet name, an empty packet code does not stop the walk. After the
            // line it goes on as NULL, in the key as well as in the 命名 column.
            packetCode = kNull;
        }
        device = grid.metadata(kDeviceRow, kDeviceCol);
        const QString pageText = pageTextOf(grid.metadata(kPageRow, kPageCol));
        // The device code becomes part of the key and of the 命名 text, so a number or an empty cell
        // is refused rather than converted.
        if (deviceCode.type != CellType::Text)
            throw Failure(line_text(u"导出中止：工作表'%1'的设备代号'%2'%3")
                              .arg(grid.name(), grid.text(kDeviceCodeRow, kDeviceCodeCol),
                                   deviceCode.type == CellType::Empty ? QStringLiteral("为空")
                                                                      : QStringLiteral("不是文字")));
        // A packet spread over several sheets ends up with the page of the last one. This is why
        // packetPageRange takes a packet's own page as the end of its range.
        pages.assign({ccsdsName, packetCode, deviceCode.text}, {pageText, grid.name()});
        return true;
    }, RefusalLook::Red);
    if (!walked)
        return 0;

    // Holds pointers to the map's entries, so `pages` must not be changed from here on.
    std::vector<std::pair<long long, const std::pair<QStringList, PacketPage> *>> ordered;
    for (const auto &entry : pages.entries())
        ordered.emplace_back(pageNumber(entry.second.pageText, entry.second.sheet), &entry);
    // Stable, so packets with the same page keep the order in which the sheets first named them.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    const QString form = QStringLiteral("31");
    ExportTable table;
    table.columns = QStringList{QStringLiteral("所属包名称"), QStringLiteral("页码"), QStringLiteral("设备代号"),
                     QStringLiteral("单号"), QStringLiteral("所属包代号"), QStringLiteral("命名")};
    for (size_t i = 0; i < ordered.size(); ++i) {
        const QStringList &key = ordered[i].second->first;
        // Each range starts right after the previous packet's page. Pages 2, 5 and 5 give "第1-2页",
        // "第3-5页" and, as 6 lies past 5, "第5-5页".
        const long long from = i == 0 ? 1 : ordered[i - 1].first + 1;
        const QString range = packetPageRange(from, ordered[i].first, pageMiddle(ordered[i].second->second.pageText));
        // Device code D1 and packet code P1 give the name "D1_31_P1" in the last column.
        table.rows.push_back(QStringList{key[0], range, key[2], form, key[1], key[2] + QLatin1Char('_') + form + QLatin1Char('_') + key[1]});
    }

    // Device codes and page numbers have been checked by now, so a Failure from them leaves no
    // file behind.
    require_file_name_part(device);
    const ExportTarget named = export_target(path, device, kPage31Label, env.now());
    const ExportTarget target = named.writtenAs(write_export_workbook(named.fullPath, table));
    announce_export(sink, QStringLiteral("<font color=orange size=5>导出31单所属包对应页码完成，请在下面文件或文件夹中查看：</font>"),
                    target);
    return 1;
}

// ---------------------------------------------------------------------------
// Commands of forms 27.1 to 27.4.

namespace {

// The order matters: export_27_page_num uses the position in this list to name the form it read
// from the path at the same position.
const QStringList kCommandForms = {QStringLiteral("27.1"), QStringLiteral("27.2"), QStringLiteral("27.3"),
                                   QStringLiteral("27.4")};

struct CommandEntry {
    QString pageText; // a single page, then the page range
    QString length;
    QString domain;
    QString dataType;
    QString subsystem;
    std::optional<QString> timeId; // form 27.1 only
    QString sheet;
};

// What one workbook gives: its commands, with the total and the device name of the last sheet
// walked.
struct FormCommands {
    OrderedMap<CommandEntry> commands; // {injection code, domain, data type, subsystem}
    QString totalText = QStringLiteral("共0页");
    QString device;
};

// The time identifier of a form-27.1 sheet: the values of the rows named
// "事件标识:时间标识", then of those named "事件标识：时间标识".
std::optional<QString> timeIdentifier(const SheetGrid &grid)
{
    const NamedRows rows = namedRows(grid, kForm27TableRow);
    // The two spellings differ only in the colon, half-width or full-width. namedRows has already
    // removed the spaces, so an exact comparison is enough.
    const QString ascii = QStringLiteral("事件标识:时间标识");
    const QString fullWidth = QStringLiteral("事件标识：时间标识");
    using Accepts = std::function<bool(const QString &)>;
    const std::vector<Accepts> passes = {[&](const QString &n) { return n == ascii; },
                                         [&](const QString &n) { return n == fullWidth; }};
    if (const auto found = joinedValues(grid, rows, passes))
        return found->first;
    return std::nullopt;
}

// One command workbook; a refusal gives an empty form after its line.
FormCommands get_27_info_single(ReportSink &sink, const QString &path, const ExportEnvironment &env)
{
    // Returned as it is after a refusal, and the export goes on: an empty 27.1, 27.2 or 27.3 shows
    // as NULL in its column, whereas an empty 27.4 makes export_27_page_num throw.
    FormCommands out;
    if (!acceptXlsPath(sink, path, RefusalLook::Red, Place{}))
        return out;
    // Owns the workbook that `wb` refers to, so it must stay in scope until the walk is over.
    const std::shared_ptr<const Workbook> read = env.workbookAt(path);
    const Workbook &wb = *read;
    const std::optional<QString> form = wb.formNumber();
    if (!form || !kCommandForms.contains(*form)) {
        sink.plainLine(line_text(u"<font color=red>请确认是否是'27.1', '27.2', '27.3', '27.4'单，这里检查到是%1单</font>")
                           .arg(formShown(form)));
        return out;
    }
    const PlaceScope atWorkbook(sink, path);
    const bool walked = forEachFormSheet(sink, wb, [&](int, const SheetGrid &grid, const Place &) {
        const QString code = grid.metadata(kInjectionRow, kInjectionCol);
        if (code == QLatin1String("nan")) {
            sink.line(sheetLine(u"sheet: '%1'的注入代号'%2'为空", grid.name(), code),
                      CellRef::gridCell(kInjectionRow, kInjectionCol));
            return false;
        }
        out.device = grid.metadata(kDeviceRow, kDeviceCol);
        const QString pageCell = grid.metadata(kPageRow, kPageCol);
        const QStringList pageParts = pageCell.split(kFullWidthComma);
        // The comma is required here, unlike in form 31, because the last command's range needs
        // the total that follows it.
        if (pageParts.size() < 2)
            throw Failure(line_text(u"导出中止：工作表'%1'的页码'%2'中没有全角逗号'，'")
                              .arg(grid.name(), pageCell));
        out.totalText = pageParts[1];
        CommandEntry entry;
        entry.pageText = pageParts[0];
        entry.length = grid.metadata(kLengthRow, kLengthCol);
        entry.domain = grid.metadata(kDomainRow, kDomainCol);
        entry.dataType = grid.metadata(kDataTypeRow, kDataTypeCol);
        entry.subsystem = grid.metadata(kSubsystemRow, kSubsystemCol);
        entry.sheet = grid.name();
        // Only form 27.1 has its parameter table read. For the other forms namedRows is not
        // called, so a missing 参数名称 or 值 column does not stop them.
        if (*form == QLatin1String("27.1"))
            entry.timeId = timeIdentifier(grid);
        // These four texts identify a command across the forms. Its length and page are not part
        // of the key, so they may differ between forms without breaking the match.
        out.commands.assign({code, entry.domain, entry.dataType, entry.subsystem}, entry);
        return true;
    }, RefusalLook::Red);
    // Drops the commands of the sheets read before the stop, so a form counts either whole or not
    // at all.
    if (!walked)
        return {};
    return out;
}

// Whether a page total, as written, is a whole number below `page`: a range
// up to it would run backwards. A total that is no number is written as it
// stands, as before.
bool totalBefore(const QString &total, long long page)
{
    const std::optional<Number> n = try_parse_number(total, NumberMode::Integer);
    // A total of "8" with a last command on page 10 gives true, and the command keeps its single
    // page instead of a range from 10 to 8.
    return n && *n < Number(page);
}

// The commands in page order, each with the range of pages it occupies: up
// to the page before the next command, the last one up to the total.
std::vector<std::pair<QStringList, CommandEntry>> repair_page(const FormCommands &form)
{
    // Holds copies, because the page texts are rewritten below while the form stays as it was
    // read.
    std::vector<std::pair<long long, std::pair<QStringList, CommandEntry>>> ordered;
    for (const auto &entry : form.commands.entries())
        ordered.emplace_back(pageNumber(entry.second.pageText, entry.second.sheet), entry);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    std::vector<std::pair<QStringList, CommandEntry>> out;
    // Here a command's own page is the start of its range, not the end as in form 31. Pages 1, 4,
    // 4 and 6 with a total of 9 give "第1-3页", "第4页", "第4-5页" and "第6-9页".
    for (size_t i = 0; i < ordered.size(); ++i) {
        auto [key, entry] = ordered[i].second;
        const QString own = pageMiddle(entry.pageText);
        const long long ownPage = ordered[i].first;
        if (i + 1 < ordered.size()) {
            // A next command on the same page leaves this one its single page.
            const long long beforeNext = ordered[i + 1].first - 1;
            if (beforeNext > ownPage)
                entry.pageText = QStringLiteral("第%1-%2页").arg(own).arg(beforeNext);
        } else if (const QString total = pageMiddle(form.totalText); own != total && !totalBefore(total, ownPage)) {
            // Skipped when the total reads the same as the command's own page, so a command on the
            // final page keeps its single page.
            entry.pageText = QStringLiteral("第%1-%2页").arg(own, total);
        }
        out.emplace_back(key, entry);
    }
    return out;
}

// Searches from the front and returns a pointer into `ranges`, valid only while that vector is
// unchanged, or null when the form lacks the command.
const CommandEntry *findCommand(const std::vector<std::pair<QStringList, CommandEntry>> &ranges, const QStringList &key)
{
    for (const auto &[k, entry] : ranges)
        if (k == key)
            return &entry;
    return nullptr;
}

} // namespace

int export_27_page_num(ReportSink &sink, const QString &path27_1, const QString &path27_2, const QString &path27_3,
                       const QString &path27_4, const ExportEnvironment &env)
{
    // A braced list is evaluated from left to right, so the lines about the workbooks reach the
    // sink in the order 27.1 to 27.4.
    const FormCommands forms[4] = {get_27_info_single(sink, path27_1, env), get_27_info_single(sink, path27_2, env),
                                   get_27_info_single(sink, path27_3, env), get_27_info_single(sink, path27_4, env)};
    std::vector<std::pair<QStringList, CommandEntry>> ranges[4];
    // All four forms get their ranges before any line about missing commands is sent, so a bad
    // page number in one of them throws first.
    for (int f = 0; f < 4; ++f)
        ranges[f] = repair_page(forms[f]);

    // Compares in one direction only. A command that 27.4 lacks is listed here and gets no row,
    // since the rows come from 27.4; a command that only 27.4 has gets its row with NULL for the
    // other forms.
    for (int f = 0; f < 3; ++f) {
        QStringList missing;
        for (const auto &[key, entry] : ranges[f])
            if (!forms[3].commands.find(key))
                missing << key.join(QLatin1Char('&'));
        if (!missing.isEmpty())
            sink.plainLine(line_text(u"在'%1单'中出现，但在'27.4单'未出现(注入代号&标识域&数据类型标识符&载荷子系统标识符)：%2")
                               .arg(kCommandForms[f], brace_set(missing)));
    }

    // Stands after the comparison, so the lines naming the commands that 27.4 lacks have been sent
    // before the export stops.
    if (ranges[3].empty())
        throw Failure(QStringLiteral("导出中止：27.4单没有可导出的注入代号，没有写出文件"));

    ExportTable table;
    table.columns = QStringList{QStringLiteral("设备名称"), QStringLiteral("注入代号"), QStringLiteral("指令数据长度"),
                     QStringLiteral("标识域"), QStringLiteral("数据类型标识符"), QStringLiteral("载荷子系统标识符"),
                     QStringLiteral("时间标识"), QStringLiteral("27.1单"), QStringLiteral("27.2单"),
                     QStringLiteral("27.3单"), QStringLiteral("27.4单")};
    const QString device = forms[3].device;
    for (const auto &[key, entry] : ranges[3]) {
        // The other three forms add only their page ranges, and 27.1 the time identifier; length,
        // domain, data type and subsystem are those of 27.4.
        const CommandEntry *in[3] = {findCommand(ranges[0], key), findCommand(ranges[1], key), findCommand(ranges[2], key)};
        // NULL covers two cases: 27.1 lacks the command, or its sheet has no row with a time
        // identifier.
        const QString timeId = in[0] && in[0]->timeId ? *in[0]->timeId : kNull;
        table.rows.push_back(QStringList{device, key[0], entry.length, entry.domain, entry.dataType, entry.subsystem, timeId,
                              in[0] ? in[0]->pageText : kNull, in[1] ? in[1]->pageText : kNull,
                              in[2] ? in[2]->pageText : kNull, entry.pageText});
    }

    require_file_name_part(device);
    // The target is derived from the path of the 27.1 workbook, though the device name comes from
    // 27.4.
    const ExportTarget named = export_target(path27_1, device, kPage27Label, env.now());
    const ExportTarget target = named.writtenAs(write_export_workbook(named.fullPath, table));
    sink.plainLine(kSpacer);
    announce_export(sink, QStringLiteral("<font color=orange size=5>导出27单页码等信息完成，请在下面文件或文件夹中查看：</font>"),
                    target);
    return 1;
}

} // namespace tabrix
