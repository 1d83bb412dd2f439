#pragma once
// The xlsx writer library's functions that the exports call. The library is
// loaded when an export first writes, not when the program starts: it brings OpenSSL and zip libraries whose loading would
// add about 5 ms to every check run, which writes no .xlsx file.
#include <xlsxwriter.h>

namespace tabrix {

struct XlsxLibrary {
    decltype(&::workbook_new) workbookNew;
    decltype(&::workbook_add_worksheet) workbookAddWorksheet;
    decltype(&::worksheet_write_string) worksheetWriteString;
    decltype(&::workbook_close) workbookClose;
    decltype(&::lxw_strerror) errorText;
};

// The library, loaded on first use (once, on any thread). Throws Failure
// when it cannot be loaded.
const XlsxLibrary &xlsx_library();

} // namespace tabrix
