/*
 * Turns file and JSON error codes into short Chinese phrases that callers put into their own
 * messages. For files, the present state of the path is examined first, and the code stored in the
 * QFileDevice decides only when that state explains nothing. JSON errors are a plain mapping from
 * code to phrase. Nothing is kept between calls, and both functions give a phrase even for a code
 * they do not know.
 */
#include "error_texts.h"

#include <QFileInfo>

namespace tabrix {

QString fileErrorText(const QString &path, const QFileDevice &file)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("是文件夹，不是文件");
    // absolutePath() drops the last part of the path: for "/a/b/c.txt" the folder "/a/b" is
    // examined. A missing file in an existing folder goes on to the error code.
    if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("所在文件夹不存在");
    // A device that is not open has no WriteOnly bit either, so it passes the mode test as well.
    if (info.exists() && (file.openMode() & QIODevice::WriteOnly) == 0 && !info.isReadable())
        return QStringLiteral("没有读取权限");
    // Without a default label, compilers that warn about unhandled enumerators can point out a
    // missing case.
    switch (file.error()) {
    case QFileDevice::NoError:
        return QStringLiteral("没有错误");
    case QFileDevice::ReadError:
        return QStringLiteral("读取出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入出错（磁盘可能已满）");
    case QFileDevice::FatalError:
        return QStringLiteral("严重错误");
    case QFileDevice::ResourceError:
        return QStringLiteral("系统资源不足");
    case QFileDevice::OpenError:
        // One code covers both situations, so the existence of the path picks the phrase.
        return info.exists() ? QStringLiteral("无法打开") : QStringLiteral("文件不存在或无法创建");
    case QFileDevice::AbortError:
        return QStringLiteral("操作被中止");
    case QFileDevice::TimeOutError:
        return QStringLiteral("超时");
    case QFileDevice::RemoveError:
        return QStringLiteral("无法删除");
    case QFileDevice::RenameError:
        return QStringLiteral("无法重命名");
    case QFileDevice::PositionError:
        return QStringLiteral("无法定位");
    case QFileDevice::ResizeError:
        return QStringLiteral("无法改变大小");
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有权限");
    case QFileDevice::CopyError:
        return QStringLiteral("无法复制");
    case QFileDevice::UnspecifiedError:
        break;
    }
    // Reached for UnspecifiedError or a value outside the enumeration; the file's permission is
    // the last clue left.
    return info.exists() && !info.isWritable() ? QStringLiteral("没有写入权限") : QStringLiteral("未知错误");
}

QString jsonErrorText(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::NoError:
        return QStringLiteral("没有错误");
    case QJsonParseError::UnterminatedObject:
        return QStringLiteral("对象没有以'}'结束");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("缺少名称后的冒号");
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("数组没有以']'结束");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("缺少值之间的逗号");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("非法的值");
    case QJsonParseError::TerminationByNumber:
        return QStringLiteral("数字之后意外结束");
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("非法的数字");
    case QJsonParseError::IllegalEscapeSequence:
        return QStringLiteral("非法的转义序列");
    case QJsonParseError::IllegalUTF8String:
        return QStringLiteral("非法的UTF-8文本");
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("文本没有以引号结束");
    case QJsonParseError::MissingObject:
        return QStringLiteral("缺少对象");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("嵌套太深");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("文件太大");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("结尾有多余内容");
    }
    // Reached only by a value that matches none of the cases.
    return QStringLiteral("未知错误");
}

} // namespace tabrix
