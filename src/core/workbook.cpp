#include "workbook.h"

#include "errors.h"
#include "form_identification.h"
#include "ordered_work.h"

namespace tabrix {

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const SheetGrid &s : sheets)
        names << s.name();
    return names;
}

// The first sheet's name alone decides the form of the whole workbook.
std::optional<QString> Workbook::formNumber() const
{
    if (sheets.empty())
        return std::nullopt;
    return identifyForm(sheets.front().name());
}

Workbook workbookFromRaw(const RawWorkbook &raw, const QString &path)
{
    return workbookFromRaw(RawWorkbook(raw), path);
}

Workbook workbookFromRaw(RawWorkbook &&raw, const QString &path, MergedAreas merged)
{
    Workbook wb;
    wb.path = path;
    // The grids are built on the run's threads: a large workbook's grids
    // take about half as long as reading it. The first failure in sheet
    // order is the one a sheet-by-sheet build would meet. Each sheet's read
    // cells are let go once its grid holds them, so that the read cells and
    // the grids of a large workbook are never all held at once.
    wb.sheets.resize(raw.sheets.size());
    try {
        for_each_index(int(raw.sheets.size()), [&](int i) {
            RawSheet &sheet = raw.sheets[std::size_t(i)];
            if (merged == MergedAreas::Dropped)
                sheet.merged = {};
            wb.sheets[std::size_t(i)] = SheetGrid(std::move(sheet), raw.date1904);
            sheet = RawSheet{};
        });
    } catch (const Failure &f) {
        throw Failure(QStringLiteral("读取工作簿'%1'失败：%2").arg(path, f.description()));
    }
    return wb;
}

std::size_t Workbook::cellCount() const
{
    std::size_t cells = 0;
    for (const SheetGrid &sheet : sheets)
        cells += sheet.cellCount();
    return cells;
}

} // namespace tabrix
