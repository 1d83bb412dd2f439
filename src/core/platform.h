#pragma once

// The one place where the program differs by operating system. Every service
// that the system provides differently is a small named function here; the
// rest of the program calls these and has no platform conditions of its own.

#include <QString>

#include <cstddef>
#include <cstdint>

class QFile;

namespace tabrix::platform {

// How many processors this process may run on: the affinity mask on Linux
// and Windows (a run under `taskset -c 0-1` gets 2), at least 1.
int allowed_core_count();

// --- Memory -----------------------------------------------------------------

// How the C library's heap grows and gives back. Where the C library is
// glibc these are its malloc settings; elsewhere there are none.
struct HeapGrowth {
    std::size_t ownMappingFrom; // blocks this large get a mapping of their own
    std::size_t keptFree;       // freed memory goes back beyond this much
    std::size_t growthStep;     // the heap grows at least this much at a time
};
// False where the C library has no such settings or refuses one.
bool set_heap_growth(const HeapGrowth &growth);
// Where the main heap ends now (glibc's break), 0 where there is no such heap.
std::uintptr_t main_heap_end();
// Asks for transparent huge pages in [from, from + size); false where the
// system has none or refuses.
bool advise_huge_pages(std::uintptr_t from, std::size_t size);
// Hands freed heap memory back to the system where the C library keeps it.
void return_free_heap_memory();

// A fresh block of `size` bytes straight from the system, or null: on Linux
// aligned to 2 MB, in transparent huge pages and populated in one call; on
// Windows committed at once. Released with
// unmap_large_block and the same size.
void *map_large_block(std::size_t size);
void unmap_large_block(void *block, std::size_t size);

// --- C library ----------------------------------------------------------------

// ln|Γ(v)| without the C library's global sign variable where it has a
// reentrant form, so that runs on several threads do not race.
double log_gamma(double v);

// --- Dynamic loading ------------------------------------------------------------

// A library loaded by its file name (a soname on Linux, a DLL name on
// Windows), searched where the program's own libraries are; null with
// `problem` set when it cannot be loaded.
void *load_library(const char *fileName, QString &problem);
// A function of a loaded library, null with `problem` set when missing.
void *library_function(void *library, const char *name, QString &problem);

// --- Files --------------------------------------------------------------------

// A system error code (errno on Linux, GetLastError on Windows) as one short
// text for a report line: the common causes in Chinese, others as the
// system words them.
QString system_error_text(int code);

// What a path names once links are followed, or why that cannot be told.
enum class PathKind {
    Missing,      // nothing of that name (or a folder on the way is missing)
    DanglingLink, // a link whose target does not exist
    LinkLoop,     // links that lead back to themselves
    NoPermission, // a folder on the way may not be searched
    Folder,
    RegularFile,
    Special,      // a device, a pipe or a socket
    Unknown,      // any other failure; `error` holds its code
};
struct PathStatus {
    PathKind kind = PathKind::Unknown;
    int error = 0; // the system's error code for Unknown
};
PathStatus path_status(const QString &path);

// Whether the folder's entries may be listed and looked at by this process
// (read and search permission on Linux, list permission on Windows). A
// folder that may not is no empty folder.
bool folder_may_be_listed(const QString &folder);

// How a rename into a name that must not exist yet ended.
enum class RenameResult { Done, NameTaken, Failed };
struct RenameOutcome {
    RenameResult result = RenameResult::Failed;
    int error = 0; // the system's error code for Failed
};
// Renames `from` to `to` only if no entry called `to` exists (a file, a
// folder, a link, even a dangling one): the check and the rename are one
// step, so nothing that appears meanwhile is replaced.
RenameOutcome rename_without_replacing(const QString &from, const QString &to);
// Renames `from` to `to`, replacing a file or a link called `to` as a whole
// (a link is replaced, its target is left alone).
RenameOutcome rename_replacing(const QString &from, const QString &to);

// Takes an exclusive lock on the open file without waiting; false when
// another open file holds one. The system releases it when the process
// ends, however it ends.
bool try_lock_file(QFile &file);

// Writes the open file's data through to the disk; false on failure.
bool flush_to_disk(QFile &file);

} // namespace tabrix::platform
