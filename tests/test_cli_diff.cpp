// tabrix-check --diff on two versions of the sample folder: the old one as
// it is, the new one re-saved by another writer with five known edits.
#include "test_support.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::CliResult;
using tabrix::test::runTabrixCheck;

namespace {

// Without a workbook the result is the version's folder. The path has forward slashes, so tests
// that compare it with program output convert it to native separators first.
QString versionPath(const char *side, const char *workbook = nullptr)
{
    QString path = test::fixturePath(QStringLiteral("diff/") + QString::fromUtf8(side));
    if (workbook)
        path += QLatin1Char('/') + QString::fromUtf8(workbook);
    return path;
}

const char k25[] = "25单_XX载荷平台遥测参数.xls";
const char k29[] = "29单_XX载荷数据包列表.xls";

// The expected lines without their places: only the edits, nothing of the
// re-save.
const QStringList kExpectedLines = {
    QStringLiteral("25单"),
    QStringLiteral("  修改 'TMZ105/1' 的转换公式：'y=（x-2048）*0.0625' → 'y=x*0.5'"),
    QStringLiteral("  删除 'TMZ107/1'"),
    QStringLiteral("  新增 'TMZ108/1'"),
    QStringLiteral("27.1单"),
    QStringLiteral("  修改 '0423-A1-C1-01' 的注入代号：'0423-A1-C1-01' → '0423-A1-C1-01 '"),
    QStringLiteral("29单"),
    QStringLiteral("  移动 'TMPK02'：接口数据单29 第11行 → 接口数据单29 第10行"),
    QStringLiteral("  移动 'TMPK01'：接口数据单29 第10行 → 接口数据单29 第11行"),
    QStringLiteral("30单"),
    QStringLiteral("  修改 'TMPK01 › SEG0101' 的结束字节：'15' → '99'"),
    QStringLiteral("共有7处差别"),
};

// A line without the places that follow it ("  旧‹…›  新‹…›").
QString withoutPlaces(const QString &line)
{
    // The old place comes first when a line has both, so it is looked for first; cutting at the
    // new one would leave the old one standing. An added row has only the new place, and headings
    // and the total have neither and are returned whole. The two leading blanks belong to the
    // mark, so none are left at the end.
    const int at = line.indexOf(QStringLiteral("  旧‹"));
    const int atNew = line.indexOf(QStringLiteral("  新‹"));
    const int cut = at >= 0 ? at : atNew;
    return cut >= 0 ? line.left(cut) : line;
}

} // namespace

TEST(CliDiff, SampleFolderWithKnownEdits)
{
    const CliResult r = runTabrixCheck({QStringLiteral("--diff"), versionPath("old"), versionPath("new")});
    // Status 1 means that differences were found, not that the run failed.
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.err);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = withoutPlaces(line);
    // Twelve lines: four form headings, seven differences and the total. Two rows that change
    // places count as two moves.
    EXPECT_EQ(lines, kExpectedLines);
    // Each line names both places, old first.
    EXPECT_TRUE(r.out.contains(QStringLiteral("旧‹25单_XX载荷平台遥测参数.xls › 接口数据单25 (2) › Z13›  "
                                              "新‹25单_XX载荷平台遥测参数.xls › 接口数据单25 (2) › Z13›")))
        << qPrintable(r.out);
    // A removed row has only an old place, given as a row and not as a cell. The line break at the
    // end shows that no new place follows.
    EXPECT_TRUE(r.out.contains(QStringLiteral("  删除 'TMZ107/1'  旧‹25单_XX载荷平台遥测参数.xls › 接口数据单25 (2) › 第15行›\n")));
}

TEST(CliDiff, JsonObjectsParseBack)
{
    const CliResult r =
        runTabrixCheck({QStringLiteral("--json"), QStringLiteral("--diff"), versionPath("old"), versionPath("new")});
    EXPECT_EQ(r.exitCode, 1);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The JSON output has neither headings nor a total, so the seven differences are all there is.
    // This has to be an ASSERT, as lines are taken by index below.
    ASSERT_EQ(lines.size(), 7);
    QStringList changes;
    for (const QString &line : lines) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(line);
        // QJsonObject returns its keys sorted, hence the alphabetical list. Every object carries
        // all eight keys, whatever the kind of change.
        EXPECT_EQ(o.keys(), (QStringList{"change", "field", "form", "key", "new", "new_place", "old", "old_place"}));
        changes << o[QStringLiteral("form")].toString() + QLatin1Char(' ') + o[QStringLiteral("change")].toString();
    }
    EXPECT_EQ(changes, (QStringList{"25 changed", "25 removed", "25 added", "27.1 changed", "29 moved", "29 moved",
                                    "30 changed"}));

    const QJsonObject changed = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(changed[QStringLiteral("key")].toString(), QStringLiteral("TMZ105/1"));
    EXPECT_EQ(changed[QStringLiteral("field")].toString(), QStringLiteral("转换公式"));
    EXPECT_EQ(changed[QStringLiteral("new")].toString(), QStringLiteral("y=x*0.5"));
    const QJsonObject place = changed[QStringLiteral("new_place")].toObject();
    // The workbook is given here by its full native path, where the text output shows only the
    // file name.
    EXPECT_EQ(place[QStringLiteral("workbook")].toString(), QDir::toNativeSeparators(versionPath("new", k25)));
    EXPECT_EQ(place[QStringLiteral("sheet")].toString(), QStringLiteral("接口数据单25 (2)"));
    EXPECT_EQ(place[QStringLiteral("sheet_index")].toInt(), 1);
    // Row and column together are the cell Z13 of the text output, so the row counts from 1.
    EXPECT_EQ(place[QStringLiteral("row")].toInt(), 13);
    EXPECT_EQ(place[QStringLiteral("column")].toString(), QStringLiteral("Z"));

    const QJsonObject removed = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    // isNull() is false for a key that is absent, so this also proves that the key is written with
    // an explicit null. The column is null in the old place because a whole row was removed.
    EXPECT_TRUE(removed[QStringLiteral("field")].isNull());
    EXPECT_TRUE(removed[QStringLiteral("new_place")].isNull());
    EXPECT_TRUE(removed[QStringLiteral("old_place")].toObject()[QStringLiteral("column")].isNull());
}

TEST(CliDiff, ExitStatuses)
{
    // Must outlive the loop below: the directory is deleted together with this object, and one
    // case passes its path to the program.
    QTemporaryDir empty;
    // The statuses are 0 for no difference, 1 for differences and 2 for a comparison that cannot
    // be made. A null text means that the stream is not looked at, not that it has to be empty.
    // Against an empty folder, the entries of the old version are reported as removed.
    const struct {
        const char *name;
        QStringList args;
        int exitCode;
        const char *out; // a text the output holds, or nothing
        const char *err; // a text the error output holds, or nothing
    } cases[] = {
        {"same folder", {"--diff", versionPath("old"), versionPath("old")}, 0, "两个版本没有差别", nullptr},
        {"two workbooks of one form", {"--diff", versionPath("old", k25), versionPath("new", k25)}, 1, "共有3处差别",
         nullptr},
        {"a folder against an empty one", {"--diff", versionPath("old"), empty.path()}, 1, "删除 'TMPK01'", nullptr},
        {"missing new path", {"--diff", versionPath("old"), versionPath("nothing")}, 2, nullptr, "不存在路径"},
        {"folder against workbook", {"--diff", versionPath("old"), versionPath("new", k25)}, 2, nullptr,
         "只能对比两个文件夹或同一单的两个工作簿"},
        {"workbooks of two forms", {"--diff", versionPath("old", k25), versionPath("new", k29)}, 2, nullptr,
         "两个工作簿不是同一单"},
        {"one path only", {"--diff", versionPath("old")}, 2, nullptr, "--diff 须给出旧版本和新版本两个路径"},
        {"with --raw", {"--raw", "--diff", versionPath("old"), versionPath("new")}, 2, nullptr, "--diff 只能与 --json"},
    };
    for (const auto &c : cases) {
        // Names the case in each failure below, since all of them share the same expectations.
        SCOPED_TRACE(c.name);
        const CliResult r = runTabrixCheck(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << qPrintable(r.out) << qPrintable(r.err);
        if (c.out) {
            EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.out))) << qPrintable(r.out);
        }
        if (c.err) {
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << qPrintable(r.err);
        }
    }
}

// The sample folder opened and saved again by LibreOffice, as a user's
// spreadsheet program writes it: nothing a check would see has changed, so
// neither the comparison nor the check run tells the two apart.
TEST(CliDiff, ReSavedBySpreadsheetProgramShowsNothing)
{
    // Native separators, as the program prints paths that way; otherwise the replacement further
    // down would not find the folder in the output on Windows.
    const QString samples = QDir::toNativeSeparators(test::sourcePath(QStringLiteral("samples/ids")));
    const QString resaved = QDir::toNativeSeparators(versionPath("libreoffice"));
    const CliResult compared = runTabrixCheck({QStringLiteral("--diff"), samples, resaved});
    EXPECT_EQ(compared.exitCode, 0) << qPrintable(compared.out) << qPrintable(compared.err);
    EXPECT_EQ(compared.out, QStringLiteral("两个版本没有差别\n"));

    CliResult original = runTabrixCheck({QStringLiteral("--raw"), samples});
    CliResult again = runTabrixCheck({QStringLiteral("--raw"), resaved});
    // The raw output names the folder that was checked, which differs between the two runs. With
    // both replaced by one placeholder, any difference that remains comes from the workbooks.
    original.out.replace(samples, QStringLiteral("{FOLDER}"));
    again.out.replace(resaved, QStringLiteral("{FOLDER}"));
    EXPECT_TRUE(again.out == original.out) << qPrintable(again.out);
}
