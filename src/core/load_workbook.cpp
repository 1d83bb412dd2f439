// Kept apart from workbook.cpp so that programs which build grids in memory
// do not pull in the file reader.
#include "workbook.h"

namespace tabrix {

Workbook loadWorkbook(const QString &path, MergedAreas merged)
{
    return workbookFromRaw(readXlsFile(path, merged), path, merged);
}

} // namespace tabrix
