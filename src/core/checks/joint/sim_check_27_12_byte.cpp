#include "checks/joint/sim_check_27_12_byte.h"
#include "line_text.h"
#include "form_sheets.h"

#include "checks/commands/hex_text.h"
#include "checks/commands/ts_27.h"
#include "workbook.h"

#include <QHash>
#include <functional>
#include <gmpxx.h>

namespace tabrix::sim_check_27_12_byte {

namespace {

const QString kValueLabel = QStringLiteral("值");
const QString kSerialLabel = QStringLiteral("序号");
const QString kBytesLabel = QStringLiteral("字节数");
const QString kNan = QStringLiteral("nan");

// What one form 27.1 sheet tells about its command.
struct Command {
    int sheetIndex;
    QString length;    // command data length, as read
    bool timeStamped;  // a 值 reads exactly "6H" or "CH"
};

// One event of a form 27.2 sheet: the records sharing a 序号.
struct Event {
    QString serial;
    Place place;                                  // its first record
    std::vector<std::pair<QString, Place>> bytes; // 字节数 texts in record order
};

struct EventSheet {
    int sheetIndex;
    QString code; // injection code, as read
    std::vector<Event> events;
};

// The raw injection code of a sheet of `form` ("27.1", "27.2"); nothing,
// after a line, when the code is empty.
std::optional<QString> sheetCode(ReportSink &sink, const SheetGrid &grid, const Place &sheetPlace,
                                 const QString &form)
{
    const QString code = ts_27::headerText(grid, ts_27::kInjectionCode);
    if (isEmptyCellText(code)) {
        sink.line(line_text(u"%1单sheet:'%2'的注入代号'%3'为空").arg(form, grid.name(), code),
                  sheetPlace.at(ts_27::kInjectionCode.ref()));
        return std::nullopt;
    }
    return code;
}

// Removes carriage returns, then spaces, from `text`; each kind found is
// reported as `prefix`, the text as it stands before its removal, and
// "'含有换行符" or "'含有空格符". The prefix is made only for a line,
// which most texts never need.
void cleanReported(ReportSink &sink, const std::function<QString()> &prefix, QString &text, const Place &at)
{
    if (text.contains(QLatin1Char('\r'))) {
        sink.line(prefix() + line_text(u"%1'含有换行符").arg(text), at);
        ts_27::removeCarriageReturns(text);
    }
    if (text.contains(QLatin1Char(' '))) {
        sink.line(prefix() + line_text(u"%1'含有空格符").arg(text), at);
        ts_27::removeSpaces(text);
    }
}

// Form 27.1 commands by their raw injection code, the first sheet winning;
// nothing when the check ends.
std::optional<QHash<QString, Command>> readCommands(ReportSink &sink, const Workbook &wb)
{
    QHash<QString, Command> commands;
    const bool walked = forEachFormSheet(sink, wb, [&](int n, const SheetGrid &grid, const Place &sheetPlace) {
        const std::optional<QString> code = sheetCode(sink, grid, sheetPlace, QStringLiteral("27.1"));
        if (!code)
            return false;
        const QString length = ts_27::headerText(grid, ts_27::kCommandDataLength);
        if (isEmptyCellText(length)) {
            sink.line(line_text(u"27.1单sheet:'%1'的指令数据长度'%2'为空").arg(grid.name(), length),
                      sheetPlace.at(ts_27::kCommandDataLength.ref()));
            return false;
        }
        const Table &table = grid.table(ts_27::kTableBeginRow);
        table.require(kValueLabel);
        bool timeStamped = false;
        for (int i = 0; i < table.recordCount(); ++i) {
            const Record record = table.record(i);
            const Place at = sheetPlace.at(record.cell(kValueLabel));
            QString value = record.text(kValueLabel);
            cleanReported(sink, [&]() -> QString { return line_text(u"27.1单注入代号'%1'的值'").arg(*code); }, value, at);
            timeStamped = timeStamped || value == QLatin1String("6H") || value == QLatin1String("CH");
        }
        if (!commands.contains(*code))
            commands.insert(*code, Command{n, length, timeStamped});
        return true;
    });
    if (!walked)
        return std::nullopt;
    return commands;
}

// The events of one sheet in order of their first record. Records above the
// first numbered one form the event "nan", whose byte counts are not taken.
std::vector<Event> readEvents(const Table &table, const Place &sheetPlace)
{
    std::vector<Event> events;
    QHash<QString, std::size_t> eventOf;
    QString serial = kNan;
    for (int i = 0; i < table.recordCount(); ++i) {
        const Record record = table.record(i);
        if (!isEmptyValue(record.value(kSerialLabel)))
            serial = record.text(kSerialLabel);
        auto known = eventOf.constFind(serial);
        if (known == eventOf.constEnd()) {
            known = eventOf.insert(serial, events.size());
            events.push_back({serial, sheetPlace.at(record.cell(kSerialLabel)), {}});
        }
        if (!isEmptyCellText(serial))
            events[*known].bytes.emplace_back(record.text(kBytesLabel), sheetPlace.at(record.cell(kBytesLabel)));
    }
    return events;
}

std::optional<std::vector<EventSheet>> readEventSheets(ReportSink &sink, const Workbook &wb)
{
    std::vector<EventSheet> sheets;
    const bool walked = forEachFormSheet(sink, wb, [&](int n, const SheetGrid &grid, const Place &sheetPlace) {
        const std::optional<QString> code = sheetCode(sink, grid, sheetPlace, QStringLiteral("27.2"));
        if (!code)
            return false;
        const Table &table = grid.table(ts_27::kTableBeginRow);
        table.require(kSerialLabel);
        table.require(kBytesLabel);
        sheets.push_back({n, *code, readEvents(table, sheetPlace)});
        return true;
    });
    if (!walked)
        return std::nullopt;
    return sheets;
}

// The command data length of `command`, cleaned and read; nothing (after a
// line) when it breaks a form rule.
std::optional<mpz_class> commandDataLength(ReportSink &sink, const QString &code, const Command &command,
                                           const Place &at)
{
    QString length = command.length;
    const auto prefix = [&]() -> QString { return line_text(u"27.1单中注入代号'%1'的指令数据长度'").arg(code); };
    cleanReported(sink, prefix, length, at);
    ts_27::requireNotEmptyAfterCleaning(length, [&] { return prefix().chopped(1); });
    if (!hex_text::endsWithH(length)) {
        sink.line(prefix() + line_text(u"%1'最后一个字符不是'H'").arg(length), at);
        return std::nullopt;
    }
    if (length != length.toUpper()) {
        sink.line(prefix() + line_text(u"%1'没有大写").arg(length), at);
        return std::nullopt;
    }
    // The bare "H" has no digits: it is no valid number either.
    const std::optional<mpz_class> value = hex_text::readHex(hex_text::withoutLastCharacter(length));
    if (!value) {
        sink.line(prefix() + line_text(u"%1'不是有效的十六进制数").arg(length), at);
        return std::nullopt;
    }
    return value;
}

// The sum of an event's byte counts that are written in digits only.
mpz_class eventByteSum(ReportSink &sink, const QString &code, const Event &event)
{
    mpz_class sum = 0;
    const auto prefix = [&]() -> QString { return line_text(u"注入代号'%1'的序号为'%2'事件的字节数'").arg(code, event.serial); };
    for (const auto &[text, at] : event.bytes) {
        QString bytes = text;
        cleanReported(sink, prefix, bytes, at);
        ts_27::requireNotEmptyAfterCleaning(bytes, [&] { return prefix().chopped(1); });
        if (ts_27::isDecimalDigits(bytes))
            sum += mpz_class(bytes.toStdString(), 10);
    }
    return sum;
}

void compareSheet(ReportSink &sink, const Workbook &form27_1, const QHash<QString, Command> &commands,
                  const EventSheet &sheet)
{
    const auto command = commands.constFind(sheet.code);
    if (command == commands.constEnd())
        return;
    const Place lengthPlace = ts_27::placeIn(form27_1, command->sheetIndex, ts_27::kCommandDataLength.ref());
    const std::optional<mpz_class> length = commandDataLength(sink, sheet.code, *command, lengthPlace);
    if (!length)
        return;
    // The frame around the events: header, time code when time-stamped,
    // checksum.
    const mpz_class available = *length + 1 + 6 - 12 - 1 - (command->timeStamped ? 6 : 0);
    for (const Event &event : sheet.events) {
        const mpz_class sum = eventByteSum(sink, sheet.code, event);
        if (available < sum)
            sink.line(line_text(u"注入代号'%1'的序号为'%2'事件字节数和'%3'超过指令数据长度'%4'")
                          .arg(sheet.code, event.serial, QString::fromStdString(sum.get_str()),
                               QString::fromStdString(available.get_str())),
                      event.place);
    }
}

} // namespace

namespace {

void checkWorkbooks(ReportSink &sink, const Workbook &form27_1, const Workbook &form27_2)
{
    const std::optional<QHash<QString, Command>> commands = readCommands(sink, form27_1);
    if (!commands)
        return;
    const std::optional<std::vector<EventSheet>> sheets = readEventSheets(sink, form27_2);
    if (!sheets)
        return;
    for (const EventSheet &sheet : *sheets)
        compareSheet(sink, form27_1, *commands, sheet);
}

} // namespace

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &form27_1 = ctx.workbookOf(QStringLiteral("27.1"));
    {
        const PlaceScope atWorkbook(sink, form27_1.path);
        if (ts_27::refuseWorkbook(sink, form27_1, {QStringLiteral("27.1")}, QStringLiteral("27.1")))
            return;
    }
    const Workbook &form27_2 = ctx.workbookOf(QStringLiteral("27.2"));
    const PlaceScope atWorkbook(sink, form27_2.path);
    if (ts_27::refuseWorkbook(sink, form27_2, {QStringLiteral("27.2")}, QStringLiteral("27.2")))
        return;
    checkWorkbooks(sink, form27_1, form27_2);
}

} // namespace tabrix::sim_check_27_12_byte
