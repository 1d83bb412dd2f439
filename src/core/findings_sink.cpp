/*
 * Stands between a run and its sink, collecting the writes of the current line until endLine turns
 * them into a finding or passes the line on. The pending writes, the forms and the findings are
 * shared state under one mutex, which is also held while the next sink is called. workbookForm has
 * to come before the lines of its workbook, since the form is looked up when a line ends.
 */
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
    // Form and sheet may be empty and are then left out with their separator; the workbook is put
    // in regardless.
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

void FindingsSink::write(const QString &text, const Place &place)
{
    std::lock_guard lock(mutex_);
    // The text is kept in both modes, because endLine needs the whole line to build the finding.
    lineWrites_ << text;
    // Only leaving accepted findings out needs a line's end before its
    // writes go on; otherwise they go on as they come.
    if (newOnly_)
        lineWritePlaces_.push_back(place);
    else
        next_.write(text, place);
}

// The caller must hold mutex_, which is not recursive. Without newOnly_ the writes have already
// gone on, so only the buffers are cleared; forwarding them here would write them twice.
void FindingsSink::forwardPending()
{
    if (newOnly_)
        for (int i = 0; i < lineWrites_.size(); ++i)
            next_.write(lineWrites_[i], lineWritePlaces_[std::size_t(i)]);
    lineWrites_.clear();
    lineWritePlaces_.clear();
}

void FindingsSink::endLine(const Place &place)
{
    std::lock_guard lock(mutex_);
    if (!is_finding_place(place)) {
        forwardPending();
        next_.endLine(place);
        return;
    }
    cli::LineWrites line;
    for (const QString &w : lineWrites_)
        line.add(w);
    const auto form = forms_.find(place.workbook);
    // A workbook whose form was not announced gives a finding with an empty form.
    Finding finding{form == forms_.end() ? QString() : form->second, place, line.text, line.markup, false};
    finding.accepted = matcher_.take(finding.key());
    findings_.push_back(finding);
    // An accepted finding is recorded above but its writes are dropped here, so it still counts in
    // acceptedCount. Both lists are cleared together because they are matched by index.
    if (newOnly_ && finding.accepted) {
        lineWrites_.clear();
        lineWritePlaces_.clear();
        return;
    }
    forwardPending();
    next_.endFindingLine(place, finding.accepted);
}

void FindingsSink::failureLine(const QString &text)
{
    std::lock_guard lock(mutex_);
    // With newOnly_, an unfinished line must go out first to stay ahead of the failure.
    forwardPending();
    next_.failureLine(text);
}

void FindingsSink::finish()
{
    std::lock_guard lock(mutex_);
    forwardPending();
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
    // The forms are kept by full path, but the matcher is asked by bare file name.
    std::vector<QString> workbooks;
    for (const auto &[path, form] : forms_)
        workbooks.push_back(QFileInfo(path).fileName());
    return matcher_.unused(workbooks);
}

} // namespace tabrix
