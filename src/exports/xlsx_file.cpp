/*
 * Keeps one library workbook from creation to close and writes it through write_whole_file. The
 * first error noted wins: the constructor records a failed creation, fill notes later ones, and
 * close returns the result, which tells write_whole_file whether the content is good.
 */
#include "xlsx_file.h"

#include "platform.h"

#include <utility>

namespace tabrix {

XlsxWorkbook::XlsxWorkbook(const XlsxLibrary &xlsx, const QString &path)
    : xlsx_(xlsx), workbook_(xlsx.workbookNew(platform::library_file_name(path).constData()))
{
    if (!workbook_)
        error_ = LXW_ERROR_CREATING_XLSX_FILE;
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (workbook_)
        xlsx_.workbookClose(workbook_);
}

void XlsxWorkbook::note(lxw_error e)
{
    if (error_ == LXW_NO_ERROR)
        error_ = e;
}

lxw_error XlsxWorkbook::close()
{
    // workbookClose also frees the workbook, so the pointer is cleared first; the destructor then
    // closes only one left open, as when fill throws.
    if (workbook_)
        note(xlsx_.workbookClose(std::exchange(workbook_, nullptr)));
    return error_;
}

XlsxWritten write_xlsx_file(const XlsxLibrary &xlsx, const QString &wanted, AtExistingName atExisting,
                            const std::function<void(XlsxWorkbook &workbook)> &fill)
{
    XlsxWritten written;
    written.path = write_whole_file(wanted, atExisting, [&](const QString &scratch) {
        XlsxWorkbook workbook(xlsx, scratch);
        fill(workbook);
        const lxw_error e = workbook.close();
        if (e != LXW_NO_ERROR)
            written.problem = QString::fromUtf8(xlsx.errorText(e));
        return e == LXW_NO_ERROR;
    });
    return written;
}

} // namespace tabrix
