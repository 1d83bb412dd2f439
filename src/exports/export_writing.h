#pragma once
// Writing an export: the table, its .xlsx file (one sheet, the label row,
// every value a text cell), the file name with device, label and time stamp,
// and the two link lines that tell the user where the file went.
#include "report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tabrix {

// Named columns and rows of texts, both in the export's order.
struct ExportTable {
    QStringList columns;
    std::vector<QStringList> rows;
};

// A local time to the microsecond: the moment an export names its files.
struct LocalStamp {
    QDate date;
    QTime time; // whole seconds
    int microsecond = 0;
};

// The local clock now.
LocalStamp local_now();
// "%Y%m%d-%H%M%S.%f": 20211117-143015.123456.
QString format_date_str(const LocalStamp &stamp);

enum class PathStyle { Posix, Windows };
// How this system writes paths.
PathStyle native_path_style();

// The file URI of an absolute path, or nothing for a relative one.
// Posix: "/a b/c" -> "file:///a%20b/c". Windows: "C:\a b\c" ->
// "file:///C:/a%20b/c"; "\\host\share\x" -> "file://host/share/x". Every
// UTF-8 byte of the path part other than ASCII letters, digits and _ . - ~ /
// is written %XX; a drive is not encoded.
std::optional<QString> file_uri(const QString &path, PathStyle style = native_path_style());

// Why `device` cannot stand in a file name (path separators, "..", control
// characters, characters some file systems cannot store: < > : " | ? *),
// or nothing when it can.
std::optional<QString> device_name_problem(const QString &device);
// Throws Failure, naming the device and the reason, unless `device` can
// stand in a file name. Called before an export writes its first file.
void require_file_name_part(const QString &device);

// Where an export of the workbook at `sourcePath` goes.
struct ExportTarget {
    QString folder;   // directory part of the source path as written
    QString fileName; // "{device}-{label}-{stamp}.xlsx"
    QString fullPath; // folder, separator, file name

    // The same target under the name the file was given in the end.
    ExportTarget writtenAs(const QString &writtenPath) const;
};
ExportTarget export_target(const QString &sourcePath, const QString &device, const QString &label,
                           const LocalStamp &stamp);

// Throws Failure when the file name of `fullPath` is longer than file systems
// store (255 bytes).
void require_file_name_fits(const QString &fullPath);

// Writes `table` as a new .xlsx file at `fullPath` and returns the path it
// was given: `fullPath`, or the next free name (write_whole_file) when an
// entry of that name exists, which is never written over or through. The
// file appears under its name only once complete. Throws Failure when the
// file cannot be written; nothing is left behind then.
QString write_export_workbook(const QString &fullPath, const ExportTable &table);

// The export's heading line, then the links to the file and to its folder.
void announce_export(ReportSink &sink, const QString &heading, const ExportTarget &target);

} // namespace tabrix
