#include "xlsx_library.h"

#include "errors.h"
#include "line_text.h"

#include <optional>

#if defined(__unix__)
#include <dlfcn.h>
#endif

namespace tabrix {

namespace {

// What loading gave: the functions, or why there are none.
struct Loaded {
    std::optional<XlsxLibrary> library;
    QString problem;
};

#if defined(__unix__)

template <typename Function>
bool find(void *handle, const char *name, Function &into)
{
    into = reinterpret_cast<Function>(dlsym(handle, name));
    return into != nullptr;
}

Loaded failedLoading()
{
    const char *error = dlerror();
    return {std::nullopt, QStringLiteral("%1：%2")
                              .arg(QString::fromLatin1(TABRIX_XLSXWRITER_SONAME),
                                   error ? QString::fromLocal8Bit(error) : QStringLiteral("未知原因"))};
}

Loaded load()
{
    // The library's own name (its soname), found when the program was built;
    // the loader looks for it where it looks for the program's other
    // libraries.
    void *handle = dlopen(TABRIX_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return failedLoading();
    XlsxLibrary l{};
    if (!find(handle, "workbook_new", l.workbookNew) ||
        !find(handle, "workbook_add_worksheet", l.workbookAddWorksheet) ||
        !find(handle, "worksheet_write_string", l.worksheetWriteString) ||
        !find(handle, "workbook_close", l.workbookClose) || !find(handle, "lxw_strerror", l.errorText))
        return failedLoading();
    return {l, {}};
}

#else

// Elsewhere the library is linked to the program.
Loaded load()
{
    return {XlsxLibrary{&::workbook_new, &::workbook_add_worksheet, &::worksheet_write_string,
                        &::workbook_close, &::lxw_strerror},
            {}};
}

#endif

} // namespace

const XlsxLibrary &xlsx_library()
{
    static const Loaded loaded = load();
    if (!loaded.library)
        throw Failure(line_text(u"导出中止：无法加载写出.xlsx文件的程序库（%1），没有写出文件").arg(loaded.problem));
    return *loaded.library;
}

} // namespace tabrix
