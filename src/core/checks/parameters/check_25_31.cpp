#include "checks/parameters/check_25_31.h"
#include "header_cells.h"
#include "line_text.h"

#include "checks/parameters/range_proof.h"
#include "checks/parameters/value_proof.h"
#include "errors.h"
#include "form_sheets.h"
#include "format.h"
#include "workbook.h"

#include <QStringView>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace tabrix::check_25_31 {

namespace {

using range_proof::ParameterTexts;
using range_proof::ParamField;

const QString kCode = QStringLiteral("参数代号");
const QString kSub = QStringLiteral("子代号");
const QString kLuhao = QStringLiteral("路号(B)");
const QString kDataType = QStringLiteral("数据类型");
const QString kDisplay = QStringLiteral("显示格式");
const QString kValueType = QStringLiteral("值类型");
const QString kStartBit = QStringLiteral("起始位");
const QString kEndBit = QStringLiteral("结束位");
const QString kFormula = QStringLiteral("转换公式");
const QString kValue = QStringLiteral("值");
const QString kLower = QStringLiteral("下限");
const QString kUpper = QStringLiteral("上限");

const QString kNan = QStringLiteral("nan");

const QString kMultivalued = QStringLiteral("Multivalued=");

// The columns the passes read record after record, each looked up the first
// time a record asks for it.
struct Columns {
    explicit Columns(const Table &t)
        : code(t, kCode), sub(t, kSub), luhao(t, kLuhao), dataType(t, kDataType), display(t, kDisplay),
          valueType(t, kValueType), startBit(t, kStartBit), endBit(t, kEndBit), formula(t, kFormula),
          value(t, kValue), lower(t, kLower), upper(t, kUpper)
    {
    }
    LabelColumn code, sub, luhao, dataType, display, valueType, startBit, endBit, formula, value, lower, upper;

    // Whether some record's code, sub code or 路号 (or formula) may hold a
    // carriage return or a space. Most tables have none, and then no record
    // needs the clean-up passes. Asked once a record has read these columns,
    // so that a missing one fails where it did.
    bool mayNeedCleaning(bool formulaToo)
    {
        std::optional<bool> &known = formulaToo ? withFormula_ : withoutFormula_;
        if (!known)
            known = anyMayHold(code) || anyMayHold(sub) || anyMayHold(luhao) || (formulaToo && anyMayHold(formula));
        return *known;
    }

private:
    static bool anyMayHold(LabelColumn &column)
    {
        const std::vector<QString> &texts = column.texts();
        return std::any_of(texts.begin(), texts.end(),
                           [](const QString &text) { return range_proof::may_hold_cr_or_space(text); });
    }
    std::optional<bool> withoutFormula_, withFormula_;
};

bool isEmptyText(const QString &text)
{
    return isEmptyCellText(text);
}

// Form-31 packet header cells (grid row, column).
using form31::kDataLength;
using form31::kPacketCode;
using form31::kSegment;

CellRef at(HeaderCell c)
{
    return CellRef::gridCell(c.row, c.column);
}

// ---------------------------------------------------------------------------
// Clean-up passes. Each pass removes carriage returns and spaces from some
// texts of a record in its own order and reports every removal.

enum class Cleaned { Code, Sub, Luhao, Formula };

// One kind of character to remove from one field. The order of steps in a list decides both the
// order of the findings and how clean the quoted code already is.
struct CleanStep {
    Cleaned field;
    QChar removed;
};

const QChar kCR(u'\r');
const QChar kSpace(u' ');

// The texts a clean-up pass works on.
struct CodeTexts {
    QString code;
    QString sub;
    QString luhao;
    QString formula;

    // Returns a reference so that clean() edits the text in place. Formula leaves the switch for
    // the final return, which gives the function a result on every path.
    QString &operator[](Cleaned f)
    {
        switch (f) {
        case Cleaned::Code: return code;
        case Cleaned::Sub: return sub;
        case Cleaned::Luhao: return luhao;
        case Cleaned::Formula: break;
        }
        return formula;
    }
};

const QString &labelOf(Cleaned f)
{
    switch (f) {
    case Cleaned::Code: return kCode;
    case Cleaned::Sub: return kSub;
    case Cleaned::Luhao: return kLuhao;
    case Cleaned::Formula: break;
    }
    return kFormula;
}

QString removalLine(const CleanStep &step, const QString &code)
{
    // Indexed by the value of Cleaned, so the order must follow the enum. The first text is empty
    // because a line about the code itself names nothing further.
    static const std::array<QString, 4> kWhat{
        QString(), QStringLiteral("的子代号"), QStringLiteral("的路号"), QStringLiteral("的转换公式")};
    const QString what = kWhat[std::size_t(step.field)];
    const QString removed = step.removed == kCR ? QStringLiteral("换行符") : QStringLiteral("空格");
    return line_text(u"参数代号'%1'%2包含有%3").arg(code, what, removed);
}

void clean(ReportSink &sink, CodeTexts &texts, std::initializer_list<CleanStep> steps, const Record &record)
{
    // Most records hold neither character: one look at each text first.
    unsigned named = 0;
    for (const CleanStep &step : steps)
        named |= 1u << unsigned(step.field);
    bool anything = false;
    for (unsigned f = 0; f < 4 && !anything; ++f)
        anything = (named >> f & 1u) && range_proof::may_hold_cr_or_space(texts[Cleaned(f)]);
    if (!anything)
        return;
    for (const CleanStep &step : steps) {
        QString &text = texts[step.field];
        if (!text.contains(step.removed))
            continue;
        text.remove(step.removed);
        // A line about the code itself quotes it after the removal.
        sink.line(removalLine(step, texts.code), record.cell(labelOf(step.field)));
    }
}

// The passes over code, sub code and 路号, and the formula in the record pass.
void cleanForByteTotal(ReportSink &sink, CodeTexts &t, const Record &r)
{
    // Finishes one field before the next, so later lines quote a fully cleaned code. With code "A
    // 1" and sub code "2\r", the line about the sub code quotes "A1".
    clean(sink, t,
          {{Cleaned::Code, kCR}, {Cleaned::Code, kSpace}, {Cleaned::Sub, kCR}, {Cleaned::Sub, kSpace},
           {Cleaned::Luhao, kCR}, {Cleaned::Luhao, kSpace}},
          r);
}

void cleanForCollection(ReportSink &sink, CodeTexts &t, const Record &r)
{
    // Removes carriage returns from the three fields before any spaces. With code "A 1" and sub
    // code "2\r", the line about the sub code therefore still quotes "A 1".
    clean(sink, t,
          {{Cleaned::Code, kCR}, {Cleaned::Sub, kCR}, {Cleaned::Luhao, kCR}, {Cleaned::Code, kSpace},
           {Cleaned::Sub, kSpace}, {Cleaned::Luhao, kSpace}},
          r);
}

// Without formulaToo the formula keeps its carriage returns and spaces, and nothing is reported
// about them.
void cleanForRecordPass(ReportSink &sink, CodeTexts &t, const Record &r, bool formulaToo)
{
    if (formulaToo)
        clean(sink, t,
              {{Cleaned::Code, kCR}, {Cleaned::Sub, kCR}, {Cleaned::Luhao, kCR}, {Cleaned::Formula, kCR},
               {Cleaned::Code, kSpace}, {Cleaned::Sub, kSpace}, {Cleaned::Luhao, kSpace},
               {Cleaned::Formula, kSpace}},
              r);
    else
        cleanForCollection(sink, t, r);
}

// The sub code of a combined code: the text after its last "/".
QStringView subOfCombined(const QString &combined)
{
    return QStringView(combined).mid(combined.lastIndexOf(QLatin1Char('/')) + 1);
}

// A record's code, sub code and 路号 as a pass over the table reads them:
// the cells' own texts, or copies that the pass's clean-up changed where
// the table may need it. The cells' texts are not copied (no reference
// counts changed for every record).
class PassCodes {
public:
    using CleanUp = void (*)(ReportSink &, CodeTexts &, const Record &);

    PassCodes(ReportSink &sink, Columns &columns, const Record &record, CleanUp cleanUp)
        : code_(&columns.code.text(record)), sub_(&columns.sub.text(record)), luhao_(&columns.luhao.text(record))
    {
        if (!columns.mayNeedCleaning(false))
            return;
        cleaned_ = {*code_, *sub_, *luhao_, {}};
        cleanUp(sink, cleaned_, record);
        code_ = &cleaned_.code;
        sub_ = &cleaned_.sub;
        luhao_ = &cleaned_.luhao;
    }
    PassCodes(const PassCodes &) = delete;
    PassCodes &operator=(const PassCodes &) = delete;

    const QString &code() const { return *code_; }
    const QString &sub() const { return *sub_; }
    const QString &luhao() const { return *luhao_; }

private:
    const QString *code_;
    const QString *sub_;
    const QString *luhao_;
    CodeTexts cleaned_;
};

// ---------------------------------------------------------------------------
// Form-31 packet header and byte total.

void checkPacketHeader(ReportSink &sink, const SheetGrid &grid, int sheetNumber)
{
    struct Field {
        HeaderCell cell;
        const char16_t *line;
    };
    static const Field kFields[] = {
        {kPacketCode, u"sheet%1的包代号'nan'为空"},
        {kDataLength, u"sheet%1的数据长度为空"},
        {kSegment, u"sheet%1的所属数据段为空"},
    };
    for (const Field &f : kFields) {
        grid.metadata(f.cell.row, f.cell.column); // fails on a sheet too short for the header
        if (isEmptyValue(grid.value(f.cell.row, f.cell.column)))
            sink.line(line_text(f.line).arg(sheetNumber), at(f.cell));
    }
}

void checkByteTotal(ReportSink &sink, const SheetGrid &grid, const Table &table, Columns &columns, const Scope &scope)
{
    mpz_class total = 0;
    for (int i = 0; i < table.recordCount(); ++i) {
        const Record record = table.record(i);
        const PassCodes t(sink, columns, record, cleanForByteTotal);
        // Each parameter's bytes count once: further sub codes of a bit
        // field and extra value rows add nothing.
        if (t.sub() == QLatin1String("1") || t.sub() == QLatin1String("/") || isEmptyText(t.sub()))
            total += luhao_byte_count(t.luhao());
        if (scope.luhao) {
            const ParaParts parts = para_truncate(t.code());
            if (parts.pieces >= 2 && parts.last != t.luhao())
                sink.line(line_text(u"参数代号'%1'与路号'%2'不一致").arg(t.code(), t.luhao()), record.cell(kCode));
        }
    }
    const QString length = grid.metadata(kDataLength.row, kDataLength.column);
    const QString totalText = QString::fromStdString(total.get_str());
    if (length != totalText)
        sink.line(line_text(u"包代号'%1'所属数据段'%2'的数据长度'%3'与路号总字节数'%4'不匹配")
                      .arg(grid.metadata(kPacketCode.row, kPacketCode.column),
                           grid.metadata(kSegment.row, kSegment.column), length, totalText),
                  at(kDataLength));
}

// ---------------------------------------------------------------------------
// Repeated codes and 路号 continuity within the sheet.

struct LuhaoEntry {
    QString luhao;
    QString combined;
    Record record;
};

// The two lists are filtered separately, so the same index need not mean the same record in both.
struct Collected {
    std::vector<std::pair<QString, Record>> codes; // kept combined codes
    std::vector<LuhaoEntry> luhaos;
};

Collected collectCodes(ReportSink &sink, const Table &table, Columns &columns)
{
    Collected c;
    for (int i = 0; i < table.recordCount(); ++i) {
        const Record record = table.record(i);
        const PassCodes t(sink, columns, record, cleanForCollection);
        const QString combined = combined_code(t.code(), t.sub());
        if (combined != QLatin1String("nan/nan"))
            c.codes.emplace_back(combined, record);
        if (!isEmptyText(t.luhao()))
            c.luhaos.push_back({t.luhao(), combined, record});
    }
    return c;
}

void reportRepeatsInSheet(ReportSink &sink, const std::vector<std::pair<QString, Record>> &codes)
{
    for (const RepeatedCode &r : repeated_codes(codes.size(), [&](std::size_t i) -> const QString & { return codes[i].first; }))
        sink.line(line_text(u"参数代号'%1'在一个sheet中重复出现%2次").arg(codes[r.first].first, QString::number(r.count)),
                  codes[r.first].second.cell(kCode));
}

mpz_class readInteger(const QString &text)
{
    return parse_number(text, NumberMode::Integer).integer();
}

// The value of a text of one to eighteen ASCII digits; nothing for any other.
std::optional<long long> shortDigitsValue(QStringView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    long long value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Whether integer text `b` is integer text `a` plus one. Plain short digits
// are read as they stand; any other text is read as an integer, which ends
// the run when it is none.
bool followsOn(QStringView a, QStringView b)
{
    const std::optional<long long> x = shortDigitsValue(a);
    const std::optional<long long> y = shortDigitsValue(b);
    if (x && y)
        return *x + 1 == *y;
    return readInteger(a.toString()) + 1 == readInteger(b.toString());
}

void checkLuhaoList(ReportSink &sink, const std::vector<LuhaoEntry> &list, bool form31)
{
    // Views into the entries' 路号 texts.
    std::vector<LuhaoPieceViews> parts;
    parts.reserve(list.size());
    for (const LuhaoEntry &e : list) {
        parts.push_back(luhao_piece_views(e.luhao));
        const LuhaoPieceViews &p = parts.back();
        if (p.byteCount < 1)
            sink.line(line_text(u"参数代号'%1'的路号'%2'的起始路号'%3'大于结束路号'%4'或其他错误")
                          .arg(e.combined, e.luhao, p.start.toString(), p.end.toString()),
                      e.record.cell(kLuhao));
    }

    const QString tail = form31 ? QStringLiteral("不连续") : QStringLiteral("不连续，请确认是否是一个二次复用的起始路号");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i == 0 && parts[0].start != u"0")
            sink.line(QStringLiteral("起始路号不是0"), list[0].record.cell(kLuhao));
        if (i + 1 == list.size())
            break;
        // A 路号 of one byte is never tested against the next one.
        if (parts[i].byteCount <= 1)
            continue;
        if (followsOn(parts[i].end, parts[i + 1].start))
            continue;
        if (followsOn(subOfCombined(list[i].combined), subOfCombined(list[i + 1].combined)))
            continue;
        sink.line(line_text(u"参数代号'%1'路号'%2-%3'与上一个参数代号'%4'的路号'%5-%6'")
                          .arg(list[i + 1].combined, parts[i + 1].start.toString(), parts[i + 1].end.toString(),
                               list[i].combined, parts[i].start.toString(), parts[i].end.toString())
                      + tail,
                  list[i + 1].record.cell(kLuhao));
    }
}

// ---------------------------------------------------------------------------
// The record pass.

// The nine fields that extra value rows take from their parameter's row;
// the four that the record pass cleans are kept as a clean-up pass's texts.
struct Settings {
    CodeTexts codes;
    // The record's own cells (the table keeps them).
    const QString *dataType, *display, *valueType, *startBit, *endBit;

    static Settings of(Columns &c, const Record &r)
    {
        // Read in this order: a table without some of the columns fails
        // naming the first of them.
        const QString &luhao = c.luhao.text(r);
        const QString &code = c.code.text(r);
        const QString &sub = c.sub.text(r);
        const QString &dataType = c.dataType.text(r);
        const QString &display = c.display.text(r);
        const QString &valueType = c.valueType.text(r);
        const QString &startBit = c.startBit.text(r);
        const QString &endBit = c.endBit.text(r);
        const QString &formula = c.formula.text(r);
        return {{code, sub, luhao, formula}, &dataType, &display, &valueType, &startBit, &endBit};
    }
};

// Grid columns of the twelve texts handed to a proofreader.
std::array<int, 12> proofreaderColumns(const Table &table)
{
    // This order must match the order of p.text in RecordPass::checkRecord, because a text and its
    // column are paired by index.
    const std::array<const QString *, 12> labels{&kLuhao,    &kCode,     &kSub,   &kDataType, &kDisplay, &kValueType,
                                                 &kStartBit, &kEndBit,   &kValue, &kLower,    &kUpper,   &kFormula};
    std::array<int, 12> columns{};
    for (std::size_t i = 0; i < labels.size(); ++i)
        columns[i] = table.gridColumnOf(*labels[i]);
    return columns;
}

// The first required cell that is empty, as its report line; null when all are there.
struct Required {
    const QString *label;
    QString line;
};

std::optional<Required> firstMissing(const Settings &s, int page)
{
    // The lines are made only for a missing cell: most records have all.
    const auto n = [page] { return QString::number(page); };
    const auto head = [&] { return line_text(u"EXCEL表单第'%1'页的路号'%2'的参数代号").arg(n(), s.codes.luhao); };
    if (isEmptyText(s.codes.luhao))
        return Required{&kLuhao, line_text(u"EXCEL表单第'%1'页的路号'nan'为空").arg(n())};
    if (isEmptyText(s.codes.code))
        return Required{&kCode, head() + QStringLiteral("为空")};
    const std::pair<const QString *, const QString *> others[] = {
        {&s.codes.sub, &kSub}, {s.dataType, &kDataType}, {s.display, &kDisplay}, {s.valueType, &kValueType}};
    for (const auto &[text, label] : others)
        if (isEmptyText(*text))
            return Required{label, head() + line_text(u"'%1'的").arg(s.codes.code) + *label + QStringLiteral("为空")};
    return std::nullopt;
}

// Whether the data type fits `n`, the byte count of the record's 路号.
bool dataTypeFits(const Settings &s, const mpz_class &n, const QString &combined)
{
    // "其它" alone is a lower bound; "其它类型" needs exactly 3 bytes.
    const QString &dataType = *s.dataType;
    if (dataType == u"其它")
        return n >= 3;
    const std::optional<int> bytes = data_type_bytes(dataType);
    if (!bytes)
        throw Failure(line_text(u"参数代号'%1'的数据类型'%2'无法识别：应以单字、双字、单精、双精、四字或其它开头")
                          .arg(combined, dataType));
    return n == *bytes;
}

using Proofreader = void (*)(ReportSink &, const ParameterTexts &);

Proofreader proofreaderOf(const QString &valueType)
{
    struct Route {
        QStringView valueType;
        Proofreader proofreader;
    };
    static constexpr Route kRoutes[] = {
        {u"字节/值", &value_proof::bytevalue_proofreader},
        {u"位/值", &value_proof::bitvalue_proofreader},
        {u"字节/范围", &range_proof::byterange_proofreader},
        {u"位/范围", &range_proof::bitrange_proofreader},
    };
    for (const Route &r : kRoutes)
        if (valueType == r.valueType)
            return r.proofreader;
    return nullptr;
}

class RecordPass {
public:
    // The first record's settings are read before any record's line: a
    // table without one of their columns fails there.
    RecordPass(ReportSink &sink, const Table &table, Columns &columns, int page, const Scope &scope)
        : sink_(sink), table_(table), columns_(columns), page_(page), scope_(scope), remembered_(table.record(0))
    {
        Settings::of(columns_, remembered_);
    }

    void run()
    {
        for (int i = 0; i < table_.recordCount(); ++i)
            checkRecord(table_.record(i));
    }

private:
    // Extra value rows of a multi-valued parameter leave the 路号 and the
    // other settings empty; they take those of the last row with a 路号
    // (the first row's, before one), its code marked as multi-valued.
    Settings fill(const Record &record)
    {
        if (!isEmptyText(columns_.luhao.text(record))) {
            remembered_ = record;
            multivalued_ = true;
            return Settings::of(columns_, record);
        }
        const QString &code = columns_.code.text(record);
        if (!isEmptyText(code))
            sink_.line(line_text(u"路号为空，但参数代号'%1'不为空").arg(code), record.cell(kCode));
        Settings taken = Settings::of(columns_, remembered_);
        if (multivalued_)
            taken.codes.code.prepend(kMultivalued);
        return taken;
    }

    void checkRecord(const Record &record)
    {
        Settings s = fill(record);
        if (columns_.mayNeedCleaning(scope_.formula))
            cleanForRecordPass(sink_, s.codes, record, scope_.formula);
        CodeTexts &t = s.codes;

        if (t.formula.count(QLatin1Char('(')) != t.formula.count(QLatin1Char(')')))
            sink_.line(line_text(u"参数代号'%1'的转换公式'('与')'个数不一样").arg(t.code), record.cell(kFormula));

        if (const std::optional<Required> missing = firstMissing(s, page_)) {
            sink_.line(missing->line, record.cell(*missing->label));
            return;
        }

        if (t.sub == QLatin1String("/"))
            t.sub = QStringLiteral("1");
        QString combined = combined_code(t.code, t.sub);
        mpz_class byteCount = luhao_byte_count(t.luhao);
        if (!dataTypeFits(s, byteCount, combined))
            sink_.line(line_text(u"参数代号'%1'的数据类型'%2'与路号'%3'不匹配").arg(combined, *s.dataType, t.luhao),
                       record.cell(kDataType));

        const Proofreader proofreader = proofreaderOf(*s.valueType);
        if (!proofreader) {
            sink_.line(line_text(u"参数代号'%1'的显示格式'%2'错误").arg(combined, *s.display), record.cell(kValueType));
            return;
        }
        ParameterTexts p;
        p.text[std::size_t(ParamField::Luhao)] = std::move(t.luhao);
        p.text[std::size_t(ParamField::Code)] = std::move(combined);
        p.text[std::size_t(ParamField::SubCode)] = std::move(t.sub);
        p.text[std::size_t(ParamField::Formula)] = std::move(t.formula);
        // The record's own cells, read in this order (a table without one
        // of these columns fails naming the first).
        p.given = {nullptr,    nullptr,  nullptr,
                   s.dataType, s.display, s.valueType,
                   s.startBit, s.endBit,  &columns_.value.text(record),
                   &columns_.lower.text(record), &columns_.upper.text(record), nullptr};
        if (!proofreaderColumns_)
            proofreaderColumns_ = proofreaderColumns(table_);
        p.column = *proofreaderColumns_;
        p.byteCount = std::move(byteCount);
        const PlaceScope atRecord(sink_, record.row());
        proofreader(sink_, p);
    }

    ReportSink &sink_;
    const Table &table_;
    Columns &columns_;
    const int page_;
    const Scope &scope_;
    Record remembered_;
    bool multivalued_ = false;
    // Found when the first record reaches a proofreader: a table without
    // 值 or a limit column fails there, not before.
    std::optional<std::array<int, 12>> proofreaderColumns_;
};

} // namespace

QString combined_code(const QString &code, const QString &sub)
{
    const QStringView ownSub = sub == QLatin1String("/") ? QStringView(u"1") : QStringView(sub);
    // Made for every record: written in place, one allocation.
    QString combined(code.size() + 1 + ownSub.size(), Qt::Uninitialized);
    QChar *out = std::copy(code.begin(), code.end(), combined.data());
    *out++ = QLatin1Char('/');
    std::copy(ownSub.begin(), ownSub.end(), out);
    return combined;
}

std::optional<int> data_type_bytes(const QString &dataType)
{
    struct Width {
        QStringView prefix;
        int bytes;
    };
    static constexpr Width kWidths[] = {
        {u"单字", 1}, {u"双字", 2}, {u"单精", 4}, {u"双精", 8}, {u"四字", 4}, {u"其它", 3},
    };
    const QStringView prefix = QStringView(dataType).left(2);
    for (const Width &w : kWidths)
        if (prefix == w.prefix)
            return w.bytes;
    return std::nullopt;
}

// Every form other than "31" gets the begin row of form 25.
int table_begin_row(const QString &form)
{
    return form == QLatin1String("31") ? form31::kTableBeginRow : form25::kTableBeginRow;
}

void check(const CheckContext &ctx, int sheetIndex)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    const Scope &scope = ctx.scope;
    const QString &form = ctx.form();
    if (sheetIndex < 0 || std::size_t(sheetIndex) >= workbook.sheets.size())
        throw Failure(line_text(u"工作簿没有第%1个工作表").arg(sheetIndex + 1));
    const SheetGrid &grid = workbook.sheets[std::size_t(sheetIndex)];
    const int page = sheetIndex + 1;
    if (!acceptFormSheet(sink, grid))
        return;
    const bool form31 = form == QLatin1String("31");
    if (form31)
        checkPacketHeader(sink, grid, page);

    const Table &table = grid.table(table_begin_row(form));
    Columns columns(table);
    if (form31)
        checkByteTotal(sink, grid, table, columns, scope);

    const Collected collected = collectCodes(sink, table, columns);
    reportRepeatsInSheet(sink, collected.codes);
    checkLuhaoList(sink, collected.luhaos, form31);

    if (table.recordCount() == 0) {
        sink.line(QStringLiteral("请确认导出的excel是否正确，检测到内容为空"));
        return;
    }
    RecordPass(sink, table, columns, page, scope).run();
}

} // namespace tabrix::check_25_31
