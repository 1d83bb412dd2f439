#pragma once

// The one place where the program differs by operating system. Every service
// that the system provides differently is a small named function here; the
// rest of the program calls these and has no platform conditions of its own.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

class QDateTime;
class QFile;

namespace tabrix::platform {

// How many processors this process may run on: the affinity mask on Linux
// and Windows (a run under `taskset -c 0-1` gets 2), at least 1.
int allowed_core_count();

// Whether this is Windows: paths with drive letters, backslashes and
// \\host\share, batch files and installers that run.
bool is_windows();

// --- Memory -----------------------------------------------------------------

// How the C library's heap grows and gives back. Where the C library is
// glibc these are its malloc settings; elsewhere there are none.
struct HeapGrowth {
    std::size_t ownMappingFrom; // blocks this large get a mapping of their own
    std::size_t keptFree;       // freed memory goes back beyond this much
    std::size_t growthStep;     // the heap grows at least this much at a time
    int mostHeaps;              // threads share at most this many heaps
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

// The local time of `seconds` since the epoch, without the C library's
// shared buffer (so threads do not race).
std::tm local_time(std::time_t seconds);

// Text that the system, the C library or another library gave as bytes: an
// error message (strerror, dlerror, an exception's description), or what
// other code wrote to a captured standard stream. The system's 8-bit
// encoding on Linux; on Windows UTF-8 where the bytes are UTF-8 (the
// program's own texts), else the ANSI code page (the system's messages).
QString system_text(const QByteArray &bytes);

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

// File names on Linux are bytes that need not be UTF-8. From this call on,
// the program reads them as UTF-8 in which every byte that is no part of a
// valid sequence is carried as the lone surrogate U+DC80 + (byte - 0x80),
// and writes such a character back as that byte, so that every name can be
// listed, opened and shown (as \xHH). Only where the system's encoding is
// UTF-8 or plain ASCII; elsewhere, and on Windows, whose names are UTF-16,
// nothing changes. Called once at start, before any name is read.
void keep_every_file_name_byte();
// The byte a character of a file name stands for (see above), or -1.
int escaped_file_name_byte(char16_t u);

// Takes an exclusive lock on the open file without waiting; false when
// another open file holds one. The system releases it when the process
// ends, however it ends.
bool try_lock_file(QFile &file);

// Writes the open file's data through to the disk; false on failure.
bool flush_to_disk(QFile &file);

// Sets the modification time of a file or a folder; false on failure.
bool set_modification_time(const QString &path, const QDateTime &when);
// --- Paths and files -----------------------------------------------------------

// A path as the system writes it for its user: backslashes on Windows
// ("Z:\ids\25.xls"), unchanged on Linux. Every path that the program
// shows (report lines, status bar, proposed names in dialogs) goes through it.
QString native_path(const QString &path);

// A file name as the C libraries that the program carries take it (char*):
// the file system's 8-bit encoding on Linux; UTF-8 on Windows, where those
// libraries turn it into UTF-16 for the system (libxlsxwriter is built so),
// so that any name opens under any code page.
QByteArray library_file_name(const QString &path);

// The bytes of a saved text file: the system's 8-bit encoding on Linux;
// UTF-8 with a byte order mark on Windows, where the 8-bit code page cannot
// hold Chinese and Notepad takes the mark for UTF-8.
QByteArray saved_text_bytes(const QString &text);

// Where an installed program keeps its settings and its downloads, named
// `application` inside the user's folders: ~/.config/<application> and
// ~/.cache/<application> on Linux (or XDG_CONFIG_HOME, XDG_CACHE_HOME);
// %APPDATA%\<application> and %LOCALAPPDATA%\<application> on Windows.
QString user_settings_folder(const QString &application);
QString user_download_folder(const QString &application);

// --- Console --------------------------------------------------------------------

// Standard output and standard error take the program's bytes unchanged,
// UTF-8 with lines ended by a line feed, as on Linux: on Windows they are
// switched to binary (no CR LF), and a console window is set to show UTF-8
// (its own code page is put back when the program ends).
void use_utf8_standard_streams();

// Whether `stream` is a terminal for a person (a console window on
// Windows), not a file, a pipe or a device such as NUL.
bool is_terminal(std::FILE *stream);
// Whether the terminal of `stream` shows ANSI colour sequences: any
// terminal on Linux; on Windows a console that takes virtual-terminal
// sequences (Windows 10 and later), which are switched on here. False when
// `stream` is no terminal.
bool terminal_shows_colours(std::FILE *stream);

// The bytes the program writes to a captured stream for `text`.
QByteArray text_for_console(const QString &text);

// Standard output and standard error, the C library's descriptors 1 and 2
// and on Windows the system's standard handles too, sent into one new pipe
// whose read end the caller reads. A window program on Windows has no
// streams of its own; it gets them here.
struct StreamCapture {
    int readEnd = -1;
    int writeEnd = -1;
    int savedOut = -1;
    int savedErr = -1;
};
// False (and nothing changed) when no pipe can be made.
bool capture_standard_streams(StreamCapture &capture);
// Puts the original streams back and closes the write end, so that the
// reader sees the end of the pipe; the read end stays open for the caller.
void restore_standard_streams(StreamCapture &capture);
void close_read_end(StreamCapture &capture);

enum class InputWait { Ready, TimedOut, Failed };
// Waits until the pipe's read end has input or has ended (Ready), at most
// `timeoutMs` milliseconds (forever when negative).
InputWait wait_for_input(int readEnd, int timeoutMs);
// Reads what the pipe has, at most `size` bytes; 0 at its end, negative on
// a failure.
long read_input(int readEnd, char *buffer, std::size_t size);

// --- Processes --------------------------------------------------------------------

// Starts the batch file `script` (a full path) with `arguments` (paths:
// no double quotes) as a process of its own in `workDir`, without waiting
// for it; false when it cannot be started (or the system has no batch
// files).
bool start_batch_file(const QString &script, const QStringList &arguments, const QString &workDir);
// Ends the process at once with `status`, after flushing standard output
// and error, without running destructors (other threads may still run).
[[noreturn]] void end_process_now(int status);

// --- System information -------------------------------------------------------------

// The operating system's identification, as the about box shows it.
struct SystemIdentity {
    QString system;    // "Linux", "Windows"
    QString node;      // the computer's network name
    QString release;   // kernel release; Windows' major release ("10", "11")
    QString version;   // kernel build; Windows' "10.0.19045"
    QString machine;   // "x86_64"; Windows' "AMD64"
    QString processor; // the processor's description
};
SystemIdentity system_identity();

// --- Users ------------------------------------------------------------------

// The name the system knows the user of this process by (the login name),
// or "" when it cannot tell.
QString user_name();

// --- Process figures (for the benchmarks) ---------------------------------------------

struct ProcessFigures {
    double cpuSeconds = 0;      // processor time so far, user and system
    long residentKilobytes = 0; // memory resident now
    long peakKilobytes = 0;     // the most resident so far (since a reset)
    long pageFaults = 0;        // minor faults on Linux; all faults on Windows
};
ProcessFigures process_figures();
// Makes the peak the current resident size (Linux's clear_refs); false
// where the system cannot, and the peak then counts from the start.
bool reset_peak_memory();

} // namespace tabrix::platform
