// The packet checks inside whole check runs: the sample folder gives exactly
// its two deliberate packet mistakes, and packet forms that disagree in every
// way end each check and each run either normally or with one failure line.
#include "check_run.h"
#include "support/check_calls.h"
#include "checks/packets/check_30.h"
#include "checks/joint/sim_check_29_30.h"
#include "checks/joint/sim_check_30_31.h"
#include "errors.h"
#include "packet_forms.h"
#include "run.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace tabrix;
using namespace tabrix::test::packets;
using tabrix::test::RecordingSink;
using tabrix::test::sourcePath;

namespace {

// The standard routing with every check but the packet checks left out.
Routing packetChecksOnly()
{
    // Edits a copy of the standard table. Emptied entries stay in their places, so the run still
    // walks those steps and writes their start and finish lines, as form 31 shows in the expected
    // output below.
    Routing routing = Routing::standard();
    for (auto &[form, checks] : routing.forms) {
        if (form != QLatin1String("30"))
            checks.perSheet = {};
        // Workbook-wide checks are emptied for form 30 too; only its per-sheet check remains.
        for (WorkbookWideCheck &c : checks.workbookWide)
            c.run = {};
    }
    // Joint checks are picked by name, so renaming one of these two would silently empty it here
    // and the sample test would then miss its lines.
    for (FolderStep &step : routing.folderSteps)
        for (JointCheck &joint : step.joint)
            if (QString::fromLatin1(joint.name) != QLatin1String("sim_check_29_30")
                && QString::fromLatin1(joint.name) != QLatin1String("sim_check_30_31"))
                joint.run = {};
    return routing;
}

} // namespace

TEST(PacketChecksInAFolderRun, SampleFolderGivesItsTwoPacketMistakes)
{
    RecordingSink sink;
    // An unfinished run stops the test here, before its partial lines are compared.
    ASSERT_EQ(check_run(sink, sourcePath(QStringLiteral("samples/ids")), Scope{}, packetChecksOnly()),
              CheckRunEnd::Completed);
    const QStringList lines = sink.lines();
    const QString form30Start = QStringLiteral("<font color=#fba9d5 size=5>正在处理30单，共有3个表单</font>");
    // Comparison starts at form 30, which leaves out the earlier lines with their
    // machine-dependent paths. indexOf gives -1 when the line is absent, so the assertion must
    // come before mid().
    const int from = int(lines.indexOf(form30Start));
    ASSERT_GE(from, 0);
    const QString step = QStringLiteral("=~").repeated(50);
    // Two mistakes give four lines. The length 22 of SEG0103 shows in form 30 alone and again
    // against form 31, where the third length is 24. The identifier of TMPK02 is reported once
    // from each side, 30 against 29 and 29 against 30.
    const QStringList expected = {
        form30Start,
        "'接口数据单30'的数据段名称'载荷控制器温度'&数据段代号'SEG0103'的数据段长度'22'错误",
        "<font color=#03F0D4 size=5>检查30单完成！</font>",
        step,
        "<font color=#fba9d5 size=5>正在处理31单，共有7个表单</font>",
        "<font color=#03F0D4 size=5>检查31单完成！</font>",
        step,
        "正在同时处理29单(共有2个表单)和30单(共有3个表单)",
        "30单包代号'TMPK02'的包标识'0B21H'与29单包代号'TMPK02'的包标识'0B22H'信息不吻合",
        "29单包代号'TMPK02'的包标识'0B22H'与30单包代号'TMPK02'的包标识'0B21H'信息不吻合",
        "同时检查29单和30单完成！",
        step,
        "正在同时处理30单(共有3个表单)和31单(共有7个表单)",
        "31单包代号'TMPK01'的包长度'['16', '24', '24']'与30单包代号'TMPK01'的包长度'['16', '24', '22']'信息不吻合，"
        "差值是第[3]的位置",
        "同时检查30单和31单完成！",
        QStringLiteral("~~").repeated(50),
    };
    EXPECT_EQ(lines.mid(from, expected.size()), expected);
}

namespace {

// Small packet forms that disagree at random: codes missing on either side,
// repeated codes, lengths that are no numbers, numbers typed as numbers,
// cells missing, columns dropped, sheets cut short or made too wide, titles
// and sheet names of other forms.
class PacketChaos {
public:
    // The seed fixes the random sequence, so a failing seed can be run again with the same build.
    // Every draw moves the sequence on: adding or reordering one changes all later sheets of that
    // seed. Another standard library may map the same seed to other values.
    explicit PacketChaos(unsigned seed) : rng_(seed) {}

    std::vector<Sheet> form29()
    {
        std::vector<Sheet> sheets;
        // The bound is drawn once, in the initialiser; drawn in the condition it would change on
        // each pass. Zero sheets is a valid result, and the caller then writes no workbook.
        for (int i = 0, n = count(0, 3); i < n; ++i) {
            std::vector<Packet> packets;
            for (int k = 0, m = count(0, 4); k < m; ++k)
                packets.push_back({code(), text(), length()});
            sheets.push_back(damaged(form29Sheet(sheetName(maybeOtherForm("29"), i), packets)));
        }
        return sheets;
    }

    std::vector<Sheet> form30()
    {
        std::vector<Sheet> sheets;
        for (int i = 0, n = count(0, 4); i < n; ++i) {
            std::vector<Segment> segments;
            // One sheet in ten has no records at all.
            for (int k = 0, m = chance(90) ? count(1, 4) : 0; k < m; ++k)
                segments.push_back({offset(), offset(), offset(), text(), text()});
            Sheet s = form30Sheet(sheetName(maybeOtherForm("30"), i), code(), text(), offset(), segments);
            // Row -1 is the title row above the grid. The replacements include another form's
            // title, full-width digits, a number and an empty cell.
            if (chance(10))
                s.set(-1, 0, pick({"", "30", "接口数据单3", "接口数据单29　数据包列表", "３０", 30, Value::none()}));
            sheets.push_back(damaged(s));
        }
        return sheets;
    }

    std::vector<Sheet> form31()
    {
        std::vector<Sheet> sheets;
        for (int i = 0, n = count(0, 5); i < n; ++i)
            sheets.push_back(damaged(form31Sheet(sheetName(maybeOtherForm("31"), i), code(), length())));
        return sheets;
    }

private:
    // Both bounds are inclusive, and lo must not exceed hi.
    int count(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // count gives 0 to 99, so chance(8) is true for the eight values 0 to 7.
    bool chance(int percent) { return count(0, 99) < percent; }
    Value pick(std::initializer_list<Value> values)
    {
        // Returned by value, because the list's elements do not outlive the call. The list must
        // not be empty, or the upper bound would be -1.
        return *(values.begin() + count(0, int(values.size()) - 1));
    }

    QString maybeOtherForm(const char *form) { return chance(8) ? QStringLiteral("31") : QString::fromLatin1(form); }
    // "P01" is listed twice, so two draws in ten give it; this makes repeated codes and matches
    // between forms common.
    Value code() { return pick({"P01", "P01", "P02", "P03", "P 01", "", " ", "<P>", 1, Value::none()}); }
    Value text() { return pick({"A", "0B21H", "nan", "", "it's", Value::none(), 7.5}); }
    Value length()
    {
        // Covers zero, negative, decimal and exponent forms, a value beyond 64 bits, full-width
        // digits, blanks and a real number cell.
        return pick({"0", "15", "16", "31", "16.0", "-3", "1e3", "x", "", " ", "99999999999999999999999", ".5",
                     "１６", 16, Value::none()});
    }

    // Mostly readable byte offsets, so that runs also get past the layout
    // check to the joint checks.
    Value offset() { return chance(92) ? pick({"0", "15", "16", "31", "32", "47"}) : length(); }

    // The four kinds of damage are drawn separately and can meet in one sheet. About 73 percent of
    // sheets get none: 0.94 x 0.96 x 0.85 x 0.95. Widening comes last, so that dropping a column
    // or cutting rows cannot undo it.
    Sheet damaged(Sheet s)
    {
        if (chance(6))
            s.dropColumn(count(0, 50));
        if (chance(4))
            s.cutFrom(count(0, 10));
        if (chance(15))
            s.set(count(-1, 12), count(0, 50), length());
        if (chance(5))
            s.set(count(0, 12), 47, "");
        return s;
    }

    std::mt19937 rng_;
};

// Runs `work`: it must return or end with a Failure, nothing else.
template <typename Work>
void completesOrFails(Work &&work, const QString &what)
{
    // Handlers are tried in order, so Failure has to stand before the general one, which records a
    // test failure. A crash or a hang is not caught here and shows as the test program dying or
    // never ending.
    try {
        work();
    } catch (const Failure &) {
    } catch (const std::exception &e) {
        ADD_FAILURE() << what.toStdString() << ": " << e.what();
    }
}

} // namespace

TEST(PacketChecksInAFolderRun, FormsThatDisagreeInEveryWayNeverCrashOrHang)
{
    QTemporaryDir dir;
    const QString path29 = dir.filePath(QStringLiteral("29.xls"));
    const QString path30 = dir.filePath(QStringLiteral("30.xls"));
    const QString path31 = dir.filePath(QStringLiteral("31.xls"));
    for (unsigned seed = 1; seed <= 150; ++seed) {
        PacketChaos chaos(seed);
        const QString what = QStringLiteral("seed %1").arg(seed);
        // The three paths are reused for every seed; a workbook left from the last seed would
        // otherwise be read when this seed draws no sheets for that form.
        QFile::remove(path29);
        QFile::remove(path30);
        QFile::remove(path31);
        // An empty form is left out of the folder: a workbook needs a sheet.
        for (const auto &[path, sheets] :
             {std::pair{path29, chaos.form29()}, std::pair{path30, chaos.form30()}, std::pair{path31, chaos.form31()}}) {
            if (!sheets.empty()) {
                ASSERT_TRUE(writeXls(path, sheets)) << what.toStdString();
            }
        }

        RecordingSink sink;
        // Each direct check below needs form 30, so without it only the whole run is tested.
        if (QFile::exists(path30)) {
            // The outer guard covers loading the workbook. The inner one covers a single sheet, so
            // a Failure there does not skip the sheets after it.
            completesOrFails(
                [&] {
                    const Workbook wb = loadWorkbook(path30);
                    for (int i = 0; i < int(wb.sheets.size()); ++i)
                        completesOrFails([&] { check_30::check(CheckContext(sink, Scope{}, wb), i); }, what);
                },
                what);
            if (QFile::exists(path29))
                completesOrFails([&] { sim_check_29_30::check(CheckContext(sink, Scope{}, test::readForms({{"29", path29}, {"30", path30}}))); }, what);
            if (QFile::exists(path31))
                completesOrFails([&] { sim_check_30_31::check(CheckContext(sink, Scope{}, test::readForms({{"30", path30}, {"31", path31}}))); }, what);
        }

        // A fresh sink keeps lines of the direct calls out of the counts below. This run uses the
        // standard routing with all its checks.
        RecordingSink runSink;
        const CheckRunEnd end = check_run(runSink, dir.path(), Scope{});
        const QStringList lines = runSink.lines();
        if (end == CheckRunEnd::Failed) {
            // A failed run must leave a description, and that description must be its last line
            // and appear once.
            ASSERT_FALSE(runSink.failure().isEmpty()) << what.toStdString();
            EXPECT_EQ(lines.last(), runSink.failure()) << what.toStdString();
            EXPECT_EQ(lines.count(runSink.failure()), 1) << what.toStdString();
        } else {
            EXPECT_TRUE(runSink.failure().isEmpty()) << what.toStdString();
        }
    }
}
