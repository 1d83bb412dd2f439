#include "diff/form_records.h"

#include "errors.h"
#include "header_cells.h"
#include "form_sheets.h"

#include <QHash>
#include <array>
#include <functional>
#include <span>

namespace tabrix::diff {

namespace {

// A header field of a form sheet and the name the differences give it.
struct HeaderField {
    HeaderCell cell;
    const char16_t *name;
};

const std::array<HeaderField, 4> kForm31Header{{
    {form31::kPacketCode, u"包代号"},
    {form31::kDataLength, u"数据长度"},
    {form31::kCcsdsName, u"CCSDS包名称"},
    {form31::kSegment, u"所属数据段"},
}};

const std::array<HeaderField, 3> kForm30Header{{
    {form30::kPacketCode, u"包代号"},
    {form30::kPacketId, u"包标识"},
    {form30::kPacketLength, u"包长度"},
}};

const std::array<HeaderField, 7> kForm27Header{{
    {form27::kInjectionCode, u"注入代号"},
    {form27::kIdentityDomain, u"标识域"},
    {form27::kSequenceCount, u"指令序列计数"},
    {form27::kCommandDataLength, u"指令数据长度"},
    {form27::kDataType, u"数据类型标识符"},
    {form27::kSubsystem, u"载荷子系统标识符"},
    {form27::kAuxiliaryCount, u"辅助序列计数"},
}};

// The device name and code stand above the tables of forms 31 and 27.x. The
// page cell is left out: it changes with every sheet put in before it.
const std::array<HeaderField, 2> kDeviceHeader{{
    {sheet_header::kDeviceName, u"设备名称"},
    {sheet_header::kDeviceCode, u"设备代号"},
}};

const QString kSeparator = QStringLiteral(" › ");

// A code as the checks compare it: without spaces and line breaks.
QString codeOf(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char(' '));
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

bool isBlankCode(const QString &code)
{
    return code.isEmpty() || isEmptyCellText(code);
}

// The key of a table record without a code: such records pair up in order.
const QString kNoCode = QStringLiteral("无代号");

QString orNoCode(const QString &code)
{
    return isBlankCode(code) ? kNoCode : code;
}

// Keys of the sheets of one workbook that identify themselves by a header
// code (a packet of forms 30 and 31, a command of forms 27.x). A packet or
// command that goes on over further sheets keeps its key on each; a sheet
// without a code is known by its position among such sheets.
class SheetKeys {
public:
    QString keyOf(const QString &code)
    {
        if (isBlankCode(code))
            return QStringLiteral("无代号的工作表（第%1个）").arg(++blankSheets_);
        return code;
    }
    // The key of the sheet's header record: the k-th sheet of one packet or
    // command says which it is.
    QString headerKey(const QString &sheetKey)
    {
        const int k = ++sheetsOf_[sheetKey];
        return k == 1 ? sheetKey : sheetKey + QStringLiteral("（第%1个工作表）").arg(k);
    }

private:
    int blankSheets_ = 0;
    QHash<QString, int> sheetsOf_;
};

template <std::size_t N>
void appendHeaderFields(const SheetGrid &grid, const std::array<HeaderField, N> &fields, FormRecord &record)
{
    for (const HeaderField &f : fields)
        record.fields.push_back({QString::fromUtf16(f.name), grid.text(f.cell.row, f.cell.column), f.cell.ref()});
}

// Column labels made unique: a label that repeats is named by its
// occurrence, "下限（第2列）", so that fields pair up by name.
QStringList fieldNames(const Table &table)
{
    QStringList names;
    QHash<QString, int> seen;
    for (const QString &label : table.labels()) {
        const int n = ++seen[label];
        names << (n == 1 ? label : label + QStringLiteral("（第%1列）").arg(n));
    }
    return names;
}

// Every column of one table record, as fields.
FormRecord tableRecord(int sheet, const Table &table, const QStringList &names, int index)
{
    const Record record = table.record(index);
    FormRecord out;
    out.sheet = sheet;
    out.at = record.row();
    out.fields.reserve(std::size_t(names.size()));
    for (int p = 0; p < names.size(); ++p)
        out.fields.push_back(
            {names[p], record.text(p), CellRef::gridCell(record.gridRow(), table.gridColumnAt(p))});
    return out;
}

// The text of a column, or nothing when the table lacks it.
QString columnText(const Table &table, const Record &record, const QString &label)
{
    return table.hasLabel(label) ? record.text(label) : QString();
}

// The table below a form sheet's header, or nothing when the sheet has no
// table there (a damaged or unfinished sheet still shows its header).
std::optional<Table> tableOf(const SheetGrid &grid, int beginRow)
{
    try {
        return extractTable(grid, beginRow);
    } catch (const Failure &) {
        return std::nullopt;
    }
}

// Appends the records of a table keyed by `keyOf(record)` within `prefix`.
void appendTableRecords(std::vector<FormRecord> &out, int sheet, const Table &table, const QString &prefix,
                        const std::function<QString(const Record &)> &keyOf)
{
    const QStringList names = fieldNames(table);
    for (int r = 0; r < table.recordCount(); ++r) {
        FormRecord record = tableRecord(sheet, table, names, r);
        record.key = prefix + keyOf(table.record(r));
        out.push_back(std::move(record));
    }
}

// ---------------------------------------------------------------- forms 25, 31

// The combined code of a parameter, "code/sub", as the parameter checks
// form it: sub code "/" is "1".
QString parameterKey(const Table &table, const Record &record)
{
    const QString code = codeOf(columnText(table, record, QStringLiteral("参数代号")));
    const QString sub = codeOf(columnText(table, record, QStringLiteral("子代号")));
    if (isBlankCode(code) && isBlankCode(sub))
        return kNoCode;
    return code + QLatin1Char('/') + (sub == QLatin1String("/") ? QStringLiteral("1") : sub);
}

std::vector<FormRecord> readParameters25(const Workbook &wb)
{
    std::vector<FormRecord> out;
    forEachFormSheetQuietly(wb, [&](int index, const SheetGrid &grid) {
        if (const auto table = tableOf(grid, form25::kTableBeginRow))
            appendTableRecords(out, index, *table, QString(),
                               [&](const Record &r) { return parameterKey(*table, r); });
    });
    return out;
}

// A sheet that identifies itself by a header code: its header record, then
// the records of its table keyed within it.
void readKeyedSheet(std::vector<FormRecord> &out, SheetKeys &keys, int index, const SheetGrid &grid,
                    HeaderCell codeCell, const std::function<void(FormRecord &)> &headerFields,
                    int tableRow, const std::function<QString(const Table &, const Record &)> &keyOf)
{
    const QString sheetKey = keys.keyOf(codeOf(grid.text(codeCell.row, codeCell.column)));
    FormRecord header;
    header.key = keys.headerKey(sheetKey);
    header.sheet = index;
    header.at = codeCell.ref();
    headerFields(header);
    out.push_back(std::move(header));
    if (const auto table = tableOf(grid, tableRow))
        appendTableRecords(out, index, *table, sheetKey + kSeparator,
                           [&](const Record &r) { return keyOf(*table, r); });
}

std::vector<FormRecord> readParameters31(const Workbook &wb)
{
    std::vector<FormRecord> out;
    SheetKeys keys;
    forEachFormSheetQuietly(wb, [&](int index, const SheetGrid &grid) {
        readKeyedSheet(
            out, keys, index, grid, form31::kPacketCode,
            [&](FormRecord &h) {
                appendHeaderFields(grid, kForm31Header, h);
                appendHeaderFields(grid, kDeviceHeader, h);
            },
            form31::kTableBeginRow, parameterKey);
    });
    return out;
}

// ---------------------------------------------------------------- forms 29, 30

std::vector<FormRecord> readPackets29(const Workbook &wb)
{
    std::vector<FormRecord> out;
    forEachFormSheetQuietly(wb, [&](int index, const SheetGrid &grid) {
        if (const auto table = tableOf(grid, form29::kPacketTableRow))
            appendTableRecords(out, index, *table, QString(), [&](const Record &r) {
                return orNoCode(codeOf(columnText(*table, r, QStringLiteral("包代号"))));
            });
    });
    return out;
}

std::vector<FormRecord> readPackets30(const Workbook &wb)
{
    std::vector<FormRecord> out;
    SheetKeys keys;
    forEachFormSheetQuietly(wb, [&](int index, const SheetGrid &grid) {
        readKeyedSheet(
            out, keys, index, grid, form30::kPacketCode,
            [&](FormRecord &h) { appendHeaderFields(grid, kForm30Header, h); }, form30::kSegmentTableRow,
            [](const Table &table, const Record &r) {
                return orNoCode(codeOf(columnText(table, r, QStringLiteral("数据段代号"))));
            });
    });
    return out;
}

// ---------------------------------------------------------------- forms 27.x

// Keys of a command table's records: an event by its serial number; the
// rows that go on with an event (no serial number of their own) by their
// place within it.
class EventKeys {
public:
    QString next(const Table &table, const Record &record)
    {
        const QString serial = codeOf(columnText(table, record, QStringLiteral("序号")));
        if (!isBlankCode(serial)) {
            event_ = QStringLiteral("序号") + serial;
            rowInEvent_ = 1;
            return event_;
        }
        return event_ + QStringLiteral("（第%1行）").arg(++rowInEvent_);
    }

private:
    QString event_ = QStringLiteral("无序号");
    int rowInEvent_ = 0;
};

std::vector<FormRecord> readCommands27(const Workbook &wb)
{
    std::vector<FormRecord> out;
    SheetKeys keys;
    forEachFormSheetQuietly(wb, [&](int index, const SheetGrid &grid) {
        EventKeys events;
        readKeyedSheet(
            out, keys, index, grid, form27::kInjectionCode,
            [&](FormRecord &h) {
                appendHeaderFields(grid, kForm27Header, h);
                appendHeaderFields(grid, kDeviceHeader, h);
            },
            form27::kTableBeginRow, [&](const Table &table, const Record &r) { return events.next(table, r); });
    });
    return out;
}

using Reader = std::vector<FormRecord> (*)(const Workbook &);

Reader readerOf(const QString &form)
{
    static const std::array<std::pair<const char *, Reader>, 8> kReaders{{
        {"25", readParameters25},
        {"27.1", readCommands27},
        {"27.2", readCommands27},
        {"27.3", readCommands27},
        {"27.4", readCommands27},
        {"29", readPackets29},
        {"30", readPackets30},
        {"31", readParameters31},
    }};
    for (const auto &[name, reader] : kReaders)
        if (form == QLatin1String(name))
            return reader;
    return nullptr;
}

} // namespace

bool comparableForm(const QString &form)
{
    return readerOf(form) != nullptr;
}

std::vector<FormRecord> readFormRecords(const QString &form, const Workbook &wb)
{
    const Reader reader = readerOf(form);
    return reader ? reader(wb) : std::vector<FormRecord>{};
}

} // namespace tabrix::diff
