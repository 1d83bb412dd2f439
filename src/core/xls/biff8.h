#pragma once
// Parser of the BIFF8 "Workbook" stream of an .xls file.
#include "xls_reader.h"

#include <QByteArray>

namespace tabrix::xls {

// Worksheets (hidden ones included; charts, macro and VB sheets left out) in
// workbook order with their value cells, and their merged areas where
// `merged` keeps them. Throws xls::ReadError.
RawWorkbook parseWorkbookStream(const QByteArray &stream, MergedAreas merged = MergedAreas::Kept);

} // namespace tabrix::xls
