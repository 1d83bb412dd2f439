#include "whole_file.h"

#include "errors.h"
#include "format.h"
#include "line_text.h"
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tabrix {

namespace {

// Inside a scratch folder: the file being written, and a file that its
// writer keeps locked for as long as it runs.
const QString kScratchFile = QStringLiteral("file");
const QString kLockFile = QStringLiteral("lock");

// A scratch folder younger than this may belong to a write that has just
// begun and not yet taken its lock.
constexpr qint64 kAbandonedAfterSeconds = 60;

// Free names tried before giving up.
constexpr int kMaxNameTries = 1000;

[[noreturn]] void failWriting(const QString &path, const QString &reason)
{
    throw Failure(line_text(u"无法写出文件'%1'：%2").arg(platform::native_path(path), reason));
}

// "a/b.xlsx", 3 -> "a/b (3).xlsx"; a name without suffix gets " (3)". The
// folder part stays as written.
QString numberedName(const QString &wanted, int number)
{
    const QFileInfo info(wanted);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = stem + QStringLiteral(" (%1)").arg(number) +
                         (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return wanted.left(wanted.size() - info.fileName().size()) + name;
}

bool abandoned(const QString &scratch)
{
    const QFileInfo info(scratch);
    if (info.isSymLink() || !info.isDir())
        return false;
    if (info.lastModified().secsTo(QDateTime::currentDateTime()) < kAbandonedAfterSeconds)
        return false;
    QFile lock(QDir(scratch).filePath(kLockFile));
    if (!lock.exists())
        return true;
    return lock.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) && platform::try_lock_file(lock);
}

// Moves the written file to its name; returns the name it got.
QString moveIntoPlace(const QString &scratchFile, const QString &wanted, AtExistingName atExisting)
{
    if (atExisting == AtExistingName::Replace) {
        const platform::RenameOutcome out = platform::rename_replacing(scratchFile, wanted);
        if (out.result != platform::RenameResult::Done)
            failWriting(wanted, platform::system_error_text(out.error));
        return wanted;
    }
    for (int number = 1; number <= kMaxNameTries; ++number) {
        const QString name = number == 1 ? wanted : numberedName(wanted, number);
        const platform::RenameOutcome out = platform::rename_without_replacing(scratchFile, name);
        if (out.result == platform::RenameResult::Done)
            return name;
        if (out.result == platform::RenameResult::Failed)
            failWriting(name, platform::system_error_text(out.error));
    }
    failWriting(wanted, line_text(u"已有%1个同名的文件").arg(kMaxNameTries));
}

} // namespace

void remove_abandoned_scratch(const QString &folder)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList({QLatin1String(kScratchPrefix) + QLatin1Char('*')},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString scratch = dir.filePath(name);
        if (!abandoned(scratch))
            continue;
        // Only what a write puts there is removed; a folder holding anything
        // else stays.
        QDir inside(scratch);
        inside.remove(kScratchFile);
        inside.remove(kLockFile);
        dir.rmdir(name);
    }
}

std::optional<QString> write_whole_file(const QString &wanted, AtExistingName atExisting,
                                        const std::function<bool(const QString &scratchPath)> &write)
{
    const QString folder = QFileInfo(wanted).absolutePath();
    remove_abandoned_scratch(folder);

    QTemporaryDir scratch(QDir(folder).filePath(QLatin1String(kScratchPrefix) + QStringLiteral("XXXXXX")));
    if (!scratch.isValid())
        failWriting(wanted, line_text(u"无法在文件夹'%1'中创建临时文件夹（%2）").arg(platform::native_path(folder), scratch.errorString()));
    QFile lock(scratch.filePath(kLockFile));
    if (!lock.open(QIODevice::NewOnly | QIODevice::ReadWrite))
        failWriting(wanted, line_text(u"无法在临时文件夹中创建锁文件（%1）").arg(lock.errorString()));
    // Where the file system has no locks, a later write cannot lock the
    // file either and so leaves this folder alone: nothing is lost.
    platform::try_lock_file(lock);

    const QString scratchFile = scratch.filePath(kScratchFile);
    if (!write(scratchFile))
        return std::nullopt;
    QFile written(scratchFile);
    if (!written.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || !platform::flush_to_disk(written))
        failWriting(wanted, line_text(u"写出的内容无法保存到磁盘（%1）").arg(written.errorString()));
    written.close();
    return moveIntoPlace(scratchFile, wanted, atExisting);
}

} // namespace tabrix
