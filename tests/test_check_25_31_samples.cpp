// The sample workbooks of forms 25 and 31 (samples/ids, described in
// samples/README.md) give exactly their deliberate mistakes, in routing
// order: the sheet check on every sheet, then the bit continuity check,
// then the formula check.
#include "run.h"

#include "test_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;

namespace {

// The formula evaluator words its own error descriptions: shown as "…".
QString elided(const QString &line)
{
    static const QRegularExpression error(QStringLiteral("^(.*计算有错误: ')(.+)'$"));
    const QRegularExpressionMatch m = error.match(line);
    return m.hasMatch() ? m.captured(1) + QStringLiteral("…'") : line;
}

struct SampleRun {
    QStringList lines;
    std::vector<test::PlacedLine> placed;
};

SampleRun checkSample(const QString &file)
{
    RecordingSink sink;
    just_do_it(sink, test::sourcePath(QStringLiteral("samples/ids/") + file), Scope{});
    SampleRun run{{}, sink.placedLines()};
    for (const QString &line : sink.lines())
        run.lines << elided(line);
    return run;
}

const test::PlacedLine &placedLine(const SampleRun &run, const QString &text)
{
    const auto it = std::find_if(run.placed.begin(), run.placed.end(),
                                 [&](const test::PlacedLine &l) { return l.text == text; });
    EXPECT_NE(it, run.placed.end()) << text.toStdString();
    return *it;
}

} // namespace

TEST(ParameterSamples, Form25GivesOnlyItsMisplacedBitFieldAndItsFormula)
{
    const SampleRun run = checkSample(QStringLiteral("25单_XX载荷平台遥测参数.xls"));
    const QString misplaced = "参数代号'TMZ202'的起始位'1'与结束位'3'错位";
    EXPECT_EQ(run.lines,
              (QStringList{"<font color=#fba9d5 size=5>正在处理25单，共有3个表单</font>", misplaced,
                           "路号为'6-7'，注入代号为'TMZ105'的公式'y=（x-2048）*0.0625'计算有错误: '…'",
                           "&nbsp;&nbsp;<font color=tomato>智能推测上述公式可能的错误原因：第3个字符是中文小括号'（'；"
                           "第10个字符是中文小括号'）'；</font>",
                           "<font color=#03F0D4 size=5>检查25单完成！</font>"}));
    // The third field of TMZ202 (after four rows of TMZ201) on sheet 3;
    // 起始位 stands in column N.
    const Place place = placedLine(run, misplaced).place;
    EXPECT_EQ(place.sheetIndex, 2);
    EXPECT_EQ(place.row, 6 + 1 + 6 + 2);
    EXPECT_EQ(place.column, 13);
}

TEST(ParameterSamples, Form31GivesOnlyTheMissingSpareByteAndItsFormula)
{
    const SampleRun run = checkSample(QStringLiteral("31单_XX载荷遥测源包参数.xls"));
    const QString total = "包代号'TMPK01'所属数据段'电源分系统遥测'的数据长度'24'与路号总字节数'23'不匹配";
    const QString gap = "参数代号'TM0102/17-17/1'路号'17-17'与上一个参数代号'TM0102/14-15/1'的路号'14-15'不连续";
    EXPECT_EQ(run.lines,
              (QStringList{"<font color=#fba9d5 size=5>正在处理31单，共有7个表单</font>", total, gap,
                           "路号为'14-15'，注入代号为'TM0103/14-15'的公式'y=10000*x/(1-x)'计算有错误: '…'",
                           "<font color=#03F0D4 size=5>检查31单完成！</font>"}));
    // Sheet 2: the header's data length in AF7; 17-17 is the tenth record,
    // its 路号 in column J.
    const Place totalPlace = placedLine(run, total).place;
    EXPECT_EQ(totalPlace.sheetIndex, 1);
    EXPECT_EQ(totalPlace.row, 7);
    EXPECT_EQ(totalPlace.column, 31);
    const Place gapPlace = placedLine(run, gap).place;
    EXPECT_EQ(gapPlace.row, 7 + 1 + 9 + 2);
    EXPECT_EQ(gapPlace.column, 9);
}
