#pragma once
// The folder scan: the IDS workbooks of one folder, each read once, by form.
#include "check_context.h"

#include <QFileInfo>
#include <QString>
#include <map>

namespace tabrix {

// Form number -> absolute path (native separators) of the workbook holding it.
using FoundForms = std::map<QString, QString>;

// The folder scan, read once for the whole run.
struct FolderWorkbooks {
    FoundForms found;        // form -> path
    FormWorkbooks workbooks; // form -> the workbook read from that path
};

// The folder's own entries whose names end in "xls" (any letter case),
// sorted by name (UTF-16 code units), as a folder run takes them. Only
// subfolders are left out: a pipe, a device, a socket or a broken link
// called so is listed, and reading it fails with its reason, rather than
// being passed over without a word. A folder that may not be listed throws
// Failure.
QFileInfoList xls_entries(const QString &folder);

// Reads every workbook of the folder's own entries whose names end in "xls"
// in any letter case (on all cores at once) and maps each identified form to
// its workbook, taking the entries in ascending order of their names (UTF-16
// code units): a later name replaces an earlier one with the same form. An
// unreadable workbook throws Failure, the first in that order.
FolderWorkbooks read_folder(const QString &folder);

// A path as the lines show it: absolute, in the system's own notation.
QString native_absolute_path(const QFileInfo &info);

} // namespace tabrix
