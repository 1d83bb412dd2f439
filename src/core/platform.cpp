/*
 * Puts one set of functions over Windows, Linux and glibc, so that callers need no #if of their
 * own; where a system lacks a feature, the function returns false, null or zero, or does nothing.
 * Failures are read from errno or GetLastError directly after the call that set them, and the
 * codes handed out are those of the running system, to be worded by system_error_text. On Linux,
 * keep_every_file_name_byte changes the locale codec that the path and text conversions here go
 * through, so it belongs before them. A stream capture runs in a fixed order: capture, restore,
 * read to the end, close the read end.
 */
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib> // defines __GLIBC__ where glibc is the C library
#include <iterator>
#include <new>
#include <thread>

#if defined(_WIN32)
#define TABRIX_PLATFORM_WINDOWS 1
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
#include <shlobj.h>
#elif defined(__linux__)
#define TABRIX_PLATFORM_LINUX 1
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__GLIBC__)
#define TABRIX_PLATFORM_GLIBC 1
#include <malloc.h>
#endif
#endif

namespace tabrix::platform {

// Counts the cores this process is allowed to use, not those of the machine: pinned to 2 of 16
// cores, it returns 2. If the affinity cannot be read, the machine's count is used, and the result
// is at least 1.
int allowed_core_count()
{
#if defined(TABRIX_PLATFORM_LINUX)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
#elif defined(TABRIX_PLATFORM_WINDOWS)
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        int count = 0;
        // Each step clears the lowest set bit, so the loop runs once per allowed core: 1011
        // becomes 1010, 1000, then 0, which makes three.
        for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1)
            ++count;
        return count;
    }
#endif
    // hardware_concurrency may return 0 when it does not know, hence the lower bound.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

bool is_windows()
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    return true;
#else
    return false;
#endif
}

// --- Memory -----------------------------------------------------------------

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

// The next multiple of `to`, or `n` itself if it is one already: 3 MB rounded to 2 MB gives 4 MB.
// `n + to - 1` must not overflow.
[[maybe_unused]] std::uintptr_t roundedUp(std::uintptr_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

// mallopt takes int, so every size given must stay below 2 GB; the 1 GB of kept memory that
// memory_setup.cpp passes fits. The chain stops at the first setting refused, and those made
// before it stay in force although the result is false.
bool set_heap_growth([[maybe_unused]] const HeapGrowth &growth)
{
#if defined(TABRIX_PLATFORM_GLIBC)
    return mallopt(M_MMAP_THRESHOLD, int(growth.ownMappingFrom)) && mallopt(M_TRIM_THRESHOLD, int(growth.keptFree)) &&
           mallopt(M_TOP_PAD, int(growth.growthStep)) && mallopt(M_ARENA_MAX, growth.mostHeaps);
#else
    return false;
#endif
}

std::uintptr_t main_heap_end()
{
#if defined(TABRIX_PLATFORM_GLIBC)
    // sbrk(0) moves nothing and returns the current end of the data segment, where glibc's main
    // heap grows. The value is out of date once the heap has grown again.
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
#else
    return 0;
#endif
}

bool advise_huge_pages([[maybe_unused]] std::uintptr_t from, [[maybe_unused]] std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    // `from` must lie on a page boundary or the kernel refuses; the callers pass multiples of 2
    // MB. True means that the advice was accepted, not that huge pages are already in place.
    return madvise(reinterpret_cast<void *>(from), size, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

void return_free_heap_memory()
{
#if defined(TABRIX_PLATFORM_GLIBC)
    // Zero asks for no spare room to be kept at the top of the heap. It works regardless of the
    // trim threshold that set_heap_growth raises, which otherwise keeps freed memory in the
    // process.
    malloc_trim(0);
#endif
}

// Gives zeroed, writable memory straight from the system, or null. On Linux the block starts on a
// 2 MB boundary, since a huge page can only cover an aligned stretch. The caller owns it and
// returns it with unmap_large_block and the same size.
void *map_large_block(std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    // Mapped with a huge page of slack; only the aligned part stays mapped.
    const std::size_t withSlack = size + kHugePage;
    // For a size near the top of the range the sum wraps round to a small number, and the mapping
    // would be shorter than the block promised.
    if (withSlack < size)
        return nullptr;
    void *raw = mmap(nullptr, withSlack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // For 4 MB, 6 MB are mapped. If they start at address 3 MB, the block starts at 4 MB and ends
    // at 8 MB: 1 MB is cut off in front and 1 MB behind. With an aligned start nothing goes in
    // front and the whole 2 MB behind.
    const std::uintptr_t aligned = roundedUp(start, kHugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    // Cannot go below zero: rounding up moves the start by less than one huge page, which is the
    // slack that was added.
    if (const std::size_t tail = start + withSlack - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *p = reinterpret_cast<void *>(aligned);
    // Both are hints: without huge pages or prefaulting the memory is the same.
    madvise(p, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // Brings all pages in with one call instead of one fault at each first touch. It follows the
    // huge page advice so that the pages brought in can already be huge ones. A kernel that does
    // not know it refuses, and the pages then come in as they are used.
    madvise(p, size, MADV_POPULATE_WRITE);
#endif
    return p;
#elif defined(TABRIX_PLATFORM_WINDOWS)
    // Committed at once; Windows gives large pages only with a privilege
    // that users do not hold.
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    return nullptr;
#endif
}

void unmap_large_block(void *block, [[maybe_unused]] std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    // munmap works on an address range, so a smaller size than the one mapped would leave the rest
    // of the block in place.
    munmap(block, size);
#elif defined(TABRIX_PLATFORM_WINDOWS)
    // MEM_RELEASE frees the whole reservation and demands a size of 0; passing the real size makes
    // the call fail.
    VirtualFree(block, 0, MEM_RELEASE);
#else
    (void)block;
#endif
}

// --- C library ----------------------------------------------------------------

double log_gamma(double v)
{
#if defined(TABRIX_PLATFORM_GLIBC)
    // Plain lgamma stores the sign in a global variable that threads would write at the same time.
    // Here it goes into a local one and is dropped: the result is the logarithm of the absolute
    // value.
    int sign = 0;
    return lgamma_r(v, &sign);
#else
    return std::lgamma(v);
#endif
}

std::tm local_time(std::time_t seconds)
{
    // Both variants fill this local struct, where plain localtime returns a buffer shared by all
    // threads. Note that they take their two arguments in opposite order.
    std::tm local{};
#if defined(TABRIX_PLATFORM_WINDOWS)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return local;
}

QString system_text(const QByteArray &bytes)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // Bytes on Windows may be UTF-8 or in the ANSI code page. UTF-8 is tried first because text of
    // another code page with non-ASCII letters seldom decodes as UTF-8 without an invalid byte,
    // while the reverse test would accept nearly anything.
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars == 0)
        return utf8;
#endif
    return QString::fromLocal8Bit(bytes);
}

// --- Dynamic loading ------------------------------------------------------------

#if defined(TABRIX_PLATFORM_WINDOWS)
namespace {

QString windowsErrorText(DWORD code)
{
    // With ALLOCATE_BUFFER the system allocates the text and writes its address here, which is why
    // the address of the pointer is passed under a cast. The text is released with LocalFree
    // below, after it has been copied. System messages end in a line break, hence the trimming.
    wchar_t *text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString described = length ? QString::fromWCharArray(text, int(length)).trimmed()
                               : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return described;
}

QString lastErrorText()
{
    // Call this directly after the failed call: any system call in between may replace the code.
    return windowsErrorText(GetLastError());
}

} // namespace
#endif

// Returns the library's handle, or null with the system's reason in `problem`, which is left
// untouched on success. The handle is what library_function expects.
void *load_library(const char *fileName, QString &problem)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // The program's own folder is searched first, where its DLLs are.
    HMODULE handle = LoadLibraryW(reinterpret_cast<const wchar_t *>(QString::fromUtf8(fileName).utf16()));
    if (!handle)
        problem = lastErrorText();
    return reinterpret_cast<void *>(handle);
#else
    // RTLD_NOW resolves all functions the library needs at once, so an unusable library fails
    // here, where it can be reported, and not in the middle of a later call. RTLD_LOCAL keeps its
    // names from being used to resolve those of other libraries.
    void *handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror hands out its text once and then clears it, so it is called once and the pointer
        // kept.
        const char *error = dlerror();
        problem = error ? system_text(error) : QString();
    }
    return handle;
#endif
}

void *library_function(void *library, const char *name, QString &problem)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    void *function = reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
    if (!function)
        problem = lastErrorText();
    return function;
#else
    // The result is an untyped address: the caller casts it to the function's real signature,
    // which nothing checks. It stays valid as long as the library is loaded.
    void *function = dlsym(library, name);
    if (!function) {
        const char *error = dlerror();
        problem = error ? system_text(error) : QString();
    }
    return function;
#endif
}

// --- Files --------------------------------------------------------------------

#if defined(TABRIX_PLATFORM_WINDOWS)

namespace {

std::wstring widePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE handleOf(QFile &file)
{
    // The handle still belongs to the QFile, which must be open; closing it here would pull it
    // from under the file.
    return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
}

// ERROR_DIRECTORY_NOT_SUPPORTED, which MinGW's headers lack: a folder where
// a file is to go.
constexpr DWORD kFolderInTheWay = 336;

// Takes the result of a move made just before, since the reason is read from GetLastError. A taken
// name is told apart from other failures, so the caller can tell "exists already" from "could not
// be done".
RenameOutcome moved(BOOL ok)
{
    if (ok)
        return {RenameResult::Done, 0};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
        return {RenameResult::NameTaken, int(error)};
    return {RenameResult::Failed, int(error)};
}

} // namespace

// Expects a Windows code, as the Windows branches of path_status and the renames return it, or
// kFolderInTheWay. Codes without wording here get the system's own message.
QString system_error_text(int code)
{
    switch (DWORD(code)) {
    case ERROR_ACCESS_DENIED:
        return QStringLiteral("没有权限");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return QStringLiteral("文件正被其他程序使用");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return QStringLiteral("磁盘空间不足");
    case ERROR_WRITE_PROTECT:
        return QStringLiteral("磁盘写保护");
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return QStringLiteral("文件或文件夹不存在");
    case kFolderInTheWay:
        return QStringLiteral("同名的是文件夹");
    default:
        break;
    }
    return windowsErrorText(DWORD(code));
}

PathStatus path_status(const QString &path)
{
    const std::wstring wide = widePath(path);
    // The first look tells whether there is an entry at all, and its attributes serve as a
    // fallback below when the target can be found but not opened.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A name that Windows does not allow, such as one with a "?", can have no entry, so it
        // counts as missing.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
            return {PathKind::Missing, 0};
        if (error == ERROR_ACCESS_DENIED)
            return {PathKind::NoPermission, 0};
        if (error == ERROR_CANT_RESOLVE_FILENAME)
            return {PathKind::LinkLoop, 0};
        return {PathKind::Unknown, int(error)};
    }
    // A link's own attributes say nothing of its target: open the target.
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Asking for no access rights opens the target for its attributes alone, and BACKUP_SEMANTICS
    // is needed for folders to open at all.
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The entry was there a moment ago. If it is a link, its target is gone; otherwise the
        // entry itself has been removed between the two calls.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? PathKind::DanglingLink : PathKind::Missing, 0};
        if (error == ERROR_CANT_RESOLVE_FILENAME)
            return {PathKind::LinkLoop, 0};
        // Being refused proves that the entry exists, so the attributes from the first look
        // decide. Whether a file can be read shows when it is opened for reading.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            return {(attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::RegularFile, 0};
        return {PathKind::Unknown, int(error)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(h);
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    // Device names such as NUL open without error, but they are no files.
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE)
        return {PathKind::Special, 0};
    const DWORD target = known ? info.dwFileAttributes : attributes;
    return {(target & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::RegularFile, 0};
}

bool folder_may_be_listed(const QString &folder)
{
    WIN32_FIND_DATAW found;
    const std::wstring pattern = widePath(QDir(folder).filePath(QStringLiteral("*")));
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    // Starting a search is the test itself. "File not found" here means that the folder was
    // searched and holds nothing, as with an empty drive root, so it may be listed.
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    FindClose(h);
    return true;
}

RenameOutcome rename_without_replacing(const QString &from, const QString &to)
{
    // Without REPLACE_EXISTING an existing target makes the move fail, with check and move in one
    // call. WRITE_THROUGH returns only once the move has reached the disk.
    return moved(MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

RenameOutcome rename_replacing(const QString &from, const QString &to)
{
    const RenameOutcome outcome = moved(MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    // Windows refuses to replace a folder as it refuses a file it may not
    // write: tell the two apart, as Linux does.
    if (outcome.result == RenameResult::Failed && outcome.error == int(ERROR_ACCESS_DENIED) &&
        path_status(to).kind == PathKind::Folder)
        return {RenameResult::Failed, int(kFolderInTheWay)};
    return outcome;
}

bool try_lock_file(QFile &file)
{
    // The zeroed OVERLAPPED sets the start at offset 0, and the two maximal halves of the length
    // cover whatever size the file grows to. FAIL_IMMEDIATELY returns false instead of waiting for
    // another holder. The lock lasts until the file is closed.
    OVERLAPPED at{};
    return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &at) != 0;
}

bool flush_to_disk(QFile &file)
{
    // Two buffers lie before the disk: the QFile's own is emptied first, then the system's. The
    // other way round, the last writes would miss the disk.
    return file.flush() && FlushFileBuffers(handleOf(file)) != 0;
}

bool set_modification_time(const QString &path, const QDateTime &when)
{
    // Asks for the right to change attributes, not contents, and shares everything, so that other
    // programs that have the file open are no obstacle.
    HANDLE h = CreateFileW(widePath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // FILETIME counts 100 ns steps from 1601.
    const ULONGLONG steps = ULONGLONG(when.toMSecsSinceEpoch() + 11644473600000LL) * 10000ULL;
    // FILETIME holds the 64-bit count in two halves. The start of 1970, 0 ms, gives
    // 116444736000000000 steps before the split.
    const FILETIME time{DWORD(steps & 0xFFFFFFFFu), DWORD(steps >> 32)};
    // The two nulls leave the creation and last access times as they are.
    const bool set = SetFileTime(h, nullptr, nullptr, &time) != 0;
    CloseHandle(h);
    return set;
}

#else

namespace {

QByteArray nativePath(const QString &path)
{
    // encodeName uses the locale codec, so after keep_every_file_name_byte a name that is no valid
    // UTF-8 gets back its very bytes.
    return QFile::encodeName(path);
}

// Takes the result of a call made just before and reads errno first thing; any call put in between
// could change the reason.
RenameOutcome renamed(int status)
{
    if (status == 0)
        return {RenameResult::Done, 0};
    if (errno == EEXIST)
        return {RenameResult::NameTaken, EEXIST};
    return {RenameResult::Failed, errno};
}

} // namespace

QString system_error_text(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EROFS:
        return QStringLiteral("只读文件系统");
    case EISDIR:
        return QStringLiteral("同名的是文件夹");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case ELOOP:
        return QStringLiteral("链接循环");
    case ENAMETOOLONG:
        return QStringLiteral("文件名过长");
    case EIO:
        return QStringLiteral("输入输出错误");
    default:
        break;
    }
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be in `buffer`.
    const char *text = strerror_r(code, buffer, sizeof buffer);
    return system_text(text);
}

PathStatus path_status(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    // stat follows links, so a link to a folder is a folder and a link to a file is a file.
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {PathKind::Folder, 0};
        if (S_ISREG(st.st_mode))
            return {PathKind::RegularFile, 0};
        return {PathKind::Special, 0};
    }
    // Kept at once, because the lstat below sets errno anew.
    const int error = errno;
    switch (error) {
    // ENOTDIR arises when a part on the way is a file, as in "a.xls/b": nothing can exist there,
    // so it is missing too.
    case ENOENT:
    case ENOTDIR: {
        struct stat own {};
        // lstat looks at the entry itself. If that is a link although stat found nothing, the
        // target is what is missing.
        const bool isLink = ::lstat(native.constData(), &own) == 0 && S_ISLNK(own.st_mode);
        return {isLink ? PathKind::DanglingLink : PathKind::Missing, 0};
    }
    case ELOOP:
        return {PathKind::LinkLoop, 0};
    // This concerns a folder on the way. A file that may not be read but can be reached is still a
    // regular file here.
    case EACCES:
        return {PathKind::NoPermission, 0};
    default:
        return {PathKind::Unknown, error};
    }
}

bool folder_may_be_listed(const QString &folder)
{
    // Read permission gives the names in the folder, search permission gives access to the entries
    // behind them; a listing that is to be used needs both.
    return ::access(nativePath(folder).constData(), R_OK | X_OK) == 0;
}

RenameOutcome rename_without_replacing(const QString &from, const QString &to)
{
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
#if defined(TABRIX_PLATFORM_LINUX)
    // The kernel checks the target and renames in one step, so no file that appears meanwhile can
    // be overwritten.
    const int status = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // EINVAL and ENOSYS mean that the file system or the kernel does not know this kind of rename,
    // and the ways below are tried. Any other failure, such as a taken name, is final.
    if (status == 0 || (errno != EINVAL && errno != ENOSYS))
        return renamed(status);
#endif
    // Where the file system cannot rename that way: a second name, which
    // cannot replace anything, then the first name goes.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return {RenameResult::Done, 0};
    }
    // Any other reason is the answer: EEXIST from link becomes NameTaken. The -1 stands for the
    // failed call, whose errno is still in place.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return renamed(-1);
    // Nor second names (FAT, some network and user-space file systems): a
    // look first, then the rename; only what appears in between is lost.
    struct stat taken {};
    // lstat instead of stat, so that a link whose target is missing also counts as a taken name.
    if (::lstat(target.constData(), &taken) == 0)
        return {RenameResult::NameTaken, EEXIST};
    return renamed(::rename(source.constData(), target.constData()));
}

RenameOutcome rename_replacing(const QString &from, const QString &to)
{
    // POSIX rename swaps the target in one step: whoever opens that name finds either the old file
    // or the new one. Both must lie on the same file system.
    return renamed(::rename(nativePath(from).constData(), nativePath(to).constData()));
}

bool try_lock_file(QFile &file)
{
    // The lock belongs to this opening of the file: a second opening is refused even within the
    // same process. It goes when the file is closed, and it binds only programs that ask for it
    // too.
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

bool flush_to_disk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

bool set_modification_time(const QString &path, const QDateTime &when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    // The first entry is the access time, which stays as it is; the second takes seconds and
    // nanoseconds, so 1500 ms becomes 1 s and 500000000 ns.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
    return ::utimensat(AT_FDCWD, nativePath(path).constData(), times, 0) == 0;
}

#endif

// --- Paths and files -----------------------------------------------------------

int escaped_file_name_byte(char16_t u)
{
    // The escape is 0xDC00 plus the byte: U+DCE9 gives E9. The range starts at 80 because a byte
    // below that is ASCII, which always decodes and so never needs an escape.
    return u >= 0xDC80 && u <= 0xDCFF ? int(u - 0xDC00) : -1;
}

#if defined(TABRIX_PLATFORM_WINDOWS)

void keep_every_file_name_byte()
{
    // Windows names are UTF-16, which a QString carries as it is.
}
#else

namespace {

// UTF-8 with every undecodable byte kept as U+DC80..U+DCFF (the escape that
// Python calls surrogateescape), so that decoding and encoding give back
// the very bytes of a name.
class ByteKeepingUtf8 final : public QTextCodec {
public:
    // The name and number differ from those of real UTF-8, so this codec can be told from Qt's own
    // in the registry.
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 (every byte kept)"); }
    int mibEnum() const override { return -106; } // no registered encoding's number

protected:
    // Walks the bytes by what sequenceAt answers: a whole sequence becomes its character, a bad
    // byte is escaped alone and the walk goes on at the next one. "a", E9, "b" gives "a", U+DCE9,
    // "b". Without a `state` there is no next piece, so an unfinished ending is escaped byte by
    // byte as well.
    QString convertToUnicode(const char *in, int length, ConverterState *state) const override
    {
        QByteArray bytes;
        // A sequence cut at the end of the previous piece comes first.
        if (state && state->remainingChars > 0) {
            for (int k = 0; k < state->remainingChars; ++k)
                bytes += char((state->state_data[0] >> (8 * k)) & 0xFF);
            // Both fields must be cleared, as the leftover bytes below are merged in with |=.
            state->remainingChars = 0;
            state->state_data[0] = 0;
        }
        bytes.append(in, length);
        QString out;
        out.reserve(bytes.size());
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
        const int n = bytes.size();
        for (int i = 0; i < n;) {
            const int got = sequenceAt(b + i, n - i);
            if (got > 0) {
                appendCodePoint(out, b + i, got);
                i += got;
            } else if (got < 0 && state) {
                // A valid beginning that the next piece may complete.
                for (int k = 0; i + k < n; ++k)
                    state->state_data[0] |= uint(b[i + k]) << (8 * k);
                // At most three bytes are left over, which fit in one number, lowest byte first.
                // If E4 BD ends a piece, BDE4 is stored with a count of 2; the next piece puts
                // them in front of its A0, and U+4F60 comes out whole.
                state->remainingChars = n - i;
                break;
            } else {
                out += QChar(char16_t(0xDC00 + b[i]));
                ++i;
            }
        }
        return out;
    }

    QByteArray convertFromUnicode(const QChar *in, int length, ConverterState *state) const override
    {
        QByteArray out;
        out.reserve(length);
        for (int i = 0; i < length; ++i) {
            const char16_t u = in[i].unicode();
            // Real pairs come first, because their low half can lie in the escape range: U+1F480
            // is D83D DC80, and the test below would turn its second half into the byte 80.
            if (QChar::isHighSurrogate(u) && i + 1 < length && in[i + 1].isLowSurrogate()) {
                out += QString(in + i, 2).toUtf8();
                ++i;
            } else if (const int byte = escaped_file_name_byte(u); byte >= 0) {
                out += char(byte);
            } else if (QChar::isSurrogate(u)) {
                // Half a pair that is no escape has no UTF-8 form. It is replaced and counted, so
                // that a caller who passes a state can tell that something was lost.
                out += '?';
                if (state)
                    ++state->invalidChars;
            } else {
                out += QString(in + i, 1).toUtf8();
            }
        }
        return out;
    }

private:
    // The length of the valid UTF-8 sequence at `b`, 0 when there is none,
    // or -1 when the `n` bytes left are a valid but unfinished beginning.
    static int sequenceAt(const unsigned char *b, int n)
    {
        // Needs at least one byte, which the calling loop ensures. The lead byte fixes the length
        // and, for some leads, a narrower range for the second byte.
        const unsigned char lead = b[0];
        if (lead < 0x80)
            return 1;
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        // C0 and C1 are left out because they could only begin a two-byte form of an ASCII
        // character; 80 to BF are continuation bytes and cannot lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // A smaller second byte would give a value below U+10000, which has a shorter form.
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F; // nothing past U+10FFFF
        } else {
            return 0;
        }
        // The end is tested before the byte is read. A wrong byte ahead of the end still gives 0,
        // so -1 is returned only for a beginning that further bytes could complete.
        for (int k = 1; k < length; ++k) {
            if (k >= n)
                return -1;
            const unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
            if (b[k] < lo || b[k] > hi)
                return 0;
        }
        return length;
    }

    static void appendCodePoint(QString &out, const unsigned char *b, int length)
    {
        // The masks strip the length marks from the lead byte, and each following byte adds six
        // bits. Only sequences that sequenceAt accepted may come here, as nothing is checked
        // again.
        char32_t c = length == 1 ? b[0] : length == 2 ? (b[0] & 0x1F) : length == 3 ? (b[0] & 0x0F) : (b[0] & 0x07);
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (b[k] & 0x3F);
        if (QChar::requiresSurrogates(c)) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
        } else {
            out += QChar(char16_t(c));
        }
    }
};

} // namespace

// Replaces Qt's locale codec for the whole process. Names decoded before this call have already
// lost their undecodable bytes, so it belongs at the start of the program.
void keep_every_file_name_byte()
{
    const QTextCodec *system = QTextCodec::codecForLocale();
    // An unknown locale is treated as UTF-8. After a first call the number is -106, so a second
    // call returns below without change.
    const int mib = system ? system->mibEnum() : 106;
    // UTF-8, or the US-ASCII of the C locale.
    if (mib != 106 && mib != 3)
        return;
    static ByteKeepingUtf8 *codec = new ByteKeepingUtf8; // lives as long as the process
    QTextCodec::setCodecForLocale(codec);
}
#endif

QString native_path(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray library_file_name(const QString &path)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    return path.toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

QByteArray saved_text_bytes(const QString &text)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // The three bytes are the UTF-8 byte order mark, by which Windows programs recognise the
    // encoding instead of assuming the ANSI code page.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
#else
    return text.toLocal8Bit();
#endif
}

#if defined(TABRIX_PLATFORM_WINDOWS)
namespace {

QString knownFolder(const KNOWNFOLDERID &id, const QString &application)
{
    wchar_t *path = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK)
        folder = QString::fromWCharArray(path);
    // Must be freed whether or not the call succeeded; null is allowed. An empty result tells the
    // caller that the folder is unknown.
    CoTaskMemFree(path);
    if (folder.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir(folder).filePath(application));
}

} // namespace
#endif

QString user_settings_folder(const QString &application)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // The roaming folder can follow the user to other machines, which suits settings; downloads
    // use the local one, which stays on this machine.
    return knownFolder(FOLDERID_RoamingAppData, application);
#else
    (void)application; // Qt names the folder after the application
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
#endif
}

QString user_download_folder(const QString &application)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    return knownFolder(FOLDERID_LocalAppData, application);
#else
    (void)application;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
#endif
}

// --- Console --------------------------------------------------------------------

#if defined(TABRIX_PLATFORM_WINDOWS)
namespace {

UINT consoleCodePageAtStart = 0;

void restoreConsoleCodePage()
{
    // Exit handlers take no arguments, so the former code page is kept in the variable above. It
    // is a property of the console, not of the program, and would otherwise stay changed for the
    // shell.
    SetConsoleOutputCP(consoleCodePageAtStart);
}

// The console behind `stream`, or null for files, pipes and NUL (which
// _isatty would take for a terminal).
HANDLE consoleOf(std::FILE *stream)
{
    const int fd = _fileno(stream);
    if (fd < 0)
        return nullptr;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    // GetConsoleMode succeeds on console handles alone, which is what tells a console from NUL.
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

} // namespace
#endif

void use_utf8_standard_streams()
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // In text mode the C library writes every "\n" as "\r\n"; in binary mode the bytes go out as
    // they were made.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // If both streams are redirected there is no output console to switch. The restoring handler
    // is registered only if the code page was really changed.
    if (consoleOf(stdout) || consoleOf(stderr)) {
        consoleCodePageAtStart = GetConsoleOutputCP();
        if (consoleCodePageAtStart != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
            std::atexit(restoreConsoleCodePage);
    }
#endif
}

bool is_terminal(std::FILE *stream)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    return consoleOf(stream) != nullptr;
#else
    return isatty(fileno(stream)) == 1;
#endif
}

bool terminal_shows_colours(std::FILE *stream)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    const HANDLE console = consoleOf(stream);
    DWORD mode = 0;
    if (!console || !GetConsoleMode(console, &mode))
        return false;
    // On Windows the question also does the switching: if the console does not interpret colour
    // sequences yet, it is told to, and a console that cannot refuses, which gives false.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
           SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
    return is_terminal(stream);
#endif
}

QByteArray text_for_console(const QString &text)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // UTF-8 in any case; a console shows it properly once use_utf8_standard_streams has switched
    // its code page.
    return text.toUtf8();
#else
    return text.toLocal8Bit();
#endif
}

// Sends standard output and error into one pipe, so that their texts arrive in the order written.
// Someone has to read from `readEnd` meanwhile: a full pipe blocks the writer. False means that no
// pipe could be made and the streams are unchanged.
bool capture_standard_streams(StreamCapture &capture)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    int fds[2];
    if (_pipe(fds, 64 * 1024, _O_BINARY | _O_NOINHERIT) != 0)
        return false;
    // Text written before the capture is still in the buffers and belongs to the old destination,
    // so it goes out before the descriptors change.
    std::fflush(stdout);
    std::fflush(stderr);
    // A window program starts without streams: its C streams get a
    // descriptor first, and NUL stands in for the originals.
    for (std::FILE *stream : {stdout, stderr})
        if (_fileno(stream) < 0)
            (void)std::freopen("NUL", "wb", stream);
    // Gives restore_standard_streams something to put back even where a stream had no usable
    // original.
    auto savedOrNul = [](int fd) {
        const int saved = _dup(fd);
        return saved >= 0 ? saved : _open("NUL", _O_WRONLY | _O_BINARY);
    };
    capture.savedOut = savedOrNul(1);
    capture.savedErr = savedOrNul(2);
    _dup2(fds[1], 1);
    _dup2(fds[1], 2);
    // Code that writes through Windows handles does not look at the C descriptors, so the standard
    // handles are redirected as well.
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    // The C library buffers whole blocks even when asked for lines: writes
    // go out as they are made.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
#else
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    // Earlier text leaves the buffers first; after dup2 it would end up in the pipe.
    std::fflush(stdout);
    std::fflush(stderr);
    capture.savedOut = ::dup(STDOUT_FILENO);
    capture.savedErr = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    // A pipe would make standard output fully buffered: keep it by lines.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#endif
    capture.readEnd = fds[0];
    capture.writeEnd = fds[1];
    return true;
}

void restore_standard_streams(StreamCapture &capture)
{
    // Done while the streams still lead into the pipe, so that the last text written is part of
    // the capture and does not appear on the restored stream.
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(TABRIX_PLATFORM_WINDOWS)
    _dup2(capture.savedOut, 1);
    _dup2(capture.savedErr, 2);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    _close(capture.savedOut);
    _close(capture.savedErr);
    _close(capture.writeEnd); // the last write end: the reader sees the end
#else
    ::dup2(capture.savedOut, STDOUT_FILENO);
    ::dup2(capture.savedErr, STDERR_FILENO);
    ::close(capture.savedOut);
    ::close(capture.savedErr);
    ::close(capture.writeEnd); // the last write end: the reader sees the end
#endif
    // The read end stays open: what is still in the pipe can be read to its end, and
    // close_read_end comes after that.
    capture.savedOut = capture.savedErr = capture.writeEnd = -1;
}

void close_read_end(StreamCapture &capture)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // Comes last, once the reader has seen the end; writing into a pipe that nobody can read from
    // fails.
    _close(capture.readEnd);
#else
    ::close(capture.readEnd);
#endif
    capture.readEnd = -1;
}

// Waits until a read on `readEnd` would not block; a negative timeout waits without limit. Ready
// covers the end of the pipe too, which the read then reports, so it does not promise any bytes.
InputWait wait_for_input(int readEnd, int timeoutMs)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // Anonymous pipes cannot be waited on: a read blocks until input comes,
    // and a wait with a limit looks every few milliseconds.
    if (timeoutMs < 0)
        return InputWait::Ready;
    const HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(readEnd));
    const ULONGLONG until = GetTickCount64() + ULONGLONG(timeoutMs);
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0)
            return InputWait::Ready; // input, or the end that a read reports
        // The clock is checked after the look into the pipe, so a timeout of 0 still looks once.
        if (GetTickCount64() >= until)
            return InputWait::TimedOut;
        Sleep(5);
    }
#else
    for (;;) {
        pollfd pfd{readEnd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, timeoutMs);
        // poll also counts a closed write end as an event, and that must lead to a read, not to a
        // further wait.
        if (ready > 0)
            return InputWait::Ready;
        if (ready == 0)
            return InputWait::TimedOut;
        // A signal interrupts poll without saying anything about the pipe, so the wait starts
        // again, with its full time.
        if (errno != EINTR)
            return InputWait::Failed;
    }
#endif
}

long read_input(int readEnd, char *buffer, std::size_t size)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // _read takes an unsigned count but returns an int, so a larger request is cut to 1 GB. As
    // with read, fewer bytes than asked for may come, 0 is the end and a negative number a
    // failure.
    return _read(readEnd, buffer, unsigned(std::min<std::size_t>(size, 1u << 30)));
#else
    return long(::read(readEnd, buffer, size));
#endif
}

// --- Processes --------------------------------------------------------------------

bool start_batch_file([[maybe_unused]] const QString &script, [[maybe_unused]] const QStringList &arguments,
                      [[maybe_unused]] const QString &workDir)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // cmd /c takes the rest of its line as one command: quoted whole, each
    // path quoted inside, so that spaces and any characters pass unchanged.
    QString line = QLatin1Char('"') + script + QLatin1Char('"');
    for (const QString &argument : arguments)
        line += QStringLiteral(" \"") + argument + QLatin1Char('"');
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    // Passed as native arguments because QProcess would escape the inner quotes in a way that cmd
    // does not understand. For run.bat and "a b.xls" the line is /c ""run.bat" "a b.xls"", of
    // which cmd strips the outer pair.
    process.setNativeArguments(QStringLiteral("/c \"") + line + QLatin1Char('"'));
    process.setWorkingDirectory(workDir);
    // True says that cmd was started, not that the script succeeded. It runs on its own and may
    // outlive this program.
    return process.startDetached();
#else
    return false;
#endif
}

void end_process_now(int status)
{
    // _Exit leaves without flushing streams, running exit handlers or destroying static objects,
    // so buffered output has to go out by hand first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// --- System information -------------------------------------------------------------

#if defined(TABRIX_PLATFORM_WINDOWS)
namespace {

QString environmentText(const char *name)
{
    return qEnvironmentVariable(name);
}

QString computerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    // The call sets `size` to the length without the terminating zero, so it is the text's length
    // as it stands.
    return GetComputerNameW(name, &size) ? QString::fromWCharArray(name, int(size)) : QString();
}

// The running version as the kernel tells it (GetVersionEx reports what the
// program's manifest allows, not the truth).
RTL_OSVERSIONINFOW kernelVersion()
{
    RTL_OSVERSIONINFOW info{};
    // The structure's size must be set before the call, which uses it to tell which version of the
    // structure it was given.
    info.dwOSVersionInfoSize = sizeof info;
    using RtlGetVersion = LONG(WINAPI *)(RTL_OSVERSIONINFOW *);
    // The function is looked up at run time in ntdll, which is loaded in every process and so
    // needs no loading or release. If it is not found, the version stays all zeros.
    if (const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
        if (const auto get = reinterpret_cast<RtlGetVersion>(
                reinterpret_cast<void *>(GetProcAddress(ntdll, "RtlGetVersion"))))
            get(&info);
    return info;
}

QString machineType()
{
    SYSTEM_INFO info{};
    // Reports the real machine even to a 32-bit program on a 64-bit system, where GetSystemInfo
    // would describe the emulated one.
    GetNativeSystemInfo(&info);
    switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64: return QStringLiteral("AMD64");
    case PROCESSOR_ARCHITECTURE_ARM64: return QStringLiteral("ARM64");
    case PROCESSOR_ARCHITECTURE_INTEL: return QStringLiteral("x86");
    default: return environmentText("PROCESSOR_ARCHITECTURE");
    }
}

} // namespace

SystemIdentity system_identity()
{
    // Release and version can differ on purpose: 10.0.22000 gives release "11" and version
    // "10.0.22000".
    const RTL_OSVERSIONINFOW v = kernelVersion();
    // Windows 11 still calls itself 10.0; its builds begin at 22000.
    const QString release = v.dwMajorVersion == 10 && v.dwBuildNumber >= 22000 ? QStringLiteral("11")
                                                                                : QString::number(v.dwMajorVersion);
    const QString machine = machineType();
    const QString processor = environmentText("PROCESSOR_IDENTIFIER");
    return {QStringLiteral("Windows"),
            computerName(),
            release,
            QStringLiteral("%1.%2.%3").arg(v.dwMajorVersion).arg(v.dwMinorVersion).arg(v.dwBuildNumber),
            machine,
            processor.isEmpty() ? machine : processor};
}

#else

namespace {

QString processorDescription()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // A handful of lines is enough to reach the model name.
        for (int i = 0; i < 64 && !cpuinfo.atEnd(); ++i) {
            const QString line = QString::fromUtf8(cpuinfo.readLine(4096));
            if (line.startsWith(QLatin1String("model name"))) {
                const int colon = line.indexOf(QLatin1Char(':'));
                return line.mid(colon + 1).trimmed();
            }
        }
    }
    // The architecture stands in where no model name was read.
    return QSysInfo::currentCpuArchitecture();
}

} // namespace

SystemIdentity system_identity()
{
    // Qt's answers fill the fields first, so that none is empty for want of uname. When uname
    // succeeds, its values replace all but the processor.
    SystemIdentity id{QSysInfo::kernelType(),    QSysInfo::machineHostName(),
                      QSysInfo::kernelVersion(), QSysInfo::productVersion(),
                      QSysInfo::currentCpuArchitecture(), processorDescription()};
    utsname names{};
    if (::uname(&names) == 0) {
        id.system = QString::fromLocal8Bit(names.sysname);
        id.node = QString::fromLocal8Bit(names.nodename);
        id.release = QString::fromLocal8Bit(names.release);
        id.version = QString::fromLocal8Bit(names.version);
        id.machine = QString::fromLocal8Bit(names.machine);
    }
    return id;
}

#endif

// --- Users ------------------------------------------------------------------

QString user_name()
{
#if defined(TABRIX_PLATFORM_LINUX)
    // The account of the process, not an environment variable a shell set.
    if (const passwd *account = getpwuid(geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
#elif defined(TABRIX_PLATFORM_WINDOWS)
    wchar_t name[257];
    DWORD size = DWORD(std::size(name));
    // Unlike GetComputerNameW, this call counts the terminating zero in `size`: it is taken off
    // below, and a size of 1 means an empty name.
    if (GetUserNameW(name, &size) && size > 1)
        return QString::fromWCharArray(name, int(size - 1));
#endif
    return {};
}

// --- Process figures (for the benchmarks) ---------------------------------------------

#if defined(TABRIX_PLATFORM_WINDOWS)

ProcessFigures process_figures()
{
    ProcessFigures f;
    FILETIME created, ended, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) {
        // A FILETIME counts steps of 100 ns in two halves, ten million to the second: 25000000
        // steps are 2.5 s.
        const auto seconds = [](const FILETIME &t) {
            return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
        };
        f.cpuSeconds = seconds(kernel) + seconds(user);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)) {
        f.residentKilobytes = long(memory.WorkingSetSize / 1024);
        f.peakKilobytes = long(memory.PeakWorkingSetSize / 1024);
        f.pageFaults = long(memory.PageFaultCount);
    }
    return f;
}

bool reset_peak_memory()
{
    // False tells the caller that the peak still covers the whole life of the process.
    return false;
}

#else

namespace {

// A "Name:   123 kB" field of /proc/self/status, -1 when missing.
long statusKilobytes(const QByteArray &status, const char *field)
{
    // The colon is part of the key, so a field whose name merely begins the same way does not
    // match. From "VmRSS:   123 kB" the rest is trimmed and split at the space, which leaves 123.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

ProcessFigures process_figures()
{
    ProcessFigures f;
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) {
        const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        f.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        // Linux gives this in kilobytes already. It serves as the peak unless the status file
        // below has a newer figure.
        f.peakKilobytes = usage.ru_maxrss;
        // These are the faults served without reading from disk, the kind that touching fresh
        // memory causes.
        f.pageFaults = usage.ru_minflt;
    }
    QFile file(QStringLiteral("/proc/self/status"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray status = file.readAll();
        f.residentKilobytes = statusKilobytes(status, "VmRSS");
        // Unlike ru_maxrss, the high-water mark follows a reset.
        if (const long peak = statusKilobytes(status, "VmHWM"); peak >= 0)
            f.peakKilobytes = peak;
    }
    return f;
}

bool reset_peak_memory()
{
    // Writing 5 here sets VmHWM back to the present resident size. process_figures prefers that
    // field, so its next peak covers the time since this call.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

#endif

} // namespace tabrix::platform
