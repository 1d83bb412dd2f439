// Where findings point: the places that dispatchers and checks attach to
// report lines, and how the command line shows and hands them out.
#include "check_run.h"
#include "support/check_calls.h"
#include "checks/parameters/check_25_31_formula.h"
#include "run.h"
#include "test_support.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::CliResult;
using tabrix::test::fixturePath;
using tabrix::test::runTabrixCheck;
using tabrix::test::PlacedLine;
using tabrix::test::RecordingSink;

namespace {

// The sample IDS folder: its formula mistake in form 25 stays put whatever
// other checks report.
QString sampleFolder()
{
    return tabrix::test::sourcePath(QStringLiteral("samples/ids"));
}

QString placesWorkbook()
{
    // Native separators are needed because findings are later compared with this exact string as
    // their workbook path.
    return QDir::toNativeSeparators(fixturePath(QStringLiteral("formula_places.xls")));
}

// Only the formula check, so that the test sees its places and nothing else.
Routing formulaOnlyRouting()
{
    Routing r;
    // Form 25 is the sole entry, with one check function in it, so a finding in the recorded lines
    // can be put down to that check.
    r.forms["25"] = FormChecks{nullptr,
                               {},
                               {{"check_25_31_formula", nullptr,
                                 check_25_31_formula::check}}};
    return r;
}

// Skipping empty parts drops the piece after the last line break. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value; a broken line therefore still adds an
// empty object and keeps the positions of the rest.
std::vector<QJsonObject> parseJsonLines(const QString &out)
{
    std::vector<QJsonObject> objects;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(doc.isObject()) << line.toStdString();
        objects.push_back(doc.object());
    }
    return objects;
}

} // namespace

TEST(Places, ColumnLettersAndQuietForm)
{
    // Columns count from 0 and the letters have no zero digit: 46 is 26 + 20, hence A then U, and
    // 255 is 26 + 8 * 26 + 21, hence IV, the last column of an .xls sheet.
    const std::pair<int, const char *> letters[] = {{0, "A"}, {10, "K"}, {25, "Z"}, {26, "AA"}, {46, "AU"}, {255, "IV"}, {-1, ""}};
    for (const auto &[column, expected] : letters)
        EXPECT_EQ(columnLetters(column), QString::fromLatin1(expected)) << column;

    // Sheet index and column count from 0, the row as shown on screen: column 12 is M and row 14
    // stays 14. The description keeps the file name and drops the folder.
    const Place cell{QStringLiteral("/ids/25单.xls"), QStringLiteral("接口数据单25 (2)"), 1, 14, 12};
    EXPECT_EQ(cell.describe(), QStringLiteral("‹25单.xls › 接口数据单25 (2) › M14›"));
    EXPECT_EQ(cell.at({0, -1}), cell); // unknown parts leave the place as it is
    Place rowOnly = cell;
    // With no column there is no cell name, so the description falls back to the row.
    rowOnly.column = -1;
    EXPECT_EQ(rowOnly.describe(), QStringLiteral("‹25单.xls › 接口数据单25 (2) › 第14行›"));
    EXPECT_EQ(Place{}.describe(), QString());
}

TEST(Places, FormulaFindingsPointAtTheirFormulaCell)
{
    RecordingSink sink;
    just_do_it(sink, placesWorkbook(), Scope{}, formulaOnlyRouting());

    struct Expected {
        const char *textStart;
        const char *sheet;
        int sheetIndex;
        int row;
    };
    // Rows as Excel shows them: after a merged record and an empty row, and
    // on a second sheet.
    const Expected expected[] = {
        {"公式中不含自变量x", "接口数据单25", 0, 10},
        {"路号为'2'，注入代号为'TM03'", "接口数据单25", 0, 13},
        {"路号为'0'，注入代号为'TM04'", "第二页", 1, 9},
    };
    const std::vector<PlacedLine> lines = sink.placedLines();
    // This has to stop the test on a mismatch: front, back and the index i + 1 below would read
    // past a shorter list.
    ASSERT_EQ(lines.size(), std::size(expected) + 2); // the workbook's start and end lines
    EXPECT_TRUE(lines.front().place.isEmpty());
    EXPECT_TRUE(lines.back().place.isEmpty());
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const PlacedLine &line = lines[i + 1];
        SCOPED_TRACE(line.text.toStdString());
        EXPECT_TRUE(line.text.startsWith(QString::fromUtf8(expected[i].textStart)));
        EXPECT_EQ(line.place.workbook, placesWorkbook());
        EXPECT_EQ(line.place.sheet, QString::fromUtf8(expected[i].sheet));
        EXPECT_EQ(line.place.sheetIndex, expected[i].sheetIndex);
        EXPECT_EQ(line.place.row, expected[i].row);
        EXPECT_EQ(columnLetters(line.place.column), QStringLiteral("K"));
    }
}

TEST(Places, JsonLinesCarryTextMarkupAndPlaceInRunOrder)
{
    const CliResult json = runTabrixCheck({"--json", sampleFolder()});
    const CliResult raw = runTabrixCheck({"--raw", sampleFolder()});
    ASSERT_EQ(json.exitCode, 0);
    ASSERT_EQ(raw.exitCode, 0);

    const std::vector<QJsonObject> objects = parseJsonLines(json.out);
    QString markups;
    for (const QJsonObject &o : objects) {
        // The keys must be there even where a line has no place; such values are null.
        for (const char *key : {"text", "markup", "workbook", "sheet", "sheet_index", "row", "column"})
            EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
        EXPECT_FALSE(o.contains(QLatin1String("failure")));
        markups += o.value("markup").toString() + QLatin1Char('\n');
    }
    // The markups in order are exactly the writes of --raw, which places
    // leave untouched.
    EXPECT_EQ(markups, raw.out);

    // Searching by text keeps the test from depending on how many lines other checks write before
    // this one.
    const auto finding = std::find_if(objects.begin(), objects.end(), [](const QJsonObject &o) {
        return o.value("text").toString().startsWith(QStringLiteral("路号为'6-7'，注入代号为'TMZ105'"));
    });
    // Dereferencing the end iterator below would be undefined, so a missing finding stops here.
    ASSERT_NE(finding, objects.end());
    EXPECT_TRUE(finding->value("workbook").toString().endsWith(QStringLiteral("25单_XX载荷平台遥测参数.xls")));
    EXPECT_TRUE(QDir::isAbsolutePath(finding->value("workbook").toString()));
    EXPECT_EQ(finding->value("sheet").toString(), QStringLiteral("接口数据单25 (2)"));
    EXPECT_EQ(finding->value("sheet_index").toInt(), 1);
    EXPECT_EQ(finding->value("row").toInt(), 13);
    EXPECT_EQ(finding->value("column").toString(), QStringLiteral("Z"));
    // Banners carry no place, and text is what a person reads.
    EXPECT_TRUE(objects[1].value("workbook").isNull());
    // isNull is false for an absent key, so this expects the key with an explicit null.
    EXPECT_TRUE(objects[1].value("row").isNull());
    EXPECT_EQ(objects[1].value("text").toString(), QStringLiteral("检索到IDS单号信息如下:"));
}

// A failed run still prints parseable lines, ends with exit code 1 and marks the failure in the
// last object alone.
TEST(Places, JsonFailureIsTheLastObject)
{
    const CliResult r = runTabrixCheck({"--json", fixturePath(QStringLiteral("dispatch/files/damaged.xls"))});
    EXPECT_EQ(r.exitCode, 1);
    const std::vector<QJsonObject> objects = parseJsonLines(r.out);
    // Two objects at least, so that something precedes the failure and the loop below has a line
    // to look at.
    ASSERT_GE(objects.size(), 2u);
    EXPECT_TRUE(objects.back().value("failure").toBool());
    EXPECT_FALSE(objects.back().value("text").toString().isEmpty());
    for (std::size_t i = 0; i + 1 < objects.size(); ++i)
        EXPECT_FALSE(objects[i].contains(QLatin1String("failure")));
}

// The place follows its line after two spaces and before the closing blank line; Z13 is the same
// cell that the JSON test finds as row 13, column Z.
TEST(Places, HumanOutputShowsThePlaceAfterTheLine)
{
    const CliResult r = runTabrixCheck({sampleFolder()});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("的错误原因：第3个字符是中文小括号'（'；第10个字符是中文小括号'）'；"
                                              "  ‹25单_XX载荷平台遥测参数.xls › 接口数据单25 (2) › Z13›\n\n")))
        << r.out.toStdString();
    // Lines without a place end as before.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n正在处理25单，共有3个表单\n\n")));
}
