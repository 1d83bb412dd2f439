#pragma once
// The findings of a check run as they pass to the run's own sink: each line
// that speaks of a workbook is a finding, told by form and judged against
// the accepted findings. The sink behind sees every write as it comes and a
// finding's line end as `endFindingLine` with whether it is accepted; with
// `newOnly` a line's writes wait for its end, and the accepted findings do
// not reach it at all.
#include "accepted_findings.h"
#include "report.h"

#include <QStringList>
#include <map>
#include <mutex>
#include <vector>

namespace tabrix {

// "新问题 N · 已接受 M", as the summary and the window's status bar show it.
QString findings_counts_text(int newCount, int acceptedCount);
// An accepted finding in one line for people: "25单 › file.xls › sheet：text".
QString accepted_key_text(const FindingKey &key);

class FindingsSink : public ReportSink {
public:
    FindingsSink(ReportSink &next, const std::vector<AcceptedEntry> &accepted, bool newOnly = false);

    void write(const QString &text, const Place &place) override;
    void endLine(const Place &place) override;
    void failureLine(const QString &text) override;
    void workbookForm(const QString &path, const QString &form) override;
    void progress(const RunProgress &progress) override;

    // The run's findings in the order of their lines.
    std::vector<Finding> findings() const;
    int newCount() const;
    int acceptedCount() const;
    // Accepted findings of the run's workbooks that the run did not find
    // (fixed, or changed so that they read otherwise).
    std::vector<FindingKey> acceptedNotFound() const;
    // Hands on the writes of a line that never ended (with `newOnly`), once
    // the run is over.
    void finish();

private:
    mutable std::mutex mutex_;
    ReportSink &next_;
    AcceptedMatcher matcher_;
    bool newOnly_;
    void forwardPending();

    QStringList lineWrites_; // the line being written
    std::vector<Place> lineWritePlaces_;
    std::map<QString, QString> forms_; // workbook path -> form
    std::vector<Finding> findings_;
};

} // namespace tabrix
