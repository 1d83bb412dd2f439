#pragma once
// The xlsx writer library's functions that the exports and the findings
// reports call. The library is loaded when one first writes, not when the
// program starts: it brings OpenSSL and zip libraries whose loading would
// add about 5 ms to every check run, which writes no .xlsx file.
#include <xlsxwriter.h>

namespace tabrix {

// Each function as the program calls it and as the library names it.
#define TABRIX_XLSX_FUNCTIONS(F)                                                                                    \
    F(workbookNew, workbook_new)                                                                                   \
    F(workbookAddWorksheet, workbook_add_worksheet)                                                                \
    F(workbookAddFormat, workbook_add_format)                                                                      \
    F(worksheetWriteString, worksheet_write_string)                                                                \
    F(worksheetWriteNumber, worksheet_write_number)                                                                \
    F(worksheetWriteUrl, worksheet_write_url_opt)                                                                  \
    F(worksheetSetColumn, worksheet_set_column)                                                                    \
    F(worksheetFreezePanes, worksheet_freeze_panes)                                                                \
    F(worksheetAutofilter, worksheet_autofilter)                                                                   \
    F(worksheetActivate, worksheet_activate)                                                                       \
    F(worksheetSetLandscape, worksheet_set_landscape)                                                              \
    F(worksheetFitToPages, worksheet_fit_to_pages)                                                                 \
    F(worksheetRepeatRows, worksheet_repeat_rows)                                                                  \
    F(formatSetBold, format_set_bold)                                                                              \
    F(formatSetFontColor, format_set_font_color)                                                                   \
    F(workbookClose, workbook_close)                                                                               \
    F(errorText, lxw_strerror)

struct XlsxLibrary {
#define TABRIX_XLSX_MEMBER(member, name) decltype(&::name) member;
    TABRIX_XLSX_FUNCTIONS(TABRIX_XLSX_MEMBER)
#undef TABRIX_XLSX_MEMBER
};

// The library, loaded on first use (once, on any thread). Throws Failure
// when it cannot be loaded.
const XlsxLibrary &xlsx_library();

} // namespace tabrix
