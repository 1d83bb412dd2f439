#include "platform.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdlib> // defines __GLIBC__ where glibc is the C library
#include <new>
#include <thread>

#if defined(_WIN32)
#define TABRIX_PLATFORM_WINDOWS 1
#include <windows.h>
#include <io.h>
#elif defined(__linux__)
#define TABRIX_PLATFORM_LINUX 1
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#define TABRIX_PLATFORM_GLIBC 1
#include <malloc.h>
#endif
#endif

namespace tabrix::platform {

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
        for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1)
            ++count;
        return count;
    }
#endif
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// --- Memory -----------------------------------------------------------------

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

[[maybe_unused]] std::uintptr_t roundedUp(std::uintptr_t n, std::size_t to) { return (n + to - 1) / to * to; }

} // namespace

bool set_heap_growth([[maybe_unused]] const HeapGrowth &growth)
{
#if defined(TABRIX_PLATFORM_GLIBC)
    return mallopt(M_MMAP_THRESHOLD, int(growth.ownMappingFrom)) && mallopt(M_TRIM_THRESHOLD, int(growth.keptFree)) &&
           mallopt(M_TOP_PAD, int(growth.growthStep));
#else
    return false;
#endif
}

std::uintptr_t main_heap_end()
{
#if defined(TABRIX_PLATFORM_GLIBC)
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
#else
    return 0;
#endif
}

bool advise_huge_pages([[maybe_unused]] std::uintptr_t from, [[maybe_unused]] std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    return madvise(reinterpret_cast<void *>(from), size, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

void return_free_heap_memory()
{
#if defined(TABRIX_PLATFORM_GLIBC)
    malloc_trim(0);
#endif
}

void *map_large_block(std::size_t size)
{
#if defined(TABRIX_PLATFORM_LINUX)
    // Mapped with a huge page of slack; only the aligned part stays mapped.
    const std::size_t withSlack = size + kHugePage;
    if (withSlack < size)
        return nullptr;
    void *raw = mmap(nullptr, withSlack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = roundedUp(start, kHugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + withSlack - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void *>(aligned + size), tail);
    void *p = reinterpret_cast<void *>(aligned);
    // Both are hints: without huge pages or prefaulting the memory is the same.
    madvise(p, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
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
    munmap(block, size);
#elif defined(TABRIX_PLATFORM_WINDOWS)
    VirtualFree(block, 0, MEM_RELEASE);
#else
    (void)block;
#endif
}

// --- C library ----------------------------------------------------------------

double log_gamma(double v)
{
#if defined(TABRIX_PLATFORM_GLIBC)
    int sign = 0;
    return lgamma_r(v, &sign);
#else
    return std::lgamma(v);
#endif
}

// --- Dynamic loading ------------------------------------------------------------

#if defined(TABRIX_PLATFORM_WINDOWS)
namespace {

QString windowsErrorText(DWORD code)
{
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
    return windowsErrorText(GetLastError());
}

} // namespace
#endif

void *load_library(const char *fileName, QString &problem)
{
#if defined(TABRIX_PLATFORM_WINDOWS)
    // The program's own folder is searched first, where its DLLs are.
    HMODULE handle = LoadLibraryW(reinterpret_cast<const wchar_t *>(QString::fromUtf8(fileName).utf16()));
    if (!handle)
        problem = lastErrorText();
    return reinterpret_cast<void *>(handle);
#else
    void *handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        problem = error ? QString::fromLocal8Bit(error) : QString();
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
    void *function = dlsym(library, name);
    if (!function) {
        const char *error = dlerror();
        problem = error ? QString::fromLocal8Bit(error) : QString();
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
    return reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
}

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
    default:
        break;
    }
    return windowsErrorText(DWORD(code));
}

PathStatus path_status(const QString &path)
{
    const std::wstring wide = widePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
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
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {(attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? PathKind::DanglingLink : PathKind::Missing, 0};
        if (error == ERROR_CANT_RESOLVE_FILENAME)
            return {PathKind::LinkLoop, 0};
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            return {(attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::RegularFile, 0};
        return {PathKind::Unknown, int(error)};
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD type = GetFileType(h);
    const bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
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
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    FindClose(h);
    return true;
}

RenameOutcome rename_without_replacing(const QString &from, const QString &to)
{
    return moved(MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

RenameOutcome rename_replacing(const QString &from, const QString &to)
{
    return moved(MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

bool try_lock_file(QFile &file)
{
    OVERLAPPED at{};
    return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &at) != 0;
}

bool flush_to_disk(QFile &file)
{
    return file.flush() && FlushFileBuffers(handleOf(file)) != 0;
}

#else

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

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
    return QString::fromLocal8Bit(text);
}

PathStatus path_status(const QString &path)
{
    const QByteArray native = nativePath(path);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {PathKind::Folder, 0};
        if (S_ISREG(st.st_mode))
            return {PathKind::RegularFile, 0};
        return {PathKind::Special, 0};
    }
    const int error = errno;
    switch (error) {
    case ENOENT:
    case ENOTDIR: {
        struct stat own {};
        const bool isLink = ::lstat(native.constData(), &own) == 0 && S_ISLNK(own.st_mode);
        return {isLink ? PathKind::DanglingLink : PathKind::Missing, 0};
    }
    case ELOOP:
        return {PathKind::LinkLoop, 0};
    case EACCES:
        return {PathKind::NoPermission, 0};
    default:
        return {PathKind::Unknown, error};
    }
}

bool folder_may_be_listed(const QString &folder)
{
    return ::access(nativePath(folder).constData(), R_OK | X_OK) == 0;
}

RenameOutcome rename_without_replacing(const QString &from, const QString &to)
{
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
#if defined(TABRIX_PLATFORM_LINUX)
    const int status = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (status == 0 || (errno != EINVAL && errno != ENOSYS))
        return renamed(status);
#endif
    // Where the file system cannot rename that way: a second name, which
    // cannot replace anything, then the first name goes.
    if (::link(source.constData(), target.constData()) != 0)
        return renamed(-1);
    ::unlink(source.constData());
    return {RenameResult::Done, 0};
}

RenameOutcome rename_replacing(const QString &from, const QString &to)
{
    return renamed(::rename(nativePath(from).constData(), nativePath(to).constData()));
}

bool try_lock_file(QFile &file)
{
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

bool flush_to_disk(QFile &file)
{
    return file.flush() && ::fsync(file.handle()) == 0;
}

#endif

} // namespace tabrix::platform
