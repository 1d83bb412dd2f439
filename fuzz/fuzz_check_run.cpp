// Fuzz target: a whole check run on IDS-shaped workbooks whose cell texts
// come from the fuzzer. The sample IDS workbooks are the templates, so every
// form's layout (header fields, column labels, tables) stays in place and
// the checks themselves are reached, not only the reader's refusals. The
// fuzzer's bytes choose a form (or the whole folder, for the joint checks),
// the check switches, and edits of the chosen workbook's cells: new texts,
// numbers, removed cells, cells at new places. The result is written as a
// real .xls file and checked through check_run, as the command line does.
//
// A failure that ends the run with its description is the expected end of
// bad input. An internal error (any other exception, which the run reports
// as "检查中止：…"), a crash or a sanitizer report is a finding.
#include "check_run.h"
#include "report.h"
#include "scope.h"
#include "xls/xls_reader.h"
#include "xls_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <vector>

namespace xlsb = tabrix::test::xlsb;

namespace {

class FindingSink : public tabrix::ReportSink {
public:
    void write(const QString &, const tabrix::Place &) override {}
    void failureLine(const QString &text) override
    {
        if (text.startsWith(QStringLiteral("检查中止："))) {
            std::fprintf(stderr, "internal error ending the run: %s\n", qPrintable(text));
            std::abort();
        }
    }
};

struct Template {
    QString fileName;
    tabrix::RawWorkbook raw;
    QByteArray bytes; // the workbook unchanged, as written for folder runs
};

std::vector<Template> g_templates;
std::unique_ptr<QTemporaryDir> g_dir;

constexpr int kDateXf = 16; // the first extra XF of the table below: format 14, a date

// The workbook as an .xls file: every cell as the record of its kind.
QByteArray xlsOf(const tabrix::RawWorkbook &wb)
{
    std::vector<xlsb::SheetSpec> sheets;
    for (const tabrix::RawSheet &sheet : wb.sheets) {
        QByteArray body;
        for (const tabrix::RawCell &cell : sheet.cells) {
            const tabrix::CellValue &v = cell.value;
            switch (v.type) {
            case tabrix::CellType::Text:
                body += xlsb::label(int(cell.row), cell.col, v.text.left(8000));
                break;
            case tabrix::CellType::Number:
                body += xlsb::number(int(cell.row), cell.col, v.number);
                break;
            case tabrix::CellType::Date:
                body += xlsb::number(int(cell.row), cell.col, v.number, kDateXf);
                break;
            case tabrix::CellType::Logical:
                body += xlsb::boolErr(int(cell.row), cell.col, v.number != 0, false);
                break;
            case tabrix::CellType::Error:
                body += xlsb::boolErr(int(cell.row), cell.col, int(v.number), true);
                break;
            case tabrix::CellType::Empty:
                break;
            }
        }
        sheets.push_back({sheet.name, body});
    }
    return xlsb::xlsFile(xlsb::workbookStream(xlsb::xfTable({14}), sheets), 12);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

tabrix::CellValue fuzzedValue(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return tabrix::CellValue::ofNumber(in.ConsumeIntegralInRange(-70000, 70000));
    case 1:
        return tabrix::CellValue::ofNumber(in.ConsumeFloatingPoint<double>());
    default: {
        const std::string text = in.ConsumeRandomLengthString(48);
        return tabrix::CellValue::ofText(QString::fromUtf8(text.data(), int(text.size())));
    }
    }
}

// Edits enough to replace every cell of the largest sample sheet (371
// cells in form 31) and add as many again.
constexpr int kMaxEdits = 1024;

// The cells of a sheet without cell `at`.
tabrix::RawCellList withoutCell(const tabrix::RawCellList &cells, std::size_t at)
{
    tabrix::RawCellList kept;
    kept.reserve(cells.size() - 1);
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (i != at)
            kept.push_back(cells[i]);
    return kept;
}

// Edits of the workbook's cells, as many as the bytes allow (at most
// kMaxEdits; scripts/fuzz.sh lets inputs grow long enough for them).
void applyEdits(FuzzedDataProvider &in, tabrix::RawWorkbook &wb)
{
    for (int edit = 0; edit < kMaxEdits && in.remaining_bytes() > 0; ++edit) {
        const int kind = in.ConsumeIntegralInRange(0, 9);
        tabrix::RawSheet &sheet = wb.sheets[in.ConsumeIntegralInRange<std::size_t>(0, wb.sheets.size() - 1)];
        if (sheet.cells.empty())
            continue;
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, sheet.cells.size() - 1);
        if (kind <= 7) {
            sheet.cells.value(at) = fuzzedValue(in);
        } else if (kind == 8) {
            sheet.cells = withoutCell(sheet.cells, at);
        } else {
            tabrix::RawCell cell;
            cell.row = sheet.cells[at].row + in.ConsumeIntegralInRange(0u, 3u);
            cell.col = in.ConsumeIntegralInRange<std::uint16_t>(0, 48);
            cell.value = fuzzedValue(in);
            sheet.cells.push_back(cell);
        }
    }
}

tabrix::Scope fuzzedScope(FuzzedDataProvider &in)
{
    tabrix::Scope scope;
    const auto off = in.ConsumeIntegral<std::uint8_t>();
    bool *switches[] = {&scope.luhao,        &scope.formula,         &scope.func_iden, &scope.para_repeat,
                        &scope.event_serial, &scope.formula_correct, &scope.caption};
    for (int i = 0; i < 7; ++i)
        if (off & (1u << i))
            *switches[i] = false;
    if (off & 0x80)
        scope.max_cap_len = in.ConsumeIntegralInRange(-3, 40);
    return scope;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    for (const QFileInfo &info : QDir(QStringLiteral(TABRIX_SAMPLES_DIR)).entryInfoList({"*.xls"}, QDir::Files, QDir::Name))
    {
        Template t{info.fileName(), tabrix::readXlsFile(info.absoluteFilePath()), {}};
        t.bytes = xlsOf(t.raw);
        g_templates.push_back(std::move(t));
    }
    if (g_templates.empty()) {
        std::fprintf(stderr, "no sample workbooks in %s\n", TABRIX_SAMPLES_DIR);
        std::abort();
    }
    g_dir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // One more choice than forms: the whole folder, with the joint checks.
    const std::size_t choice = in.ConsumeIntegralInRange<std::size_t>(0, g_templates.size());
    const bool folder = choice == g_templates.size();
    const std::size_t edited = folder ? in.ConsumeIntegralInRange<std::size_t>(0, g_templates.size() - 1) : choice;
    const tabrix::Scope scope = fuzzedScope(in);

    tabrix::RawWorkbook wb = g_templates[edited].raw;
    applyEdits(in, wb);

    const QString dir = g_dir->path() + (folder ? QStringLiteral("/folder") : QStringLiteral("/single"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    for (std::size_t i = 0; i < g_templates.size(); ++i) {
        if (i == edited)
            writeFile(dir + "/" + g_templates[i].fileName, xlsOf(wb));
        else if (folder)
            writeFile(dir + "/" + g_templates[i].fileName, g_templates[i].bytes);
    }

    FindingSink sink;
    tabrix::check_run(sink, folder ? dir : dir + "/" + g_templates[edited].fileName, scope);
    return 0;
}
