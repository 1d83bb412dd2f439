#pragma once
// Auto re-check's watch over the checked path: the workbooks, and the folder
// that holds them, which tells of workbooks saved under a temporary name and
// renamed into place (a rename ends a file's own watch). A save is several
// writes: the watch says once that they have settled.
#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

namespace tabrix::app {

class RecheckWatch : public QObject {
    Q_OBJECT
public:
    // How long after the last write the watch says it has settled.
    explicit RecheckWatch(int settleMs, QObject *parent = nullptr);

    // Watches `path` (a folder or a workbook) as it stands now: a workbook
    // added to the folder since is watched from here on. An empty path ends
    // the watch.
    void watch(const QString &path);
    bool watching() const { return watcher_ != nullptr; }
    // Says `settled` again after the delay (the look was put off).
    void settleLater();

signals:
    void settled();

private:
    int settleMs_;
    QFileSystemWatcher *watcher_ = nullptr;
    QTimer timer_;
};

} // namespace tabrix::app
