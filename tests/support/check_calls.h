#pragma once
// Calling checks from tests: a check gets the workbooks a run has read, so
// a test reads them (or builds them in memory) and hands them over here.
#include "check_context.h"
#include "workbook.h"

#include <QFileInfo>
#include <QString>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tabrix::test {

// The run's workbooks by form, each read from its path.
inline FormWorkbooks readForms(std::initializer_list<std::pair<QString, QString>> formPaths)
{
    FormWorkbooks out;
    for (const auto &[form, path] : formPaths)
        out[form] = std::make_shared<const Workbook>(loadWorkbook(path));
    return out;
}

// The run's workbooks by form, built in memory.
inline FormWorkbooks forms(std::initializer_list<std::pair<QString, Workbook>> formBooks)
{
    FormWorkbooks out;
    for (const auto &[form, wb] : formBooks)
        out[form] = std::make_shared<const Workbook>(wb);
    return out;
}

// The four command forms 27.1 to 27.4, in that order.
inline FormWorkbooks commandForms(const std::vector<Workbook> &books)
{
    static const char *const kForms[] = {"27.1", "27.2", "27.3", "27.4"};
    FormWorkbooks out;
    for (std::size_t i = 0; i < books.size() && i < 4; ++i)
        out[QString::fromLatin1(kForms[i])] = std::make_shared<const Workbook>(books[i]);
    return out;
}

// A workbook known only by its path (for checks that refuse it by name).
inline Workbook namedOnly(const QString &path)
{
    Workbook wb;
    wb.path = path;
    return wb;
}

// The workbook at `path` when it is a file, else one known only by its path
// (for checks that refuse a name before looking inside).
inline Workbook readIfFile(const QString &path)
{
    return QFileInfo(path).isFile() ? loadWorkbook(path) : namedOnly(path);
}

// The default switches with another maximum description length.
inline Scope withMaxCaptionLength(int maxLength)
{
    Scope scope;
    scope.max_cap_len = maxLength;
    return scope;
}

} // namespace tabrix::test
