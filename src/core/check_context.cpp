/*
 * Gives a check access to either one workbook or the run's workbooks by form. Each constructor
 * sets one of the two pointers and leaves the other null, which the accessors test. The context
 * keeps only addresses, so the workbooks, sink and scope must outlive it.
 */
#include "check_context.h"

#include "errors.h"

namespace tabrix {

CheckContext::CheckContext(ReportSink &sink_, const Scope &scope_, const Workbook &workbook, QString form)
    : sink(sink_), scope(scope_), workbook_(&workbook), form_(std::move(form)), sheetNames_(workbook.sheetNames())
{
    if (form_.isEmpty())
        form_ = workbook.formNumber().value_or(QStringLiteral("None"));
}

CheckContext::CheckContext(ReportSink &sink_, const Scope &scope_, const FormWorkbooks &workbooks)
    : sink(sink_), scope(scope_), workbooks_(&workbooks)
{
}

const Workbook &CheckContext::workbook() const
{
    if (!workbook_)
        throw Failure(QStringLiteral("内部错误：跨单检查没有单独的工作簿"));
    return *workbook_;
}

const Workbook &CheckContext::workbookOf(const QString &form) const
{
    if (workbooks_) {
        const auto it = workbooks_->find(form);
        // An entry holding a null pointer counts as a form that was not read.
        if (it != workbooks_->end() && it->second)
            return *it->second;
    }
    throw Failure(QStringLiteral("内部错误：本次检查没有读取%1单").arg(form));
}

} // namespace tabrix
