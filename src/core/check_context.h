#pragma once
// What every check works with: the report sink, the run's switches and the
// workbooks the run has read. A check never reads a file; the dispatchers
// read each workbook once and hand it to every check that needs it.
//
// One signature per kind of check:
//   per-sheet check       void check(const CheckContext &, int sheetIndex)
//   workbook-wide check   void check(const CheckContext &)
//   joint check           void check(const CheckContext &)   (workbookOf(form))
#include "report.h"
#include "scope.h"
#include "workbook.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace tabrix {

// The workbooks of a run by form number.
using FormWorkbooks = std::map<QString, std::shared_ptr<const Workbook>>;

class CheckContext {
public:
    // A check of one workbook; `form` defaults to the workbook's own form
    // number ("None" when it has none).
    CheckContext(ReportSink &sink, const Scope &scope, const Workbook &workbook, QString form = {});
    // A check across the forms of a run.
    CheckContext(ReportSink &sink, const Scope &scope, const FormWorkbooks &workbooks);

    ReportSink &sink;
    const Scope &scope;

    // The form at work ("" for a check across forms).
    const QString &form() const { return form_; }
    // The workbook at work; fails for a check across forms.
    const Workbook &workbook() const;
    // Sheet names of the workbook at work, in workbook order.
    const QStringList &sheetNames() const { return sheetNames_; }
    // The run's workbook of `form`; fails when the run has none.
    const Workbook &workbookOf(const QString &form) const;

private:
    const Workbook *workbook_ = nullptr;
    const FormWorkbooks *workbooks_ = nullptr;
    QString form_;
    QStringList sheetNames_;
};

} // namespace tabrix
