// The command workbook checks on many small generated workbooks whose cells
// hold damaged texts: every run must end normally or with one Failure,
// never with another exception, a crash or a hang. Fixed seeds keep each
// run the same.
#include "checks/commands/check_27_2_caption.h"
#include "checks/commands/check_27_2_func_iden.h"
#include "checks/commands/check_27_event_serial.h"
#include "checks/commands/check_27_sequence_count.h"
#include "checks/joint/sim_check_27_1234.h"
#include "checks/joint/sim_check_27_12_byte.h"
#include "checks/commands/ts_27.h"
#include "errors.h"
#include "test_support.h"
#include "support/check_calls.h"
#include "test_ts_27_workbooks.h"

#include <gtest/gtest.h>
#include <functional>
#include <random>

using namespace tabrix;
using tabrix::test::RecordingSink;
using tabrix::test27::Sheet;

namespace {

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // Draws from 0 to n - 1, so n must be at least 1; pick() therefore needs a list with an item
    // in it.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the list. Callers that pass a temporary list must use or copy the
    // item within the same statement, as the ones below do.
    template <typename T>
    const T &pick(const std::vector<T> &items) { return items[std::size_t(below(int(items.size())))]; }

    QString text()
    {
        // The long hex and decimal texts exceed every built-in integer type, and some characters
        // take two QChar units.
        static const std::vector<QString> texts = {
            "", "nan", "NaN", "H", "0xH", "0H", "01H", "0001H", "0AH", "AH", "C2H", "C1H", "6H", "CH", "0H~FFH",
            "FFH~0H", "H~H", "~", "~5H", "5H~", "0H~1H~2H", "0h~FFH", " ", "  ", "\r", " \r ", "1 0H", "0\rAH",
            "ＡＢＨ", "１２", "功能标识", "功能 标识", "-1", "1.5", "12", "007", "/", "a", "\xF0\x9F\x98\x80H",
            "𠀀", "<255", "0423-A1-C1-01", "0423-A1-C1-02", "0423-A1-C1-01 ", QString(1000, 'F') + "H",
            QString(1000, '9'), QString(500, 'F') + "H~" + QString(501, 'F') + "H", QString(300, QChar(0x8BF4))};
        return pick(texts);
    }

    CellValue value()
    {
        // Five of the twelve draws give a number, a logical, an error or an empty cell; the other
        // seven give text. The first gives whole numbers from -5 to 34.
        switch (below(12)) {
        case 0: return CellValue::ofNumber(double(below(40)) - 5);
        case 1: return CellValue::ofNumber(0.5);
        case 2: return CellValue::ofLogical(chance(50));
        case 3: return CellValue::ofError(0x2A);
        case 4: return CellValue::empty();
        default: return test27::cell(text());
        }
    }

    Sheet sheet()
    {
        static const QStringList allLabels = {"序号", "事件名称", "功能标识/参数名", "字节数", "值类型",
                                              "值", "值(H)", "说明", "参数名称"};
        Sheet s;
        // Mostly codes that the other forms share, so the joint checks compare.
        s.code = chance(70) ? pick(std::vector<QString>{"0423-A1-C1-01", "0423-A1-C1-02", "X"}) : text();
        s.length = chance(60) ? pick(std::vector<QString>{"0AH", "6H", "H", "20H", QString(300, 'F') + "H"}) : text();
        s.dataType = text();
        s.sequenceCount = text();
        s.auxiliaryCount = text();
        // grid() writes the extra cells last, so this one replaces the length drawn above.
        if (chance(20))
            s.extra[{6, 42}] = value(); // a number or logical as the length
        if (chance(90)) {
            for (const QString &label : allLabels)
                if (chance(92))
                    s.labels << label;
            // Without a label grid() would write no table at all, so one is put back here.
            if (s.labels.isEmpty())
                s.labels << "序号";
            const int records = below(7);
            for (int r = 0; r < records; ++r) {
                std::vector<CellValue> cells;
                // One cell for each label keeps records and columns aligned. Two columns often get
                // plausible texts, because purely random ones would rarely reach the rules behind
                // the first guards.
                for (const QString &label : s.labels) {
                    if (label == "功能标识/参数名" && chance(60))
                        cells.push_back(test27::cell("功能标识"));
                    else if (label == "值(H)" && chance(50))
                        cells.push_back(test27::cell(pick(std::vector<QString>{"01H", "0001H", "H", "0a1H"})));
                    else
                        cells.push_back(value());
                }
                s.records.push_back(cells);
            }
        }
        // Widths just below and above the 47 columns of the form, and none at all.
        if (chance(10))
            s.width = pick(std::vector<int>{0, 46, 48});
        // Cuts to 0 to 11 rows. Below 9 the header loses rows; from 9 on the table can lose its
        // records or its closing remark.
        if (chance(10))
            s.height = below(12);
        return s;
    }

    Workbook workbook(const QString &form)
    {
        std::vector<Sheet> sheets;
        // Zero to three sheets, so a workbook without any is drawn too.
        const int count = below(4);
        for (int i = 0; i < count; ++i)
            sheets.push_back(sheet());
        return test27::workbook(chance(90) ? form : pick(std::vector<QString>{"25", "", "27.1", "27.2"}), sheets);
    }

private:
    std::mt19937 random_;
};

// Runs one check; a Failure is a normal end, anything else fails the test.
int runs = 0;
int failures = 0;
QStringList allLines;

// Other exceptions leave this function and fail the test. Lines are gathered after the catch, so
// those written before a Failure count too in the last search of the test.
void expectCleanEnd(const std::function<void(ReportSink &)> &check)
{
    RecordingSink sink;
    ++runs;
    try {
        check(sink);
    } catch (const Failure &f) {
        ++failures;
        EXPECT_FALSE(f.description().isEmpty());
    }
    allLines << sink.lines();
}

} // namespace

TEST(CommandChecksOnDamagedWorkbooks, EveryRunEndsNormallyOrWithOneFailure)
{
    const QStringList forms = ts_27::commandForms();
    // Each seed builds its own generator, and the trace names it when an expectation fails. All
    // draws come from one stream, so an added or moved draw changes the later workbooks of that
    // seed.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        Generator g(seed);
        const Workbook one = g.workbook(g.pick(std::vector<QString>(forms.begin(), forms.end())));
        const int maxLength = g.pick(std::vector<int>{-7, 0, 3, 1000});
        expectCleanEnd([&](ReportSink &s) { check_27_2_func_iden::check(CheckContext(s, Scope{}, one)); });
        expectCleanEnd([&](ReportSink &s) { check_27_2_caption::check(CheckContext(s, test::withMaxCaptionLength(maxLength), one)); });
        expectCleanEnd([&](ReportSink &s) { check_27_event_serial::check(CheckContext(s, Scope{}, one)); });
        expectCleanEnd([&](ReportSink &s) { check_27_sequence_count::check(CheckContext(s, Scope{}, one)); });
        expectCleanEnd([&](ReportSink &s) { ts_27::get_codename_data_len(s, one); });

        // Built in the order of the form list; the first two also serve the check that takes only
        // two forms.
        std::vector<Workbook> four;
        for (const QString &form : forms)
            four.push_back(g.workbook(form));
        expectCleanEnd([&](ReportSink &s) { sim_check_27_12_byte::check(CheckContext(s, Scope{}, test::commandForms({four[0], four[1]}))); });
        expectCleanEnd([&](ReportSink &s) { sim_check_27_1234::check(CheckContext(s, Scope{}, test::commandForms(four))); });
    }
    // The generator must reach both ends: runs that finish and runs that fail.
    EXPECT_GT(failures, 0);
    // Seven checks for each of 300 seeds make 2100 runs.
    EXPECT_LT(failures, runs);
    // And the deep paths: rules past the guards, and both joint comparisons.
    for (const char *deep : {"与第一个合法的功能标识取值", "的说明字节数超过", "重复出现", "小于起始计数",
                             "事件字节数和", "的指令数据长度'", "同时检查27.1单、27.2单、27.3单和27.4单完成！"})
        EXPECT_FALSE(allLines.filter(QString::fromUtf8(deep)).isEmpty()) << deep;
}
