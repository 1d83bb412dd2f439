/*
 * Compares the injection codes and command data lengths of four command workbooks with each other.
 * The entry point collects the workbooks and ends at the first whose form number is wrong; only
 * then are they read into one code mapping per form. Both reports look up codes of one mapping in
 * another, so they run after all four mappings are filled. A workbook that yields no mapping ends
 * the check before any comparison and without the closing banner.
 */
#include "checks/joint/sim_check_27_1234.h"
#include "line_text.h"

#include "checks/commands/ts_27.h"
#include "errors.h"
#include "format.h"
#include "workbook.h"

#include <algorithm>
#include <array>
#include <vector>

namespace tabrix::sim_check_27_1234 {

namespace {

using ts_27::CodeMapping;

// The values index kFormNames and both arrays of Forms, so their order must match the names;
// kForms is the array size and stays last.
enum Form { F1, F2, F3, F4, kForms };

const std::array<QString, kForms> kFormNames{QStringLiteral("27.1"), QStringLiteral("27.2"),
                                             QStringLiteral("27.3"), QStringLiteral("27.4")};

struct Forms {
    // Borrowed from the check context; null until check() has filled them.
    std::array<const Workbook *, kForms> workbooks{};
    std::array<CodeMapping, kForms> mappings;
};

// Codes of `form` missing from every one of `others`, as a brace set.
QStringList missingCodes(const Forms &forms, Form form, const std::vector<Form> &others)
{
    QStringList codes;
    for (const ts_27::CodeLength &entry : forms.mappings[form].entries()) {
        // One hit is enough: with others {F1, F2, F3}, a code found only in 27.3 is not listed as
        // missing.
        const bool elsewhere = std::any_of(others.begin(), others.end(),
                                           [&](Form other) { return forms.mappings[other].contains(entry.code); });
        if (!elsewhere)
            codes << entry.code;
    }
    return codes;
}

void reportMissingCodes(ReportSink &sink, const Forms &forms)
{
    struct MissingSet {
        Form form;
        std::vector<Form> others;
        const char *line;
    };
    // The order here is the order of the report lines. 27.3 is held only against 27.4, so a code
    // in 27.1 but not in 27.3 gives no line.
    static const MissingSet sets[] = {
        {F2, {F1}, "在27.2单出现但在27.1单未出现的注入代号:"},
        {F1, {F2}, "在27.1单出现但在27.2单未出现的注入代号:"},
        {F1, {F4}, "在27.1单出现但在27.4单未出现的注入代号:"},
        {F2, {F4}, "在27.2单出现但在27.4单未出现的注入代号:"},
        {F3, {F4}, "在27.3单出现但在27.4单未出现的注入代号:"},
        {F4, {F1, F2, F3}, "在27.4单出现但在27.1、27.2和27.3单未出现的注入代号:"},
    };
    for (const MissingSet &set : sets) {
        const QStringList codes = missingCodes(forms, set.form, set.others);
        if (!codes.isEmpty())
            sink.line(QString::fromUtf8(set.line) + line_text(u"%1").arg(brace_set(codes)), ts_27::wholeWorkbook(forms.workbooks[set.form]->path));
    }
}

void reportDifferingLengths(ReportSink &sink, const Forms &forms)
{
    // The first form of a pair also gives the cell that the line points to.
    static const std::pair<Form, Form> pairs[] = {{F1, F2}, {F1, F4}, {F2, F4}, {F3, F4}};
    for (const auto &[a, b] : pairs) {
        for (const ts_27::CodeLength &first : forms.mappings[a].entries()) {
            const ts_27::CodeLength *second = forms.mappings[b].find(first.code);
            // A code absent from the second form is left to reportMissingCodes. Lengths are
            // compared as text, so "0AH" and "AH" differ although the number is the same.
            if (second == nullptr || second->length == first.length)
                continue;
            sink.line(line_text(u"%1单的注入代号'%2'的指令数据长度'%3'与%4单的注入代号'%2'的指令数据长度'%5'不一致")
                          .arg(kFormNames[a], first.code, first.length, kFormNames[b], second->length),
                      ts_27::placeIn(*forms.workbooks[a], first.sheetIndex, ts_27::kCommandDataLength.ref()));
        }
    }
}

// Reports and returns true unless `wb` holds form `form`.
bool refused(ReportSink &sink, const Workbook &wb, Form form)
{
    if (wb.formNumber() == kFormNames[form])
        return false;
    sink.line(line_text(u"请确认'%1'是否是%2单导出的excel文件").arg(wb.path, kFormNames[form]),
              ts_27::wholeWorkbook(wb.path));
    return true;
}

void compare(ReportSink &sink, Forms &forms)
{
    const auto sheets = [&](Form f) { return QString::number(forms.workbooks[f]->sheets.size()); };
    // The joint check's banners speak of no workbook, as the other joint
    // checks' do: they are not findings.
    sink.plainLine(line_text(u"正在同时处理27.1单(共有%1个表单)、27.2单(共有%2个表单)、27.3单(共有%3个表单)和27.4单(共有%4个表单)")
                       .arg(sheets(F1), sheets(F2), sheets(F3), sheets(F4)));
    for (int f = 0; f < kForms; ++f) {
        std::optional<CodeMapping> mapping = ts_27::get_codename_data_len(sink, *forms.workbooks[f]);
        // Lines already reported for this and earlier workbooks stay in the report.
        if (!mapping)
            return;
        forms.mappings[f] = std::move(*mapping);
    }
    reportMissingCodes(sink, forms);
    reportDifferingLengths(sink, forms);
    sink.plainLine(QStringLiteral("同时检查27.1单、27.2单、27.3单和27.4单完成！"));
}

} // namespace

void check(const CheckContext &ctx)
{
    Forms forms;
    for (int f = 0; f < kForms; ++f) {
        forms.workbooks[f] = &ctx.workbookOf(kFormNames[f]);
        if (refused(ctx.sink, *forms.workbooks[f], Form(f)))
            return;
    }
    compare(ctx.sink, forms);
}

} // namespace tabrix::sim_check_27_1234
