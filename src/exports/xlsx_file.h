#pragma once
// Writing an .xlsx file with the xlsx writer library: the one place that
// opens a workbook of the library, names its file and writes it whole.
#include "whole_file.h"
#include "xlsx_library.h"

#include <QString>
#include <functional>
#include <optional>

namespace tabrix {

// A new workbook of the library, written to its file when it is closed. It
// keeps the first failure any call reported (note), so that a caller may
// write on and ask once, at close.
class XlsxWorkbook {
public:
    XlsxWorkbook(const XlsxLibrary &xlsx, const QString &path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    const XlsxLibrary &library() const { return xlsx_; }
    // Null when the library could not make the workbook.
    lxw_workbook *get() const { return workbook_; }
    void note(lxw_error e);
    // Writes the file; returns the first failure of all calls, LXW_NO_ERROR
    // when there was none.
    lxw_error close();

private:
    const XlsxLibrary &xlsx_;
    lxw_workbook *workbook_;
    lxw_error error_ = LXW_NO_ERROR;
};

// What writing an .xlsx file gave: the path the file was given, or, when
// the library failed, its reason (and nothing is left on disk).
struct XlsxWritten {
    std::optional<QString> path;
    QString problem;
};

// Writes an .xlsx file whole at `wanted` (write_whole_file; `atExisting`
// says what becomes of an entry already called so): `fill` fills a new
// workbook made at the scratch path, which is closed then. Throws Failure,
// naming the file, when the file cannot be put in place.
XlsxWritten write_xlsx_file(const XlsxLibrary &xlsx, const QString &wanted, AtExistingName atExisting,
                            const std::function<void(XlsxWorkbook &workbook)> &fill);

} // namespace tabrix
