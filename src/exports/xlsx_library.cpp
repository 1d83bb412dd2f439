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
#define TABRIX_XLSX_FIND(member, name)                                                                              \
    if (!find(handle, #name, l.member, problem))                                                                   \
        return failedLoading(problem);
    TABRIX_XLSX_FUNCTIONS(TABRIX_XLSX_FIND)
#undef TABRIX_XLSX_FIND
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
