/*
 * Turns bursts of file system notices into one settled signal: watch() picks the observed paths,
 * each notice restarts the timer through settleLater(), and settled goes out when it expires.
 */
#include "recheck_watch.h"

#include "errors.h"
#include "folder_scan.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>

namespace tabrix::app {

namespace {

// The paths of `paths` that `others` does not hold, in their order.
QStringList notIn(const QStringList &paths, const QStringList &others)
{
    QStringList out;
    for (const QString &path : paths) {
        if (!others.contains(path))
            out << path;
    }
    return out;
}

} // namespace

RecheckWatch::RecheckWatch(int settleMs, QObject *parent) : QObject(parent), settleMs_(settleMs)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecheckWatch::settled);
}

void RecheckWatch::settleLater()
{
    // Starting a running timer begins its delay afresh: with 500 ms, notices at 0 and 300 give one
    // settled at about 800.
    timer_.start(settleMs_);
}

void RecheckWatch::watch(const QString &path)
{
    if (path.isEmpty()) {
        delete watcher_;
        watcher_ = nullptr;
        // A delay already running would otherwise still emit settled after the watch has ended.
        timer_.stop();
        return;
    }
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &RecheckWatch::settleLater);
        connect(watcher_, &QFileSystemWatcher::fileChanged, this, &RecheckWatch::settleLater);
    }
    const QFileInfo checked(path);
    // For a path that does not exist this is its parent folder, whose changes can tell when it
    // appears.
    const QString folder = checked.isDir() ? checked.filePath() : checked.absolutePath();
    QStringList wanted{folder};
    if (checked.isDir()) {
        try {
            for (const QFileInfo &workbook : xls_entries(folder))
                wanted << workbook.filePath();
        } catch (const Failure &) {
            // Not listed now: the folder's own changes still tell.
        }
    } else if (checked.isFile()) {
        wanted << checked.filePath();
    }
    // Qt drops a renamed or removed file from these lists, so a workbook replaced under the same
    // name counts as added and is watched again.
    const QStringList watched = watcher_->files() + watcher_->directories();
    if (const QStringList gone = notIn(watched, wanted); !gone.isEmpty())
        watcher_->removePaths(gone);
    if (const QStringList added = notIn(wanted, watched); !added.isEmpty())
        watcher_->addPaths(added);
}

} // namespace tabrix::app
