/*
 * Runs the formula check on workbook files loaded from the fixtures and compares everything it
 * reports, in order. The lines are gathered in a recording sink, and the evaluator's own wording
 * is cut out before they are compared with expected lines built by small helpers. Tests that
 * expect a Failure, or that must see the uncut wording, call the check directly instead.
 */
#include "checks/parameters/check_25_31_formula.h"
#include "support/check_calls.h"

#include "errors.h"
#include "test_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using tabrix::test::fixturePath;
using tabrix::test::RecordingSink;

namespace {

// The evaluator words its own failure descriptions; the check only promises
// to quote one. Error lines are compared with the description replaced by
// "…", after making sure it is there.
QStringList withDescriptionsElided(const QStringList &lines)
{
    // The description must have at least one character. A line with an empty one does not match,
    // keeps its text and so fails the comparison with "…".
    static const QRegularExpression errorLine(QStringLiteral("^(.*计算有错误: ')(.+)'$"));
    QStringList out;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = errorLine.match(line);
        out << (m.hasMatch() ? m.captured(1) + QStringLiteral("…'") : line);
    }
    return out;
}

QStringList checkLines(const QString &fixture)
{
    RecordingSink sink;
    tabrix::check_25_31_formula::check(tabrix::CheckContext(sink, tabrix::Scope{}, tabrix::loadWorkbook(fixturePath(fixture))));
    return withDescriptionsElided(sink.lines());
}

QString errorLine(const QString &luhao, const QString &code, const QString &formula)
{
    // The three texts go into one arg call, so a percent sign and digit inside a formula is not
    // taken for a placeholder. Formulas are passed as they appear in the line, with > written as
    // &gt;.
    return QStringLiteral("路号为'%1'，注入代号为'%2'的公式'%3'计算有错误: '…'").arg(luhao, code, formula);
}

QString hintLine(const QString &hints)
{
    return QStringLiteral("&nbsp;&nbsp;<font color=tomato>智能推测上述公式可能的错误原因：%1</font>").arg(hints);
}

QString logWarning(const QString &formula)
{
    return QStringLiteral("公式'%1'中出现'log'，请确认是否为'ln', '(2)log'或'(10)log'").arg(formula);
}

// This line quotes no formula, so its position in the expected list is what ties it to one.
const QString kNoX = QStringLiteral("公式中不含自变量x");

} // namespace

TEST(CheckFormula, ReportsEveryFormulaThatCannotBeEvaluated)
{
    // A hint comes straight after the error it explains. Its character positions count from 1: in
    // y=（x+1）*2 the full-width brackets are characters 3 and 7.
    const QStringList expected = {
        kNoX, // y=5
        errorLine("2", "TM03", "y=1/(x-1)"),
        errorLine("3", "TM04", "y=ln(x-1)"),
        logWarning("y=(2)log(x)"),
        errorLine("9", "TM10", "x&gt;0:y=1#x&lt;=0:y=0"),
        errorLine("10", "TM11", "y=（x+1）*2"),
        hintLine("第3个字符是中文小括号'（'；第7个字符是中文小括号'）'；"),
        errorLine("11", "TM12", "y=(x+1*2"),
        hintLine("公式中左小括号'('有1个，而右小括号')'却有0个"),
        "路号为'12'，注入代号为'TM13'的公式'0.5*x'有问题",
        errorLine("15-16", "TM16", "y=1/(x-1)"), // carriage return and spaces removed
        kNoX,
        logWarning("y=5*log(2)"),
        errorLine("18", "TM18", "y=(x&lt;1"),
        hintLine("公式中左小括号'('有1个，而右小括号')'却有0个"),
        // the sheet without records is passed over; the third sheet is checked
        errorLine("0", "TM31", "y=x**"),
    };
    EXPECT_EQ(checkLines("formula_form25.xls"), expected);
}

TEST(CheckFormula, EndsAtTheFirstSheetThatIsNotFormWide)
{
    const QStringList expected = {
        "路号为'0'，注入代号为'TM01'的公式'0.5*x'有问题",
        "不是正确的IDS表格",
    };
    EXPECT_EQ(checkLines("formula_narrow_second_sheet.xls"), expected);
}

TEST(CheckFormula, Form31TableBeginsBelowThePacketHeader)
{
    EXPECT_EQ(checkLines("formula_form31.xls"), QStringList{errorLine("1", "TM02", "y=1/(x-1)")});
}

TEST(CheckFormula, UnusableTablesEndTheRun)
{
    for (const char *fixture : {"formula_missing_column.xls", "formula_nothing_below_begin_row.xls"}) {
        RecordingSink sink;
        EXPECT_THROW(tabrix::check_25_31_formula::check(tabrix::CheckContext(sink, tabrix::Scope{}, tabrix::loadWorkbook(fixturePath(fixture)))), tabrix::Failure)
            << fixture;
    }
}

TEST(CheckFormula, QuotedFormulasAndDescriptionsKeepTheirAngleBracketsEscaped)
{
    RecordingSink sink;
    tabrix::check_25_31_formula::check(tabrix::CheckContext(sink, tabrix::Scope{}, tabrix::loadWorkbook(fixturePath("formula_form25.xls"))));
    // The sink's lines are read uncut, so the evaluator's descriptions are tested too. Each is
    // copied because the check's own font tags, the one markup allowed here, are removed first.
    for (QString line : sink.lines()) {
        line.remove(QStringLiteral("<font color=tomato>")).remove(QStringLiteral("</font>"));
        EXPECT_FALSE(line.contains(QLatin1Char('<')) || line.contains(QLatin1Char('>'))) << line.toStdString();
    }
}
