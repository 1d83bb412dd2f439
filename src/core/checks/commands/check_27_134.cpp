#include "checks/commands/check_27_134.h"
#include "header_cells.h"
#include "line_text.h"

#include "checks/commands/hex_text.h"
#include "errors.h"
#include "form_sheets.h"
#include "format.h"
#include "workbook.h"

#include <algorithm>
#include <array>

namespace tabrix::check_27_134 {

namespace {

using hex_text::lastCharacter;
using hex_text::withoutLastCharacter;

// One header field: its metadata cell and the name the report lines use.
struct FieldSpec {
    int gridRow;
    int column;
    const char16_t *name;

    CellRef cell() const { return CellRef::gridCell(gridRow, column); }
    QString label() const { return QString::fromUtf16(name); }
};

constexpr FieldSpec kCode{form27::kInjectionCode.row, form27::kInjectionCode.column, u"注入代号"};
constexpr FieldSpec kDomain{form27::kIdentityDomain.row, form27::kIdentityDomain.column, u"标识域"};
constexpr FieldSpec kDataType{form27::kDataType.row, form27::kDataType.column, u"数据类型标识符"};
constexpr FieldSpec kSubsystem{form27::kSubsystem.row, form27::kSubsystem.column, u"载荷子系统标识符"};

// The four fields as read and, step by step, cleaned.
struct Header {
    QString code;
    QString domain;
    QString dtype;
    QString psub;
};

struct Field {
    const FieldSpec &spec;
    QString &text;
};

// The last character of a field. A field that cleaning left empty has
// none, and the sheet cannot be judged: the run ends.
QString lastCharacterOf(const Field &field, const QString &code, int sheetIndex)
{
    if (field.text.isEmpty())
        throw Failure(line_text(u"sheet%1的注入代号'%2'的%3在剔除换行符和空格后为空，无法检查其结尾")
                          .arg(sheetIndex + 1)
                          .arg(code, field.spec.label()));
    return lastCharacter(field.text);
}

// Reads the fields in order; an empty one ends the sheet (reported, except
// an empty injection code under the command rules).
bool readHeader(ReportSink &sink, const SheetGrid &grid, int sheetIndex, const HeaderRules &rules,
                Header &header)
{
    header.code = grid.metadata(kCode.gridRow, kCode.column);
    const QString empty = QStringLiteral("nan");
    const auto reportEmpty = [&](const FieldSpec &spec, const QString &text) {
        sink.line(line_text(u"sheet%1的%2'%3'为空").arg(sheetIndex + 1).arg(spec.label(), text), spec.cell());
    };
    if (header.code == empty) {
        if (rules.reportEmptyCode)
            reportEmpty(kCode, header.code);
        return false;
    }
    const std::array<Field, 3> identifiers{
        Field{kDomain, header.domain}, Field{kDataType, header.dtype}, Field{kSubsystem, header.psub}};
    for (const Field &f : identifiers) {
        f.text = grid.metadata(f.spec.gridRow, f.spec.column);
        if (f.text == empty) {
            reportEmpty(f.spec, f.text);
            return false;
        }
    }
    return true;
}

// Removes carriage returns, then spaces, from each field in turn, reporting
// every removal.
void cleanHeader(ReportSink &sink, const HeaderRules &rules, Header &header)
{
    const std::array<Field, 4> fields{Field{kCode, header.code}, Field{kDomain, header.domain},
                                      Field{kDataType, header.dtype}, Field{kSubsystem, header.psub}};
    struct Removal {
        QChar what;
        const char16_t *word;
    };
    const std::array<Removal, 2> removals{Removal{QLatin1Char('\r'), u"换行符"}, Removal{QLatin1Char(' '), u"空格"}};
    for (const Field &f : fields) {
        for (const Removal &r : removals) {
            if (!f.text.contains(r.what))
                continue;
            const QString before = f.text;
            f.text.remove(r.what);
            const bool quoteBefore = r.what == QLatin1Char(' ') && rules.quoteSpacesBeforeRemoval;
            const QString quoted = quoteBefore ? before : f.text;
            const QString word = QString::fromUtf16(r.word);
            if (&f.spec == &kCode)
                sink.line(line_text(u"注入代号'%1'中包含有%2").arg(quoted, word), f.spec.cell());
            else
                sink.line(line_text(u"注入代号'%1'的%2'%3'包含有%4").arg(header.code, f.spec.label(), quoted, word),
                          f.spec.cell());
        }
    }
}

// Each character line quotes the whole field, so a damaged cell of many
// thousand characters would write lines without end: past this many lines
// per field one line tells how many characters were left unlisted.
constexpr int kMaxCharacterLines = 100;

// Every character before the last that is not an upper-case hexadecimal
// digit, one line each.
void checkIdentifierCharacters(ReportSink &sink, Header &header)
{
    const std::array<Field, 3> identifiers{
        Field{kDomain, header.domain}, Field{kDataType, header.dtype}, Field{kSubsystem, header.psub}};
    for (const Field &f : identifiers) {
        const QStringList offending = hex_text::nonHexCharacters(withoutLastCharacter(f.text));
        const int listed = std::min(int(offending.size()), kMaxCharacterLines);
        for (int i = 0; i < listed; ++i)
            sink.line(line_text(u"注入代号'%1'的%2'%3'包含有字符'%4'取值超过0~F")
                          .arg(header.code, f.spec.label(), f.text, offending[i]),
                      f.spec.cell());
        if (offending.size() > listed)
            sink.line(line_text(u"注入代号'%1'的%2还有%3个字符取值超过0~F，不再逐一列出")
                          .arg(header.code, f.spec.label(), QString::number(offending.size() - listed)),
                      f.spec.cell());
    }
}

void reportMissingH(ReportSink &sink, const Field &field, const QString &code, int sheetIndex)
{
    if (lastCharacterOf(field, code, sheetIndex) != QLatin1String("H"))
        sink.line(line_text(u"注入代号'%1'的%2'%3'结尾不是'H'").arg(code, field.spec.label(), field.text),
                  field.spec.cell());
}

// The identity domain's low 11 bits, as the first segment of the injection
// code ends with them: four upper-case digits, 0000 to 07FF.
QString low11Bits(const Header &header, const HeaderRules &rules, int sheetIndex)
{
    const QString digits = withoutLastCharacter(header.domain);
    const auto letters = rules.strictIdentifiers ? hex_text::Letters::UpperOnly : hex_text::Letters::EitherCase;
    const std::optional<mpz_class> value = hex_text::readHex(digits, letters);
    if (!value)
        throw Failure(line_text(u"sheet%1的注入代号'%2'的标识域'%3'不能读作十六进制数")
                          .arg(sheetIndex + 1)
                          .arg(header.code, header.domain));
    const mpz_class low = *value & mpz_class(0x7FF);
    return hex_text::toHex(low, 4);
}

// A segment carries its identifier without the final "H": C1H goes with C1.
bool segmentAgrees(const QString &segment, const QString &identifier)
{
    const QString expected = hex_text::endsWithH(identifier) ? withoutLastCharacter(identifier) : identifier;
    return segment == expected;
}

// Whether the injection code agrees with the identity domain and the two
// identifiers. Runs only for a code of four segments.
void checkAgreement(ReportSink &sink, const HeaderRules &rules, Header &header, int sheetIndex)
{
    const QStringList segments = header.code.split(QLatin1Char('-'));
    if (segments.size() != 4)
        return;
    if (rules.strictIdentifiers && hex_text::firstNonHexCharacter(withoutLastCharacter(header.domain)))
        return;

    if (segments[0].right(4) != low11Bits(header, rules, sheetIndex))
        sink.line(line_text(u"注入代号'%1'与标识域'%2'的后11比特位不匹配").arg(header.code, header.domain),
                  kCode.cell());

    reportMissingH(sink, Field{kDataType, header.dtype}, header.code, sheetIndex);
    reportMissingH(sink, Field{kSubsystem, header.psub}, header.code, sheetIndex);

    if (!segmentAgrees(segments[2], header.dtype))
        sink.line(line_text(u"注入代号'%1'与数据类型标识符'%2'不匹配").arg(header.code, header.dtype),
                  kCode.cell());
    if (!segmentAgrees(segments[1], header.psub))
        sink.line(line_text(u"注入代号'%1'与载荷子系统标识符'%2'不匹配").arg(header.code, header.psub),
                  kCode.cell());
}

} // namespace

bool checkHeader(ReportSink &sink, const SheetGrid &grid, int sheetIndex, const HeaderRules &rules)
{
    if (!acceptFormSheet(sink, grid))
        return false;
    Header header;
    if (!readHeader(sink, grid, sheetIndex, rules, header))
        return false;
    cleanHeader(sink, rules, header);
    if (rules.strictIdentifiers)
        checkIdentifierCharacters(sink, header);
    reportMissingH(sink, Field{kDomain, header.domain}, header.code, sheetIndex);
    checkAgreement(sink, rules, header, sheetIndex);
    return true;
}

void check(const CheckContext &ctx, int sheetIndex)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    checkHeader(sink, workbook.sheets.at(std::size_t(sheetIndex)), sheetIndex, kCommandHeader);
}

} // namespace tabrix::check_27_134
