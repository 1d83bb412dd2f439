#include "xlsx_library.h"

#include "errors.h"
#include "line_text.h"
#include "platform.h"

#include <optional>

namespace tabrix {

namespace {

// What loading gave: the functions, or why there are none.
struct Loaded {
    std::optional<XlsxLibrary> library;
    QString problem;
};

template <typename Function>
bool find(void *handle, const char *name, Function &into, QString &problem)
{
    into = reinterpret_cast<Function>(platform::library_function(handle, name, problem));
    return into != nullptr;
}

Loaded failedLoading(const QString &problem)
{
    return {std::nullopt, QStringLiteral("%1：%2")
                              .arg(QString::fromLatin1(TABRIX_XLSXWRITER_SONAME),
                                   problem.isEmpty() ? QStringLiteral("未知原因") : problem)};
}

Loaded load()
{
    // The library's own name (its soname, or its DLL's name on Windows),
    // found when the program was built; it is looked for where the program's
    // other libraries are.
    QString problem;
    void *handle = platform::load_library(TABRIX_XLSXWRITER_SONAME, problem);
    if (!handle)
        return failedLoading(problem);
    XlsxLibrary l{};
    if (!find(handle, "workbook_new", l.workbookNew, problem) ||
        !find(handle, "workbook_add_worksheet", l.workbookAddWorksheet, problem) ||
        !find(handle, "worksheet_write_string", l.worksheetWriteString, problem) ||
        !find(handle, "workbook_close", l.workbookClose, problem) || !find(handle, "lxw_strerror", l.errorText, problem))
        return failedLoading(problem);
    return {l, {}};
}

} // namespace

const XlsxLibrary &xlsx_library()
{
    static const Loaded loaded = load();
    if (!loaded.library)
        throw Failure(line_text(u"导出中止：无法加载写出.xlsx文件的程序库（%1），没有写出文件").arg(loaded.problem));
    return *loaded.library;
}

} // namespace tabrix
