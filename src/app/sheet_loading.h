#pragma once
// Reading the sheet a finding is about, for the sheet view: on a worker,
// and only while the workbook is still the one the check run read.
#include "report.h"
#include "workbook.h"

#include <QHash>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace tabrix::app {

// A file as a check run found it: size and modification time.
struct FileStamp {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedMs = 0;

    static FileStamp of(const QString &path);
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The files of one check run, stamped before the run reads them: every
// file of the folder, or the one workbook. Written by the run's worker,
// read by the window's thread.
class RunFiles {
public:
    void record(const QString &dirOrFile);
    void recordFile(const QString &path);
    std::optional<FileStamp> stampOf(const QString &path) const;
    // True when a workbook the run would check at `dirOrFile` now is not
    // as the run found it: written again, or new.
    bool workbooksChanged(const QString &dirOrFile) const;

private:
    static QString key(const QString &path);
    mutable std::mutex mutex_;
    QHash<QString, FileStamp> stamps_;
};

struct LoadedSheet {
    Place place;
    std::shared_ptr<const Workbook> workbook; // null when `problem` says why
    int sheetIndex = -1;
    QString problem; // a report line saying why there is nothing to show
};

// Reads the workbook of `place` and finds its sheet. A workbook that is
// gone, differs from what the run read (by `files`; without a stamp the
// sheet must at least still be there) or cannot be read gives a problem
// line instead. Runs on a worker: it reads the whole file.
LoadedSheet loadSheetAt(const Place &place, const RunFiles *files);

} // namespace tabrix::app
