#include "diff/version_diff.h"

#include "errors.h"

namespace tabrix::diff {

namespace {

QString quoted(const std::optional<QString> &text)
{
    return text ? QStringLiteral("'") + *text + QStringLiteral("'") : QStringLiteral("（无此项）");
}

// Where a record stands, as the moved lines say it: "接口数据单25 (2) 第14行".
QString standing(const std::optional<Place> &place)
{
    if (!place)
        return QStringLiteral("（无）");
    if (place->row > 0)
        return place->sheet + QStringLiteral(" ") + place->cellName();
    return place->sheet;
}

} // namespace

QString changeName(Change change)
{
    switch (change) {
    case Change::Added: return QStringLiteral("added");
    case Change::Removed: return QStringLiteral("removed");
    case Change::Changed: return QStringLiteral("changed");
    case Change::Moved: break;
    }
    return QStringLiteral("moved");
}

QString describe(const Difference &d)
{
    const QString key = QStringLiteral("'") + d.key + QStringLiteral("'");
    switch (d.change) {
    case Change::Added: return QStringLiteral("新增 ") + key;
    case Change::Removed: return QStringLiteral("删除 ") + key;
    case Change::Changed:
        return QStringLiteral("修改 %1 的%2：%3 → %4")
            .arg(key, d.field.value_or(QString()), quoted(d.oldText), quoted(d.newText));
    case Change::Moved: break;
    }
    return QStringLiteral("移动 %1：%2 → %3").arg(key, standing(d.oldPlace), standing(d.newPlace));
}

QString formHeading(const QString &form)
{
    return form + QStringLiteral("单");
}

VersionDiff diff_versions(const QString &, const QString &)
{
    throw Failure(QStringLiteral("对比尚未完成"));
}

} // namespace tabrix::diff
