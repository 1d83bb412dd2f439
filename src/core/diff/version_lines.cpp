/*
 * Turns a comparison of two versions into report lines. compare_versions_as_lines writes the start
 * line and both paths, then hands the result of diff_versions straight to write_version_diff,
 * which writes headings, differences and the closing line. A failure in either step becomes one
 * failure line, after whatever lines were already written.
 */
#include "diff/version_lines.h"

#include "diff/version_diff.h"
#include "errors.h"
#include "failure_boundary.h"
#include "format.h"
#include "line_text.h"
#include "platform.h"
#include "stop.h"

#include <QDir>

namespace tabrix::diff {

namespace {

QString failureText(const QString &text)
{
    return line_text(u"<font color=red>%1</font>").arg(one_line(text));
}

} // namespace

void write_version_diff(ReportSink &sink, const VersionDiff &diff)
{
    const QString *form = nullptr;
    for (const Difference &d : diff.differences) {
        // A long list of differences still ends soon after a stop request.
        stop_point();
        // A heading is written when the form differs from that of the difference just before, so
        // the differences must arrive grouped by form: 25, 25, 27 gives two headings, but 25, 27,
        // 25 gives three.
        if (!form || *form != d.form) {
            sink.plainLine(QStringLiteral("<font color=#fba9d5 size=5>%1</font>").arg(formHeading(d.form)));
            form = &d.form;
        }
        // A side without a place is passed as a default Place.
        sink.versionLine(line_text(u"&nbsp;&nbsp;%1").arg(describe(d)),
                         d.oldPlace.value_or(Place{}), d.newPlace.value_or(Place{}));
    }
    sink.plainLine(diff.differences.empty()
                       ? QStringLiteral("<font color=#03F0D4 size=5>两个版本没有差别</font>")
                       : QStringLiteral("<font color=#03F0D4 size=5>共有%1处差别</font>").arg(diff.differences.size()));
}

void compare_versions_as_lines(ReportSink &sink, const QString &oldPath, const QString &newPath)
{
    sink.plainLine(QStringLiteral("正在对比IDS的两个版本，稍等一下哦..."));
    sink.plainLine(line_text(u"旧版本：%1").arg(platform::native_path(oldPath)));
    sink.plainLine(line_text(u"新版本：%1").arg(platform::native_path(newPath)));
    QString failure;
    try {
        write_version_diff(sink, diff_versions(oldPath, newPath));
        return;
    } catch (const RunStopped &) {
        throw; // ends the comparison quietly, like a check run
    } catch (...) {
        failure = describe_failure(std::current_exception(), u"对比");
    }
    sink.failureLine(failureText(failure));
}

} // namespace tabrix::diff
