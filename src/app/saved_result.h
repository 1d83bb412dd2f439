#pragma once
// The pane's lines saved as a text file: the name the save dialog proposes,
// the file a chosen name stands for, and the writing.
#include <QString>
#include <optional>

namespace tabrix::app {

// The name the save dialog proposes for the results: the checked folder's
// or workbook's name with ".txt", in `folder`; "检查结果.txt" before a path
// has been chosen.
QString proposedResultName(const QString &folder, const QString &idsDir);

// The target of a save: `chosen` with ".txt" added when it names no
// extension; nothing for a name that ends in xls, xlsx or xlsm.
std::optional<QString> resultTarget(const QString &chosen);

// Writes `text` to `path` in the system's text form, whole and renamed into
// place: a save that fails or is cut off leaves the file as it was, and a
// link of that name is replaced, never written through. The failure's
// description, or "" when the file was written.
QString writeResultText(const QString &path, const QString &text);

} // namespace tabrix::app
