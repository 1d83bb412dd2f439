/*
 * Stamps files for a check run and later reads a finding's sheet only while those stamps still
 * hold. The recording side fills one map under a mutex; loadSheetAt and workbooksChanged read it
 * through stampOf, which builds the same key. Recording has to come before the run reads a file,
 * or a change in between would pass as the checked state. A load ends with either a workbook and
 * sheet index or a problem line.
 */
#include "sheet_loading.h"

#include "errors.h"
#include "folder_scan.h"
#include "format.h"
#include "line_text.h"
#include "sheet_cells.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace tabrix::app {

FileStamp FileStamp::of(const QString &path)
{
    const QFileInfo info(path);
    // A folder or a missing path gives the default stamp, so a file that vanishes no longer equals
    // its recorded one.
    if (!info.exists() || !info.isFile())
        return {};
    return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

QString RunFiles::key(const QString &path)
{
    // Both spellings of a path must meet in one entry: "in/../a.xls" and "a.xls" give the same key
    // while the current directory stays the same.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void RunFiles::record(const QString &dirOrFile)
{
    const QFileInfo info(dirOrFile);
    if (info.isDir()) {
        for (const QFileInfo &f : QDir(dirOrFile).entryInfoList(QDir::Files | QDir::Hidden))
            recordFile(f.filePath());
    } else if (info.isFile()) {
        recordFile(dirOrFile);
    }
}

void RunFiles::recordFile(const QString &path)
{
    // The disk is asked before the lock is taken, so a slow drive does not hold up a reader of the
    // map.
    const FileStamp stamp = FileStamp::of(path);
    const std::lock_guard lock(mutex_);
    stamps_.insert(key(path), stamp);
}

bool RunFiles::workbooksChanged(const QString &dirOrFile) const
{
    const QFileInfo info(dirOrFile);
    QFileInfoList workbooks{info};
    if (info.isDir()) {
        try {
            workbooks = xls_entries(dirOrFile);
        } catch (const Failure &) {
            return true; // no longer listed: a run says why
        }
    }
    for (const QFileInfo &workbook : workbooks) {
        const std::optional<FileStamp> recorded = stampOf(workbook.filePath());
        // A workbook without a stamp counts as changed, since the run did not record it.
        if (!recorded || !(*recorded == FileStamp::of(workbook.filePath())))
            return true;
    }
    return false;
}

std::optional<FileStamp> RunFiles::stampOf(const QString &path) const
{
    const QString k = key(path);
    const std::lock_guard lock(mutex_);
    const auto it = stamps_.constFind(k);
    if (it == stamps_.constEnd())
        return std::nullopt;
    // Copied out under the lock, because a later insert may move the map's entries.
    return *it;
}

namespace {

QString problemLine(const QString &text)
{
    return line_text(u"<font color=red>%1</font>").arg(text);
}

QString fileName(const Place &place)
{
    return QFileInfo(place.workbook).fileName();
}

// The sheet of the place: at its index when the name still matches there,
// else wherever the name stands now.
std::optional<int> sheetOf(const Workbook &wb, const Place &place)
{
    if (place.sheetIndex >= 0 && std::size_t(place.sheetIndex) < wb.sheets.size()
        && wb.sheets[std::size_t(place.sheetIndex)].name() == place.sheet)
        return place.sheetIndex;
    return sheetIndexNamed(wb, place.sheet);
}

} // namespace

LoadedSheet loadSheetAt(const Place &place, const RunFiles *files)
{
    LoadedSheet out;
    out.place = place;
    // This one stamp is compared twice: with the run's stamp before reading, and with the file's
    // state afterwards.
    const FileStamp before = FileStamp::of(place.workbook);
    if (!before.exists) {
        out.problem = problemLine(QStringLiteral("无法转到单元格：工作簿“%1”已不存在（可能已被移动、改名或删除），请重新检查。")
                                      .arg(place.workbook));
        return out;
    }
    // Without a recorded stamp the first comparison is skipped.
    const std::optional<FileStamp> recorded = files ? files->stampOf(place.workbook) : std::nullopt;
    const QString changed =
        problemLine(QStringLiteral("无法转到单元格：工作簿“%1”在检查之后已被修改，显示的内容会与检查结果不符，请重新检查。")
                        .arg(fileName(place)));
    if (recorded && !(*recorded == before)) {
        out.problem = changed;
        return out;
    }
    std::shared_ptr<Workbook> wb;
    try {
        wb = std::make_shared<Workbook>(loadWorkbook(place.workbook));
    } catch (const Failure &f) {
        out.problem = problemLine(QStringLiteral("无法转到单元格：") + f.description());
        return out;
    }
    // Written to while it was read: what was read may be half of each.
    if (!(FileStamp::of(place.workbook) == before)) {
        out.problem = changed;
        return out;
    }
    const std::optional<int> index = sheetOf(*wb, place);
    if (!index) {
        out.problem = problemLine(QStringLiteral("无法转到单元格：工作簿“%1”中已没有表单“%2”，请重新检查。")
                                      .arg(fileName(place), place.sheet));
        return out;
    }
    out.workbook = std::move(wb);
    out.sheetIndex = *index;
    return out;
}

} // namespace tabrix::app
