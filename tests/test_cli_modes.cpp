// Which options go with which mode of tabrix-check: the exact usage error of
// each refused combination (the first fault found is the one reported), and
// combinations that are accepted.
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using tabrix::test::CliResult;
using tabrix::test::runTabrixCheck;

namespace {

// Shared by the rows for showing, comparing, dumping and exporting: a findings option gets the
// same answer in each of these modes.
const char kFindingsOnlyForCheck[] = "--report、--accept、--reason、--new-only 和 --fail-on-findings 只能用于检查";
const char kShowAlone[] = "--show 只能与 --sheet、--cell 或 --row、--json 同时给出";
const char kDiffAlone[] = "--diff 只能与 --json 同时给出";
const char kDumpNoOutputMode[] = "--dump 不能与 --raw 或 --json 同时给出";

} // namespace

TEST(CliModes, RefusedCombinationsSayTheirFirstFault)
{
    // The message is UTF-8 and holds only the fault itself. The loop adds the prefix and the
    // closing hint that go with each error.
    struct Case {
        QStringList args;
        const char *message;
    };
    // A complete --show command with nothing wrong in it, so whatever a row appends is the cause
    // of the refusal.
    const QStringList show{"--show", "w.xls", "--sheet", "s", "--cell", "A1"};
    // Rows with several faults pin down which is told first. With --dump, --raw and --accept
    // together it is --raw that is named, and only without --raw the findings option. Reordering
    // the program's checks can therefore fail a row although every combination is still refused.
    const Case cases[] = {
        // Options that exclude each other in every mode.
        {{"--raw", "--json", "p"}, "--raw 与 --json 不能同时给出"},
        {show + QStringList{"--raw", "--json"}, "--raw 与 --json 不能同时给出"},
        // Showing cells.
        {show + QStringList{"--report", "r.html"}, kFindingsOnlyForCheck},
        {{"--sheet", "s"}, "--sheet、--cell 和 --row 只能与 --show 同时给出"},
        {{"--row", "3", "p"}, "--sheet、--cell 和 --row 只能与 --show 同时给出"},
        {{"--show", "w.xls", "--cell", "A1"}, "--show 缺少 --sheet 表单名"},
        {{"--show", "w.xls", "--raw"}, "--show 缺少 --sheet 表单名"},
        {{"--show", "w.xls", "--sheet", "s"}, "--show 须给出 --cell 或 --row 之一"},
        {show + QStringList{"--row", "2"}, "--show 须给出 --cell 或 --row 之一"},
        {{"--show", "w.xls", "--sheet", "s", "--cell", "1A"}, "不是单元格名称（应如 Z13）：'1A'"},
        {show + QStringList{"--raw"}, kShowAlone},
        {show + QStringList{"--disable", "luhao"}, kShowAlone},
        {show + QStringList{"--max-cap-len", "5"}, kShowAlone},
        {show + QStringList{"--dump", "d.xls"}, kShowAlone},
        {show + QStringList{"--export", "ccsds"}, kShowAlone},
        {show + QStringList{"p"}, kShowAlone},
        {show + QStringList{"--diff"}, kShowAlone},
        // Comparing two versions.
        {{"--diff", "a", "b", "--accept"}, kFindingsOnlyForCheck},
        {{"--diff", "a", "b", "--raw"}, kDiffAlone},
        {{"--diff", "a", "b", "--dump", "d.xls"}, kDiffAlone},
        {{"--diff", "a", "b", "--export", "page27"}, kDiffAlone},
        {{"--diff", "a", "b", "--max-cap-len", "3"}, kDiffAlone},
        {{"--diff", "a"}, "--diff 须给出旧版本和新版本两个路径"},
        {{"--diff", "a", "b", "c"}, "--diff 须给出旧版本和新版本两个路径"},
        // Dumping a workbook.
        {{"--dump", "d.xls", "--raw"}, kDumpNoOutputMode},
        {{"--dump", "d.xls", "--json"}, kDumpNoOutputMode},
        {{"--dump", "d.xls", "--raw", "--accept"}, kDumpNoOutputMode},
        {{"--dump", "d.xls", "--export", "ccsds"}, "--dump 不能与 --export 同时给出"},
        {{"--dump", "d.xls", "--accept"}, kFindingsOnlyForCheck},
        {{"--dump", "d.xls", "p"}, "--dump 不能与检查路径同时给出"},
        // Exporting.
        {{"--export", "ccsds", "--disable", "luhao", "p"}, "--export 不能与 --disable 或 --max-cap-len 同时给出"},
        {{"--export", "ccsds", "--disable", "luhao", "--accept", "p"},
         "--export 不能与 --disable 或 --max-cap-len 同时给出"},
        {{"--export", "ccsds", "--new-only", "p"}, kFindingsOnlyForCheck},
        {{"--export", "ccsds"}, "缺少要检查的路径"},
        {{"--export", "ccsds", "a", "b"}, "只能给出一个要检查的路径"},
        // Checking.
        {{"--reason", "why", "p"}, "--reason 只能与 --accept 同时给出"},
        {{"--new-only", "--raw", "p"}, "--new-only 不能与 --raw 同时给出（--raw 原样输出所有写出）"},
        {{"--report", "r.txt", "p"}, "检查报告的文件名须以 .xlsx 或 .html 结尾：'r.txt'"},
        {{"--reason", "why", "--report", "r.txt", "p"}, "--reason 只能与 --accept 同时给出"},
        {{}, "缺少要检查的路径"},
        {{"--disable", "luhao"}, "缺少要检查的路径"},
        {{"a", "b"}, "只能给出一个要检查的路径"},
        // Faults found while reading the arguments come first, in their order.
        {{"--bogus", "--version"}, "未知的选项：--bogus"},
        {{"--raw=1", "p"}, "未知的选项：--raw=1"},
        {{"--raw", "--json", "--export", "nosuch", "p"}, "未知的导出：'nosuch'（可用 ccsds、page31、page27）"},
        {{"--export", "ccsds", "--export", "page31", "p"}, "--export 只能给出一次"},
        {{"--show", "a", "--show", "b"}, "--show 只能给出一次"},
        {{"--row", "0"}, "行号应为 1 到 65536 之间的整数：'0'"},
    };
    for (const Case &c : cases) {
        // The expectations stand on the same lines for every case, so the trace is what tells
        // which arguments failed.
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = runTabrixCheck(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        // The whole of standard error is compared, so a second message after the first fault would
        // fail too.
        EXPECT_EQ(r.err, QStringLiteral("用法错误：") + QString::fromUtf8(c.message) + QStringLiteral("\n请用 --help 查看用法。\n"));
    }
}

// Accepted combinations run their mode; none of them is a usage error. The
// paths name nothing, so each mode ends quickly with its own answer.
TEST(CliModes, AcceptedCombinationsRunTheirMode)
{
    // No message is kept here, since the answer differs from mode to mode; the loop only requires
    // that it is not a usage error.
    struct Case {
        QStringList args;
        int exitCode;
    };
    // Some rows depend on how arguments are read. --version ends the reading before --bogus is
    // reached, whereas the reverse order is refused in the test above. --max-cap-len=-7 passes a
    // negative number, and after -- the word --raw is a path.
    const Case cases[] = {
        {{"--help", "--raw", "--json"}, 0},
        {{"--version", "--bogus"}, 0},
        {{"--raw", "--disable", "luhao,caption", "--max-cap-len", "5", "missing"}, 2},
        {{"--json", "--disable=formula", "--max-cap-len=-7", "missing"}, 2},
        {{"--report", "r.html", "--accept", "--reason", "why", "--new-only", "--fail-on-findings", "missing"}, 2},
        {{"--json", "--export", "ccsds", "missing"}, 2},
        {{"--raw", "--export=page27", "missing"}, 2},
        {{"--dump", "missing.xls"}, 2},
        {{"--dump", "missing.xls", "--disable", "luhao"}, 2},
        {{"--json", "--show", "missing.xls", "--sheet", "s", "--row", "2"}, 2},
        {{"--show=missing.xls", "--sheet=s", "--cell=B3"}, 2},
        {{"--json", "--diff", "old", "new"}, 2},
        {{"--", "--raw"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Each case runs in a new, empty folder, so names such as "missing" or "old" cannot exist
        // there, and a file written under a relative name like r.html would be removed with the
        // folder.
        const QTemporaryDir work;
        const CliResult r = runTabrixCheck(c.args, work.path());
        // A path that does not exist gives 2, the same status as a usage error. The status alone
        // cannot tell them apart, so the start of the message is checked as well.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_FALSE(r.err.startsWith(QStringLiteral("用法错误："))) << r.err.toStdString();
    }
}
