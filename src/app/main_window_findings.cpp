// The window's part in working through findings: accepting a finding and
// taking it back from the pane's context menu, the status bar's counts, and
// the findings report of the last check run.
#include "main_window.h"

#include "findings_report.h"
#include "findings_sink.h"
#include "format.h"
#include "line_text.h"
#include "platform.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <algorithm>

namespace tabrix::app {

namespace {

// The report file the dialog's answer names: ".xlsx" added when it names
// neither format.
QString reportTarget(const QString &chosen)
{
    return report_format_of(chosen) ? chosen : chosen + QStringLiteral(".xlsx");
}

} // namespace

QString MainWindow::findingsStatusText() const
{
    if (!lastFindings_)
        return {};
    const auto &found = lastFindings_->findings;
    const int accepted = int(std::count_if(found.begin(), found.end(), [](const Finding &f) { return f.accepted; }));
    return findings_counts_text(int(found.size()) - accepted, accepted);
}

void MainWindow::showFindingsStatus()
{
    findingsLabel_->setText(findingsStatusText());
}

void MainWindow::accept_finding(int finding)
{
    if (!lastFindings_ || finding < 0 || finding >= int(lastFindings_->findings.size()))
        return;
    const std::optional<QString> reason =
        dialogs_->text(this, QStringLiteral("接受此问题"), QStringLiteral("接受的理由（记入已接受的问题文件）："));
    if (reason)
        changeAccepted(finding, true, *reason);
}

void MainWindow::unaccept_finding(int finding)
{
    if (lastFindings_ && finding >= 0 && finding < int(lastFindings_->findings.size()))
        changeAccepted(finding, false, {});
}

void MainWindow::changeAccepted(int finding, bool accept, const QString &reason)
{
    Finding &f = lastFindings_->findings[std::size_t(finding)];
    const QString &file = lastFindings_->acceptedFile;
    // Read again: the file may have changed since the run (another check,
    // version control). A file that cannot be read is never written over.
    AcceptedLoad accepted = load_accepted(file);
    if (accepted.damaged()) {
        sink_.plainLine(line_text(u"<font color=red>%1</font>").arg(damaged_accepted_line(file, accepted.problem)));
        return;
    }
    std::vector<AcceptedEntry> &entries = accepted.entries;
    if (accept) {
        entries.push_back(accept_now(f, reason));
    } else {
        // One entry of the finding goes, the one accepted last.
        const FindingKey key = f.key();
        auto last = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->key == key && (last == entries.end() || last->when <= it->when))
                last = it;
        if (last != entries.end())
            entries.erase(last);
    }
    QString problem;
    if (!save_accepted(file, entries, &problem)) {
        sink_.plainLine(line_text(u"<font color=red>无法写出已接受的问题文件'%1'：%2</font>")
                            .arg(platform::native_path(file), problem));
        return;
    }
    f.accepted = accept;
    pane_->setFindingAccepted(finding, accept);
    showFindingsStatus();
}

void MainWindow::export_findings_report()
{
    if (!lastFindings_) {
        sink_.plainLine(QStringLiteral("<font color=red>还没有可以导出的检查结果，请先开始检查并等它完成</font>"));
        return;
    }
    const QString start = QDir(QFileInfo(lastFindings_->acceptedFile).absolutePath())
                              .filePath(QStringLiteral("检查报告.xlsx"));
    const QString chosen = dialogs_->saveFileName(this, QStringLiteral("导出检查报告"), start,
                                                  QStringLiteral("Excel 工作簿 (*.xlsx);;网页 (*.html)"));
    if (chosen.isEmpty())
        return;
    const QString target = reportTarget(chosen);
    runInBackground([target, report = FindingsReport{lastFindings_->checkedPath, lastFindings_->findings}](
                        ReportSink &sink, const std::atomic<bool> &) {
        write_findings_report(target, report);
        sink.plainLine(line_text(u"检查报告已写到'%1'").arg(platform::native_path(target)));
    });
}

} // namespace tabrix::app
