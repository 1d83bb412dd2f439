#include "findings_sink.h"

#include "rich_text.h"

#include <QFileInfo>
#include <algorithm>

namespace tabrix {

QString findings_counts_text(int newCount, int acceptedCount)
{
    return QStringLiteral("新问题 %1 · 已接受 %2").arg(newCount).arg(acceptedCount);
}

QString accepted_key_text(const FindingKey &key)
{
    QStringList where;
    if (!key.form.isEmpty())
        where << key.form + QStringLiteral("单");
    where << key.workbook;
    if (!key.sheet.isEmpty())
        where << key.sheet;
    QString text = key.text;
    return where.join(QStringLiteral(" › ")) + QStringLiteral("：") + text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

FindingsSink::FindingsSink(ReportSink &next, const std::vector<AcceptedEntry> &accepted, bool newOnly)
    : next_(next), matcher_(accepted), newOnly_(newOnly)
{
}

void FindingsSink::write(const QString &text, const Place &)
{
    // A line's writes wait for its end, which says whether it is a finding
    // that stays out.
    std::lock_guard lock(mutex_);
    lineWrites_ << text;
}

void FindingsSink::endLine(const Place &place)
{
    std::lock_guard lock(mutex_);
    const QStringList writes = std::exchange(lineWrites_, {});
    if (!is_finding_place(place)) {
        for (const QString &w : writes)
            next_.write(w, place);
        next_.endLine(place);
        return;
    }
    cli::LineWrites line;
    for (const QString &w : writes)
        line.add(w);
    const auto form = forms_.find(place.workbook);
    Finding finding{form == forms_.end() ? QString() : form->second, place, line.text, line.markup, false};
    finding.accepted = matcher_.take(finding.key());
    findings_.push_back(finding);
    if (newOnly_ && finding.accepted)
        return;
    for (const QString &w : writes)
        next_.write(w, place);
    next_.endFindingLine(place, finding.accepted);
}

void FindingsSink::failureLine(const QString &text)
{
    std::lock_guard lock(mutex_);
    lineWrites_.clear();
    next_.failureLine(text);
}

void FindingsSink::workbookForm(const QString &path, const QString &form)
{
    std::lock_guard lock(mutex_);
    forms_[path] = form;
    next_.workbookForm(path, form);
}

void FindingsSink::progress(const RunProgress &progress)
{
    std::lock_guard lock(mutex_);
    next_.progress(progress);
}

std::vector<Finding> FindingsSink::findings() const
{
    std::lock_guard lock(mutex_);
    return findings_;
}

int FindingsSink::newCount() const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(findings_.begin(), findings_.end(), [](const Finding &f) { return !f.accepted; }));
}

int FindingsSink::acceptedCount() const
{
    std::lock_guard lock(mutex_);
    return int(std::count_if(findings_.begin(), findings_.end(), [](const Finding &f) { return f.accepted; }));
}

std::vector<FindingKey> FindingsSink::acceptedNotFound() const
{
    std::lock_guard lock(mutex_);
    std::vector<QString> workbooks;
    for (const auto &[path, form] : forms_)
        workbooks.push_back(QFileInfo(path).fileName());
    return matcher_.unused(workbooks);
}

} // namespace tabrix
