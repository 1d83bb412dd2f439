#include "inspect.h"

#include "format.h"
#include "workbook.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tabrix {

namespace {

const QString kFoundHeader = QStringLiteral("<font color=#E13661 size=5>检索到IDS单号信息如下:</font>");
const QString kStartHeader = QStringLiteral("<font color=#E13661 size=5>开始进行拼命检查</font>");
const QString kClosingLine = QStringLiteral(
    "<font color=orange size=6>^_^ 开心，所有单号都检查完成了，VEMA 提醒您记得和载荷专家一起研究是否需要更正 IDS "
    "中的上面可能错误哦！^_^</font>");
const QString kNothingFound = QStringLiteral(
    "<font color=red>没有检索到单号为'25', '27.1', '27.2', '27.3', '27.4', '29', '30', '31'的IDS表</font>");

QString repeated(const char *piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

QString nativeAbsolute(const QFileInfo &info)
{
    return QDir::toNativeSeparators(info.absoluteFilePath());
}

// The folder's own files whose names end in "xls" (any letter case), sorted
// by name so that every run lists them the same way.
QFileInfoList xlsEntries(const QString &folder)
{
    const QFileInfoList all =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    QFileInfoList out;
    for (const QFileInfo &info : all) {
        if (info.fileName().endsWith(QLatin1String("xls"), Qt::CaseInsensitive))
            out << info;
    }
    std::sort(out.begin(), out.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return out;
}

void writeFoundTable(ReportSink &sink, const FoundForms &found)
{
    sink.line(kFoundHeader);
    sink.line(repeated("+*", 50));
    for (const auto &[form, path] : found) {
        sink.line(QStringLiteral("<font color=salmon>*   单号%1:路径'%2'</font>")
                      .arg(form.leftJustified(4, QLatin1Char(' ')), html_lt_gt(path)));
    }
    sink.line(repeated("+*", 50));
    sink.line(kStartHeader);
}

bool allFound(const FoundForms &found, const QStringList &forms)
{
    return std::all_of(forms.begin(), forms.end(), [&](const QString &f) { return found.count(f) > 0; });
}

void runStep(ReportSink &sink, const FolderStep &step, const FoundForms &found, const Scope &scope,
             const Routing &routing)
{
    if (step.joint.empty()) {
        just_do_it(sink, found.at(step.forms.first()), scope, routing);
        return;
    }
    for (const JointCheck &joint : step.joint) {
        if (!joint.run)
            continue;
        QStringList paths;
        for (const QString &form : joint.forms)
            paths << found.at(form);
        joint.run(sink, paths);
    }
}

// True when building the sheet grids of `raw` would fail: some cell lies
// beyond the largest grid of an Excel 97-2003 worksheet.
bool gridsWouldFail(const RawWorkbook &raw)
{
    for (const RawSheet &sheet : raw.sheets)
        for (const RawCell &c : sheet.cells)
            if (c.value.type != CellType::Empty
                && (c.row > std::uint32_t(SheetGrid::kMaxRows) || c.col >= SheetGrid::kMaxColumns))
                return true;
    return false;
}

// The form number of the workbook at `path`. The workbook is read in full and
// fails exactly where loading it would; only the grids, which the scan does
// not look at, are not built.
std::optional<QString> scannedFormNumber(const QString &path)
{
    const RawWorkbook raw = readXlsFile(path);
    if (gridsWouldFail(raw))
        (void)workbookFromRaw(raw, path); // fails with the loader's description
    if (raw.sheets.empty())
        return std::nullopt;
    return identifyForm(raw.sheets.front().name);
}

} // namespace

FoundForms scan_folder(const QString &folder)
{
    FoundForms found;
    for (const QFileInfo &info : xlsEntries(folder)) {
        const QString path = nativeAbsolute(info);
        if (const std::optional<QString> form = scannedFormNumber(path))
            found[*form] = path;
    }
    return found;
}

void inspect(ReportSink &sink, const QString &folder, const Scope &scope, const Routing &routing)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.exists()) {
        sink.line(QStringLiteral("<font color=red>不存在路径: %1</font>")
                      .arg(html_lt_gt(folder.isEmpty() ? folder : nativeAbsolute(info))));
        return;
    }

    const FoundForms found = scan_folder(folder);
    if (found.empty()) {
        sink.line(kNothingFound);
        return;
    }
    writeFoundTable(sink, found);

    for (const FolderStep &step : routing.folderSteps) {
        if (!allFound(found, step.forms))
            continue;
        sink.line(repeated("=~", 50));
        runStep(sink, step, found, scope, routing);
    }

    sink.line(repeated("~~", 50));
    sink.line(kClosingLine);
    sink.line(QStringLiteral("\n"));
}

} // namespace tabrix
