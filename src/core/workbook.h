#pragma once
// How the program sees an IDS workbook: its path and the grids of its sheets,
// each of which hands out its tables.
#include "sheet_grid.h"
#include "table.h"
#include "xls/xls_reader.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <vector>

namespace tabrix {

struct Workbook {
    QString path;
    std::vector<SheetGrid> sheets;

    QStringList sheetNames() const;
    std::size_t cellCount() const;
    // Form number from the first sheet's name, or nothing.
    std::optional<QString> formNumber() const;
};

// Reads a workbook file and builds every grid; throws Failure.
Workbook loadWorkbook(const QString &path, MergedAreas merged = MergedAreas::Kept);
Workbook workbookFromRaw(const RawWorkbook &raw, const QString &path);
Workbook workbookFromRaw(RawWorkbook &&raw, const QString &path, MergedAreas merged = MergedAreas::Kept);

} // namespace tabrix
