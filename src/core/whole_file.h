#pragma once
// Writing a file so that no one ever finds it half written under its name
// and no file of the user's is overwritten by accident: the content is
// written in a private scratch folder beside its place and moved there in
// one rename once it is complete. A run killed while writing leaves only the
// scratch folder, which a later write into the same folder removes.
#include <QString>
#include <functional>
#include <optional>

namespace tabrix {

enum class AtExistingName {
    // An entry already called so (a file, a folder, a link, even a dangling
    // one) is left alone: the file takes the next free name, "name (2).ext",
    // "name (3).ext" and so on.
    TakeNextFreeName,
    // A file or a link already called so is replaced as a whole; a link's
    // target is never written.
    Replace,
};

// Writes a file at `wanted`. `write` receives the path of the scratch file
// (in a new folder only this process may enter, on the same file system as
// `wanted`), writes the whole content there and returns true to keep it;
// false (or a throw) discards it and leaves nothing behind. Returns the path
// the file was given, or nothing when `write` declined. Throws Failure,
// naming the file and the reason, when the scratch folder cannot be made or
// the file cannot be moved to its name.
std::optional<QString> write_whole_file(const QString &wanted, AtExistingName atExisting,
                                        const std::function<bool(const QString &scratchPath)> &write);

// Removes the scratch folders that writes into `folder` left behind when
// they were killed; those of writes still under way stay. write_whole_file
// calls it before it writes.
void remove_abandoned_scratch(const QString &folder);

// The name of a scratch folder begins so.
inline constexpr char kScratchPrefix[] = ".tabrix-partial-";

} // namespace tabrix
