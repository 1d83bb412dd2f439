// Parameter sheets of forms 25 and 31 filled at random with awkward cell
// texts: empty cells, "nan", lone signs and letters, numbers too large or
// too small for any type, full-width digits and letters, texts of 100,000
// characters. Every run of the parameter sheet check and the bit continuity
// check must either complete or end with one tabrix::Failure, give the same
// lines when repeated, and place every line in its sheet. A few workbooks
// are also written to files and checked by the workbook dispatcher with all
// of the form's checks.
#include "checks/parameters/check_25_31.h"
#include "support/check_calls.h"
#include "checks/parameters/check_25_31_bit.h"
#include "errors.h"
#include "run.h"
#include "test_check_25_31_sheets.h"
#include "test_support.h"
#include "xls_builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace tabrix;
using tabrix::test::Param;
using tabrix::test::RecordingSink;
using tabrix::test::SheetSpec;
namespace b = tabrix::test::xlsb;

namespace {

const QStringList &awkwardTexts()
{
    static const QStringList texts{
        "", "nan", "NaN", "/", "-", "--", "5-", "-5", "-0", "0", "1", "007", "1e400", "1e-400", "-1e400",
        "99999999999999999999999999999999", "-99999999999999999999", "0.0000000001", "1.2.3", "１２", "０-１",
        "ＡＢ", "Ｈ", "0x", "0x1F", "H", "b", "h", "FFh", "0FFH", "1010b", "2b", ">=", "<=", ">", "<", ">=H", "<=b",
        ">=-", "<=1.2.3", ">= 5", "<5", " ", "  ", "\r", "\r\n", " 1 ", "(", ")", "((x)", "y=x", "<b>", "%1%2",
        "{0}", "'", "\"", "\\", "位", "其它", "其它类型", "单字", "字节", "Multivalued=TM01", "TM01/", "//",
        "99999999999999999999-1", "0-99999999999999999999", "1-2-3", "A-3", "15-12", "0-0", "7-7",
        QString(100000, QLatin1Char('9')), QString(100000, QLatin1Char('-')), QString(100000, QLatin1Char('(')),
        QString(100000, QChar(0xFF11)), QString(50000, QLatin1Char('1')) + "-" + QString(49999, QLatin1Char('2')),
        "0-" + QString(100000, QLatin1Char('7')),
    };
    return texts;
}

// Plausible texts by column, so that runs get past the first rules.
const QStringList kPlausible[12] = {
    {"TM01", "TM02", "TM01/0-1", "A", ""},
    {"/", "1", "2", "3", ""},
    {"0-0", "0-1", "1-1", "2-3", "4-7", ""},
    {"单字节", "双字节", "四字节", "单精度浮点", "双精度浮点", "其它"},
    {"十进制", "十六进制", "二进制", "浮点数", "其他"},
    {"字节/范围", "字节/值", "位/范围", "位/值"},
    {"/", "7", "3", "15", "0"},
    {"/", "0", "4", "2"},
    {"/", "y=x", "y=(x+1", ""},
    {"/", "1", "0AH", "101b", "1.5", "007"},
    {"/", ">=0", ">0", ">=00H", ">=0b", ">=-1.5"},
    {"/", "<=255", "<10", "<=FFH", "<=11b", "<=2.5"},
};

class RandomSheets {
public:
    explicit RandomSheets(unsigned seed) : rng_(seed) {}

    Workbook workbook(const QString &form, bool bigTexts)
    {
        std::vector<SheetSpec> sheets(std::size_t(pick(3)) + 1);
        for (SheetSpec &s : sheets) {
            const int records = pick(9);
            for (int i = 0; i < records; ++i)
                s.records.push_back(record(bigTexts));
            s.header = {text(0, bigTexts), text(2, bigTexts), text(0, bigTexts)};
            if (chance(20))
                s.width = 46;
            if (chance(20))
                s.labels[pick(12)] = QStringLiteral("备注");
        }
        return test::paramWorkbook(form, sheets);
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int oneIn) { return pick(oneIn) == 0; }

    QString text(int column, bool bigTexts)
    {
        if (!chance(6)) {
            const QStringList &pool = kPlausible[column];
            return pool[pick(int(pool.size()))];
        }
        const QStringList &pool = awkwardTexts();
        QString t = pool[pick(int(pool.size()))];
        return bigTexts || t.size() < 1000 ? t : t.left(300);
    }

    Param record(bool bigTexts)
    {
        QStringList t;
        for (int c = 0; c < 12; ++c)
            t << text(c, bigTexts);
        return Param{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9], t[10], t[11]};
    }

    std::mt19937 rng_;
};

struct Outcome {
    QStringList lines;
    bool failed = false;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// Both checks as the workbook dispatcher runs them, on a workbook in memory.
Outcome runChecks(const Workbook &wb, const QString &form, const Scope &scope)
{
    RecordingSink sink;
    Outcome out;
    try {
        const PlaceScope atWorkbook(sink, wb.path);
        const QStringList names = wb.sheetNames();
        for (int i = 0; i < int(wb.sheets.size()); ++i) {
            const PlaceScope atSheet(sink, i, names[i]);
            check_25_31::check(CheckContext(sink, scope, wb, form), i);
        }
        check_25_31_bit::check(CheckContext(sink, scope, wb));
    } catch (const Failure &f) {
        EXPECT_FALSE(f.description().isEmpty());
        out.failed = true;
    }
    out.lines = sink.lines();
    for (const test::PlacedLine &l : sink.placedLines()) {
        if (l.text != QStringLiteral("该单没有子代号超过2个的参数")) {
            EXPECT_TRUE(l.place.hasSheet()) << l.text.left(200).toStdString();
        }
    }
    return out;
}

// The grid written back as a worksheet of text cells; grid row r is
// worksheet row r + 1, below the label row.
QByteArray sheetBody(const SheetGrid &grid)
{
    QByteArray body = b::label(0, 0, QStringLiteral("接口数据单"));
    for (int r = 0; r < grid.height(); ++r)
        for (int c = 0; c < grid.width(); ++c)
            if (grid.value(r, c).type == CellType::Text)
                body += b::label(r + 1, c, grid.value(r, c).text);
    return body;
}

QString writeWorkbook(const QTemporaryDir &dir, const Workbook &wb, int n)
{
    std::vector<b::SheetSpec> sheets;
    for (const SheetGrid &g : wb.sheets)
        sheets.push_back({g.name(), sheetBody(g)});
    const QString path = dir.filePath(QStringLiteral("random%1.xls").arg(n));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(b::xlsFile(b::workbookStream(b::xfTable(), sheets)));
    return path;
}

} // namespace

TEST(ParameterRobustness, RandomSheetsCompleteOrEndWithOneFailure)
{
    int completed = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        const QString form = seed % 2 ? QStringLiteral("25") : QStringLiteral("31");
        const bool bigTexts = seed % 10 == 0;
        const Workbook wb = RandomSheets(seed).workbook(form, bigTexts);
        Scope scope;
        scope.luhao = scope.formula = scope.para_repeat = seed % 3 != 0;
        const Outcome first = runChecks(wb, form, scope);
        if (!first.failed)
            ++completed;
        EXPECT_EQ(runChecks(wb, form, scope), first) << "seed " << seed;
    }
    // Plausible texts let a fair share of runs through to the end.
    EXPECT_GT(completed, 20);
}

TEST(ParameterRobustness, RandomWorkbookFilesThroughTheDispatcher)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (unsigned seed = 1001; seed <= 1030; ++seed) {
        const QString form = seed % 2 ? QStringLiteral("25") : QStringLiteral("31");
        const QString path = writeWorkbook(dir, RandomSheets(seed).workbook(form, false), int(seed));
        RecordingSink sink;
        try {
            just_do_it(sink, path, Scope{});
            EXPECT_EQ(sink.lines().constLast(), QStringLiteral("<font color=#03F0D4 size=5>检查%1单完成！</font>").arg(form))
                << "seed " << seed;
        } catch (const Failure &f) {
            EXPECT_FALSE(f.description().isEmpty()) << "seed " << seed;
        }
    }
}
