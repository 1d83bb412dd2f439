// Command sheets filled with hostile texts: every per-sheet check of the four
// command forms either completes or ends with one Failure that carries a
// description. Nothing else may escape, crash or hang. The generator is
// seeded, so a failing sheet can be found again.
#include "errors.h"
#include "run.h"
#include "test_check_27_2_sheets.h"
#include "test_support.h"
#include "workbook.h"

#include <gtest/gtest.h>
#include <random>

using namespace tabrix;
using tabrix::test::RecordingSink;

namespace {

// All draws come from one engine, so each sheet depends on every draw before it. Adding or
// removing a draw changes all later sheets.
class HostileTexts {
public:
    explicit HostileTexts(unsigned seed) : rng_(seed) {}

    // Cases 0, 6 and 7 all give one plain fixed text, three draws in eight. The 100000-character
    // text comes up about once in 640 calls, which keeps the run short.
    QString any()
    {
        switch (pick(8)) {
        case 0: return pickFrom(fixed());
        case 1: return hexNumber(pick(2) ? 1000 : 1 + pick(6)) + (pick(4) ? "H" : "");
        case 2: return limit();
        case 3: return code();
        case 4: return countRange();
        case 5: return pick(80) == 0 ? longText() : pickFrom(fixed()) + pickFrom(fixed());
        default: return pickFrom(fixed());
        }
    }

    // Four segments are favoured because the header checks compare segments only then. Otherwise
    // the count is 0 to 6, and 0 gives an empty code.
    QString code()
    {
        QStringList segments;
        const int count = pick(5) ? 4 : pick(7);
        for (int i = 0; i < count; ++i)
            segments << (pick(3) ? hexNumber(pick(6)) : pickFrom(fixed()));
        return segments.join(QLatin1Char('-'));
    }

    // Four draws in twelve give a cell that is not text, so the checks also meet numbers, logical
    // values and error cells where they expect words.
    CellValue cell()
    {
        switch (pick(12)) {
        case 0: return CellValue::empty();
        case 1: return CellValue::ofNumber(double(pick(100000)) - 50000.0);
        case 2: return CellValue::ofLogical(pick(2) == 0);
        case 3: return CellValue::ofError(7);
        default: return CellValue::ofText(any());
        }
    }

    // Uniform in 0 to n - 1. Used as a condition, pick(10) is true nine times in ten. The max()
    // keeps the upper bound from falling below 0, which the distribution does not allow, so
    // pick(0) gives 0.
    int pick(int n) { return std::uniform_int_distribution<int>(0, std::max(0, n - 1))(rng_); }

private:
    static const QStringList &fixed()
    {
        // Among these are lone surrogates, which are not valid UTF-16, full-width digits that look
        // like ASCII ones, and %1%2, which a message built by chained arg() calls would fill in
        // again.
        static const QStringList texts = {
            "", "nan", "NaN", "H", "0xH", "0x1FH", "h", "/", "-", "--", "~", "~H", "H~", "0H~", "~3FFFH",
            "0H~~1H", " ", "  ", "\r", "\r\n", "\t", "值", "范围", "值 ", "-1", "0", "00", "2字节", "1.5",
            "1e3", "+5", ">", "<", ">=", "<=", ">H", "<=H", ">=H", "> H", "0c23H", "FFFFH", "800H", "C2H",
            QStringLiteral("ＡＢＣＨ"), QStringLiteral("０４２３"), QStringLiteral("１"), QStringLiteral("中文"),
            QString::fromUcs4(U"\U0001F600"), QString(QChar(0xD800)), QString(QChar(0xDC00)) + "H",
            "&lt;", "<font>", "%1%2", "\\", "'", "\"",
        };
        return texts;
    }

    QString pickFrom(const QStringList &list) { return list[pick(int(list.size()))]; }

    QString hexNumber(int digits)
    {
        static const QString alphabet = QStringLiteral("0123456789ABCDEFabcdefGz");
        QString out;
        // The first 16 characters are the upper-case digits, the other 8 are lower-case or not
        // hexadecimal. Three draws in four stay within the first 16, the rest use all 24, so about
        // one character in twelve is a bad one.
        for (int i = 0; i < digits; ++i)
            out += alphabet[pick(pick(4) ? 16 : int(alphabet.size()))];
        return out;
    }

    QString limit()
    {
        static const QStringList signs = {">", ">=", "<", "<=", "=", "", "> ", ">>"};
        return pickFrom(signs) + hexNumber(pick(3) ? pick(5) : 1000) + (pick(5) ? "H" : "");
    }

    QString countRange()
    {
        const QString start = pick(4) ? hexNumber(pick(5)) + "H" : QString();
        const QString end = pick(4) ? hexNumber(pick(5)) + "H" : QString();
        return start + "~" + end;
    }

    QString longText() { return QString(100000, QChar(pick(2) ? u'说' : u' ')); }

    std::mt19937 rng_;
};

SheetGrid hostileSheet(HostileTexts &t)
{
    // One sheet in ten is one column too narrow or too wide: -1 + 2 * 0 or -1 + 2 * 1.
    const int width = t.pick(10) ? kFormWidth : kFormWidth - 1 + 2 * t.pick(2);
    const int headerRows = t.pick(15) ? 9 : t.pick(9);
    std::vector<std::vector<CellValue>> rows(static_cast<std::size_t>(headerRows));
    // Drops cells below the header's last row, which is how a shortened header loses its fields.
    // It must run before the table is appended, or header cells would land in table rows.
    const auto put = [&](int row, int col, const CellValue &v) {
        if (row >= int(rows.size()))
            return;
        auto &r = rows[std::size_t(row)];
        if (int(r.size()) <= col)
            r.resize(std::size_t(col) + 1);
        r[std::size_t(col)] = v;
    };
    put(5, 24, t.pick(3) ? CellValue::ofText(t.code()) : t.cell());
    // The cell is drawn even when put() drops it, so a short header does not change how many cells
    // are drawn here.
    for (const auto &[row, col] : {std::pair{6, 6}, {7, 8}, {7, 24}, {6, 30}, {6, 42}, {7, 40}})
        put(row, col, t.cell());

    if (t.pick(10)) {
        std::vector<CellValue> labels;
        for (const QString &l : test::kEventLabels)
            labels.push_back(t.pick(30) ? CellValue::ofText(l) : t.cell());
        rows.push_back(labels);
        const int records = t.pick(12);
        for (int i = 0; i < records; ++i) {
            std::vector<CellValue> r;
            // A quarter of the cells are left empty on purpose, which gives the event check blanks
            // to fill from the records above.
            for (int c = 0; c < int(test::kEventLabels.size()); ++c)
                r.push_back(t.pick(4) ? t.cell() : CellValue::empty());
            // Mostly the value types that reach the proofreaders.
            if (t.pick(3))
                r[4] = CellValue::ofText(t.pick(2) ? QStringLiteral("值") : QStringLiteral("范围"));
            rows.push_back(r);
        }
        if (t.pick(4))
            rows.push_back({CellValue::ofText(QStringLiteral("备注"))});
    }
    return SheetGrid::fromRows(QStringLiteral("接口数据单27.2"), rows, width);
}

} // namespace

TEST(CommandSheetRobustness, HostileSheetsCompleteOrEndWithOneFailure)
{
    HostileTexts texts(20260315);
    int linesWritten = 0;
    int failures = 0;
    for (int round = 0; round < 120; ++round) {
        Workbook wb;
        wb.path = QStringLiteral("/ids/hostile.xls");
        const int sheets = 1 + texts.pick(3);
        for (int i = 0; i < sheets; ++i)
            wb.sheets.push_back(hostileSheet(texts));
        // All four forms see the same workbook. A Failure skips its remaining sheets for that form
        // only; the next form starts again at sheet 0.
        for (const QString form : {"27.1", "27.2", "27.3", "27.4"}) {
            const SheetCheck &check = Routing::standard().forms.at(form).perSheet;
            ASSERT_TRUE(check) << form.toStdString();
            RecordingSink sink;
            try {
                for (int i = 0; i < sheets; ++i)
                    check(CheckContext(sink, Scope{}, wb, form), i);
            } catch (const Failure &f) {
                // Handlers are tried in order, so a Failure is accepted here before the general
                // handler turns any other standard exception into a test failure.
                EXPECT_FALSE(f.description().isEmpty());
                ++failures;
            } catch (const std::exception &e) {
                ADD_FAILURE() << "round " << round << " form " << form.toStdString() << ": " << e.what();
            }
            // The sink is declared outside the try block, so lines written before a Failure still
            // count.
            linesWritten += int(sink.lines().size());
        }
    }
    // The generator reaches both outcomes.
    EXPECT_GT(linesWritten, 0);
    EXPECT_GT(failures, 0);
}
