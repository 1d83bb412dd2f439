#include "checks/parameters/check_25_31_formula.h"
#include "checks/parameters/check_25_31.h"
#include "checks/parameters/range_proof.h"
#include "line_text.h"
#include "form_sheets.h"

#include "format.h"
#include "formula/formula_translate.h"
#include "workbook.h"

#include <QHash>
#include <vector>

namespace tabrix::check_25_31_formula {

namespace {

const QString kLuhaoLabel = QStringLiteral("路号(B)");
const QString kCodeLabel = QStringLiteral("参数代号");
const QString kFormulaLabel = QStringLiteral("转换公式");

// The formula without carriage returns and spaces; most have none and are
// taken as they are.
QString cleanedFormula(const QString &formula)
{
    if (!range_proof::may_hold_cr_or_space(formula))
        return formula;
    QString cleaned = formula;
    cleaned.remove(QLatin1Char('\r'));
    cleaned.remove(QLatin1Char(' '));
    return cleaned;
}

QString linePrefix(const QString &luhao, const QString &code, const QString &formula)
{
    return line_text(u"路号为'%1'，注入代号为'%2'的公式'%3'").arg(luhao, code, formula);
}

// Passes writes on to another sink and keeps the text of each line.
class LineRecorder : public ReportSink {
public:
    explicit LineRecorder(ReportSink &target) : target_(target) {}
    void write(const QString &text, const Place &place) override
    {
        target_.write(text, place);
        current_ += text;
    }
    void endLine(const Place &place) override
    {
        target_.endLine(place);
        lines_.push_back(std::move(current_));
        current_.clear();
    }
    const std::vector<QString> &lines() const { return lines_; }

private:
    ReportSink &target_;
    QString current_;
    std::vector<QString> lines_;
};

// A workbook uses few distinct formulas, one conversion for many
// parameters: each is translated and evaluated once per check. The lines
// the translation writes (its warnings) are written again, at the place of
// the work in progress, wherever the formula comes back.
class FormulaOutcomes {
public:
    formula::FormulaOutcome of(ReportSink &sink, const QString &formula)
    {
        const auto known = known_.constFind(formula);
        if (known != known_.cend()) {
            for (const QString &line : known->lines)
                sink.line(line);
            return known->outcome;
        }
        LineRecorder recorder(sink);
        const PlaceScope here(recorder, sink.context());
        const formula::FormulaOutcome outcome = formula::idsFormula(recorder, formula);
        known_.insert(formula, {outcome, recorder.lines()});
        return outcome;
    }

private:
    struct Known {
        formula::FormulaOutcome outcome;
        std::vector<QString> lines;
    };
    QHash<QString, Known> known_;
};

// The columns each record is read from.
struct Columns {
    explicit Columns(const Table &t) : luhao(t, kLuhaoLabel), code(t, kCodeLabel), formula(t, kFormulaLabel) {}
    LabelColumn luhao, code, formula;
};

void checkRecord(ReportSink &sink, FormulaOutcomes &outcomes, Columns &columns, const Record &record)
{
    // Every line about this formula, the translator's warnings included,
    // points at its cell.
    const PlaceScope atFormula(sink, columns.formula.cell(record));
    const QString &luhao = columns.luhao.text(record);
    const QString &code = columns.code.text(record);
    const QString formula = cleanedFormula(columns.formula.text(record));
    if (isEmptyCellText(formula) || formula == QLatin1String("/"))
        return;
    if (!formula.contains(QLatin1Char('y')) && !formula.contains(QLatin1Char('Y'))) {
        sink.line(linePrefix(luhao, code, formula) + QStringLiteral("有问题"));
        return;
    }
    const formula::FormulaOutcome outcome = outcomes.of(sink, formula);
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
    const int beginRow = check_25_31::table_begin_row(ctx.form());
    FormulaOutcomes outcomes;
    forEachFormSheet(sink, workbook, [&](int, const SheetGrid &grid, const Place &) {
        const Table &table = grid.table(beginRow);
        if (table.recordCount() == 0)
            return true;
        for (const QString &label : {kLuhaoLabel, kCodeLabel, kFormulaLabel})
            table.require(label);
        Columns columns(table);
        for (int i = 0; i < table.recordCount(); ++i)
            checkRecord(sink, outcomes, columns, table.record(i));
        return true;
    });
}

} // namespace tabrix::check_25_31_formula
