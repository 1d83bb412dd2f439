/*
 * Turns what platform::path_status finds at a path into a decision for the run: a ChosenKind, a
 * yes or no, or a Chinese reason for the user. Each question asks the system anew and keeps
 * nothing, so two answers about one path can differ if the disk changes in between. The reasons
 * come from one switch, so a refused path reads the same whether it is thrown or returned.
 */
#include "path_kind.h"

#include "errors.h"
#include "format.h"
#include "line_text.h"
#include "platform.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>

namespace tabrix {

namespace {

using platform::PathKind;

// The reason for every kind that is neither a folder nor a regular file.
QString reasonOf(const platform::PathStatus &status)
{
    switch (status.kind) {
    case PathKind::Missing:
        return QStringLiteral("文件不存在");
    case PathKind::DanglingLink:
        return QStringLiteral("链接指向的文件不存在");
    case PathKind::LinkLoop:
        return QStringLiteral("链接循环（链接最终又指回自己，指不到任何文件）");
    case PathKind::NoPermission:
        return QStringLiteral("没有权限进入它所在的文件夹");
    case PathKind::Folder:
        return QStringLiteral("这是文件夹，不是文件");
    case PathKind::Special:
        return QStringLiteral("不是普通文件（是设备、管道、套接字或指向它们的链接），不能作为工作簿读取");
    case PathKind::RegularFile:
    case PathKind::Unknown:
        break;
    }
    // From the callers below only Unknown gets here, the one kind for which path_status fills in
    // `error`.
    return platform::system_error_text(status.error);
}

} // namespace

ChosenKind chosen_path_kind(const QString &path)
{
    if (path.isEmpty())
        return ChosenKind::Nothing;
    const platform::PathStatus status = platform::path_status(path);
    switch (status.kind) {
    case PathKind::Missing:
    case PathKind::DanglingLink:
        return ChosenKind::Nothing;
    case PathKind::Folder:
        return ChosenKind::Folder;
    // A device or pipe counts as a file here; not_a_regular_file later gives the reason for
    // refusing it.
    case PathKind::RegularFile:
    case PathKind::Special:
        return ChosenKind::File;
    case PathKind::LinkLoop:
    case PathKind::NoPermission:
    case PathKind::Unknown:
        break;
    }
    // The message shows the full, tidied path: in /data, "a/../b.xls" is shown as /data/b.xls.
    const QString shown = platform::native_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    throw Failure(line_text(u"无法打开'%1'：%2").arg(shown, reasonOf(status)));
}

QString with_visible_name_bytes(const QString &text)
{
    const auto escaped = [](QChar c) { return platform::escaped_file_name_byte(c.unicode()) >= 0; };
    if (std::none_of(text.begin(), text.end(), escaped))
        return text;
    // Two hex digits, padded with zero: U+DCE9 stands for byte E9 and becomes \xe9.
    QString out;
    for (const QChar c : text) {
        if (escaped(c))
            out += QStringLiteral("\\x%1").arg(platform::escaped_file_name_byte(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool path_names_nothing(const QString &path)
{
    if (path.isEmpty())
        return true;
    const PathKind kind = platform::path_status(path).kind;
    return kind == PathKind::Missing || kind == PathKind::DanglingLink;
}

std::optional<QString> not_a_regular_file(const QString &path)
{
    const platform::PathStatus status = platform::path_status(path);
    if (status.kind == PathKind::RegularFile)
        return std::nullopt;
    return reasonOf(status);
}

} // namespace tabrix
