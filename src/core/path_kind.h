#pragma once
// What a path names, as a run takes it: nothing, a folder or a file, or a
// reason why it cannot be told (a link loop, a folder on the way that may
// not be searched). One place decides, for the check run, the exports, the
// comparison and the reader.
#include <QString>
#include <optional>

namespace tabrix {

enum class ChosenKind {
    Nothing, // no entry (an empty path, a missing one, a dangling link)
    Folder,
    File, // a regular file, or a device, pipe or socket that the reader refuses
};

// What `path` names. Throws Failure, naming the path and the reason, when
// that cannot be told: a link loop, no permission to search a folder on the
// way, another error of the system.
ChosenKind chosen_path_kind(const QString &path);

// True when `path` names nothing (see ChosenKind::Nothing).
bool path_names_nothing(const QString &path);

// Why `path` cannot be read as a workbook file, or nothing for a regular
// file: "文件不存在", "链接循环…", "不是普通文件…" and so on.
std::optional<QString> not_a_regular_file(const QString &path);

// The text with every byte of a file name that is no UTF-8 (carried as
// U+DC80..U+DCFF, see platform::keep_every_file_name_byte) written \xff, as
// the command line shows it; the text itself when it holds none.
QString with_visible_name_bytes(const QString &text);

} // namespace tabrix
