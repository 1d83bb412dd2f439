#include "folder_scan.h"

#include "background_release.h"
#include "errors.h"
#include "format.h"
#include "line_text.h"
#include "platform.h"
#include "ordered_work.h"
#include "platform.h"
#include "stop.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <memory>

namespace tabrix {

QFileInfoList xls_entries(const QString &folder)
{
    if (!platform::folder_may_be_listed(folder))
        throw Failure(line_text(u"无法读取文件夹'%1'：没有权限列出或查看其中的文件")
                          .arg(platform::native_path(folder)));
    const QFileInfoList all = QDir(folder).entryInfoList(
        QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    QFileInfoList out;
    for (const QFileInfo &info : all) {
        if (info.fileName().endsWith(QLatin1String("xls"), Qt::CaseInsensitive))
            out << info;
    }
    std::sort(out.begin(), out.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return out;
}

namespace {

// A workbook of the folder as the scan read it.
struct ScannedWorkbook {
    QString path;
    std::shared_ptr<const Workbook> workbook;
};

// A file is read whole into memory before its cells are: files start
// reading only while the files being read hold at most this much (a larger
// one starts alone), so that a run on many cores does not hold every file of
// a large folder at once.
constexpr std::size_t kBytesReadAtOnce = std::size_t(128) << 20;

// Reads every entry once, on all cores; a failure is the one that reading
// the entries in order would meet first.
std::vector<ScannedWorkbook> readEntries(const QFileInfoList &entries)
{
    std::vector<ScannedWorkbook> read(std::size_t(entries.size()));
    // The largest files start first, so that no thread is left reading a
    // large one alone at the end.
    std::vector<std::size_t> sizes;
    for (const QFileInfo &entry : entries)
        sizes.push_back(std::size_t(std::max<qint64>(entry.size(), 0)));
    std::atomic<std::size_t> bytesBeingRead{0};
    for_each_index(int(entries.size()), [&](int i) {
        stop_point();
        const std::size_t size = sizes[std::size_t(i)];
        wait_in_run([&] {
            std::size_t held = bytesBeingRead.load();
            while (held == 0 || held + size <= kBytesReadAtOnce) {
                if (bytesBeingRead.compare_exchange_weak(held, held + size))
                    return true;
            }
            return false;
        });
        struct Done {
            std::atomic<std::size_t> &held;
            std::size_t size;
            ~Done() { held -= size; }
        } done{bytesBeingRead, size};
        const QString path = native_absolute_path(entries[i]);
        read[std::size_t(i)] = {path, share_workbook(loadWorkbook(path, MergedAreas::Dropped))};
    }, run_threads(), largest_first(sizes));
    stop_point();
    return read;
}

} // namespace

QString native_absolute_path(const QFileInfo &info)
{
    return platform::native_path(info.absoluteFilePath());
}

FolderWorkbooks read_folder(const QString &folder)
{
    FolderWorkbooks out;
    for (ScannedWorkbook &entry : readEntries(xls_entries(folder))) {
        if (const std::optional<QString> form = entry.workbook->formNumber()) {
            out.found[*form] = entry.path;
            out.workbooks[*form] = std::move(entry.workbook);
        }
    }
    return out;
}

} // namespace tabrix
