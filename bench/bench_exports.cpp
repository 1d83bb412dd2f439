// Figures for the exports on large workbooks built in memory: a form-31
// workbook of 400 sheets with 150 parameters each, and four form-27
// workbooks of 400 commands each. Files go to a temporary folder.
#include "export.h"
#include "workbook.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

using namespace tabrix;

namespace {

class NullSink : public ReportSink {
public:
    // The text is dropped, so the timings leave out the cost of storing or showing a report.
    void write(const QString &, const Place &) override { ++writes; }
    long writes = 0;
};

using Grid = std::vector<std::vector<CellValue>>;

// Grows the grid down to row r on demand, with blank rows of 47 cells: on a grid of 3 rows, a put
// at row 6 adds rows 3 to 6. Columns do not grow, so c must stay below 47. A second put at the
// same place replaces the first.
void put(Grid &g, int r, int c, const QString &text)
{
    if (size_t(r) >= g.size())
        g.resize(size_t(r) + 1, std::vector<CellValue>(47));
    g[size_t(r)][size_t(c)] = CellValue::ofText(text);
}

SheetGrid sheet31(int i)
{
    Grid g;
    put(g, 0, 27, "载荷控制器");
    put(g, 0, 34, QStringLiteral("第%1页，共400页").arg(i + 1));
    put(g, 2, 27, "PLC01");
    // Four sheets in a row share one code and name: sheets 0 to 3 get PK0, sheets 396 to 399 get
    // PK99. 400 sheets thus make 100 groups.
    put(g, 6, 5, QStringLiteral("PK%1").arg(i / 4));
    put(g, 6, 17, QStringLiteral("包%1").arg(i / 4));
    put(g, 6, 43, QStringLiteral("段%1").arg(i));
    put(g, 7, 2, "参数名称");
    put(g, 7, 10, "值");
    static const char *names[] = {"应用进程ID", "数据类型标识", "标识域", "源地址", "目的地址", "长度域", "温度"};
    for (int r = 0; r < 150; ++r) {
        // Only the first seven rows carry the bare names. From r = 7 on the names repeat with a
        // suffix, so each bare name occurs once per sheet.
        put(g, 8 + r, 2, QString::fromUtf8(names[r % 7]) + (r < 7 ? "" : "参数"));
        put(g, 8 + r, 10, QStringLiteral("%1H").arg(r));
    }
    put(g, 8 + 150, 2, "备注");
    return SheetGrid::fromRows(i == 0 ? QStringLiteral("接口数据单31") : QStringLiteral("s%1").arg(i), g, 47);
}

SheetGrid sheet27(const QString &form, int i)
{
    Grid g;
    put(g, 0, 27, "载荷控制器");
    put(g, 0, 34, QStringLiteral("第%1页，共400页").arg(i + 1));
    // This text is what tells the commands of one form apart; the codes below are the same on
    // every sheet.
    put(g, 5, 24, QStringLiteral("0423-A1-C1-%1").arg(i));
    put(g, 6, 6, "0C23H");
    put(g, 6, 42, "0AH");
    put(g, 7, 8, "C1H");
    put(g, 7, 24, "A1H");
    put(g, 9, 2, "参数名称");
    put(g, 9, 10, "值");
    for (int r = 0; r < 20; ++r) {
        put(g, 10 + r, 2, r == 5 ? QStringLiteral("事件标识:时间标识") : QStringLiteral("参数%1").arg(r));
        put(g, 10 + r, 10, QStringLiteral("%1H").arg(r));
    }
    put(g, 30, 2, "备注");
    return SheetGrid::fromRows(i == 0 ? "接口数据单" + form : QStringLiteral("s%1").arg(i), g, 47);
}

// Keeps the shortest run, which other load on the machine disturbs least. runs must be at least 1,
// or the starting value 1e300 is printed.
template <typename F>
void timed(const char *what, int runs, F f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    std::printf("%-48s best of %d: %.3f s\n", what, runs, best);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    std::map<QString, Workbook> books;
    const QString p31 = dir.filePath("31.xls");
    books[p31].path = p31;
    for (int i = 0; i < 400; ++i)
        books[p31].sheets.push_back(sheet31(i));
    const QStringList forms = {"27.1", "27.2", "27.3", "27.4"};
    QStringList p27;
    for (const QString &form : forms) {
        const QString p = dir.filePath(form + ".xls");
        p27 << p;
        books[p].path = p;
        for (int i = 0; i < 400; ++i)
            books[p].sheets.push_back(sheet27(form, i));
    }
    ExportEnvironment env;
    std::map<QString, std::shared_ptr<const Workbook>> read;
    // The copies are made before any timing starts, so the figures exclude them.
    for (const auto &[path, wb] : books)
        read[path] = std::make_shared<const Workbook>(wb);
    // Looks workbooks up by the exact path string used as key above; at() throws for any other
    // path. The lambda refers to the map, which must outlive its calls.
    env.workbookAt = [&](const QString &path) { return read.at(path); };
    std::printf("form 31: 400 sheets x 150 parameters; forms 27.1-27.4: 400 commands each\n");
    NullSink sink;
    timed("CCSDS and payload export (100 + 400 rows)", 5, [&] { export_ccsds_payload_info(sink, p31, env); });
    timed("form-31 page export (100 rows)", 5, [&] { export_31_page_num(sink, p31, env); });
    timed("form-27 page export (400 rows)", 5,
          [&] { export_27_page_num(sink, p27[0], p27[1], p27[2], p27[3], env); });
    return 0;
}
