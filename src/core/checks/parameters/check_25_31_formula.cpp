#include "checks/parameters/check_25_31_formula.h"
#include "checks/parameters/check_25_31.h"
#include "line_text.h"
#include "checks/form_sheets.h"

#include "format.h"
#include "formula/formula_translate.h"
#include "workbook.h"

namespace tabrix::check_25_31_formula {

namespace {

const QString kLuhaoLabel = QStringLiteral("路号(B)");
const QString kCodeLabel = QStringLiteral("参数代号");
const QString kFormulaLabel = QStringLiteral("转换公式");

// The parameter table begins one row lower in form 31, whose sheets carry
// packet header fields above it.
int tableBeginRow(const Workbook &workbook)
{
    return check_25_31::table_begin_row(workbook.formNumber().value_or(QString()));
}

QString cleanedFormula(QString formula)
{
    formula.remove(QLatin1Char('\r'));
    formula.remove(QLatin1Char(' '));
    return formula;
}

QString linePrefix(const QString &luhao, const QString &code, const QString &formula)
{
    return line_text(u"路号为'%1'，注入代号为'%2'的公式'%3'").arg(luhao, code, formula);
}

void checkRecord(ReportSink &sink, const Record &record)
{
    // Every line about this formula, the translator's warnings included,
    // points at its cell.
    const PlaceScope atFormula(sink, record.cell(kFormulaLabel));
    const QString luhao = record.text(kLuhaoLabel);
    const QString code = record.text(kCodeLabel);
    const QString formula = cleanedFormula(record.text(kFormulaLabel));
    if (isEmptyCellText(formula) || formula == QLatin1String("/"))
        return;
    if (!formula.contains(QLatin1Char('y')) && !formula.contains(QLatin1Char('Y'))) {
        sink.line(linePrefix(luhao, code, formula) + QStringLiteral("有问题"));
        return;
    }
    const formula::FormulaOutcome outcome = formula::idsFormula(sink, formula);
    if (outcome.right)
        return;
    // The description may quote program text with comparisons in it.
    sink.line(linePrefix(luhao, code, formula) + line_text(u"计算有错误: '%1'").arg(outcome.description));
    const QString hints = formula::where_error(formula);
    if (!hints.isEmpty())
        sink.line(QStringLiteral("&nbsp;&nbsp;<font color=tomato>智能推测上述公式可能的错误原因：") + hints
                  + QStringLiteral("</font>"));
}

} // namespace

void check(const CheckContext &ctx)
{
    ReportSink &sink = ctx.sink;
    const Workbook &workbook = ctx.workbook();
    const int beginRow = tableBeginRow(workbook);
    forEachFormSheet(sink, workbook, [&](int, const SheetGrid &grid, const Place &) {
        const Table &table = grid.table(beginRow);
        if (table.recordCount() == 0)
            return true;
        for (const QString &label : {kLuhaoLabel, kCodeLabel, kFormulaLabel})
            table.require(label);
        for (int i = 0; i < table.recordCount(); ++i)
            checkRecord(sink, table.record(i));
        return true;
    });
}

} // namespace tabrix::check_25_31_formula
