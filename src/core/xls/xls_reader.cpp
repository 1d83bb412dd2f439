#include "xls_reader.h"

#include "biff8.h"
#include "bulk_memory.h"
#include "cfb.h"
#include "errors.h"
#include "path_kind.h"
#include "platform.h"
#include "read_error.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace tabrix {

namespace {

QString readFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("无法读取Excel文件'%1'：%2").arg(platform::native_path(path), reason);
}

[[noreturn]] void failReading(const QString &path, const QString &reason)
{
    throw Failure(readFailure(path, reason));
}

QString tooLarge()
{
    return QStringLiteral("文件过大（超过%1 MB，不是IDS表格）").arg(kMaxXlsFileSize >> 20);
}

QString notRegular()
{
    return QStringLiteral("不是普通文件（是设备、管道、套接字或指向它们的链接），不能作为工作簿读取");
}

// Reads up to `size` bytes, never more whatever the file holds by now;
// fewer when the file shrank meanwhile (what is left then reads as a
// damaged workbook). -1 on a read error.
qint64 readFully(QFile &file, char *into, qint64 size)
{
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(into + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Only a regular file is opened: a device, a pipe or a link to one that
// carries an xls name (z.xls -> /dev/zero) would be read without end, or
// would block on opening.
void checkIsRegularFile(const QString &path)
{
    if (const std::optional<QString> reason = not_a_regular_file(path))
        failReading(path, *reason);
    if (QFileInfo(path).size() > kMaxXlsFileSize)
        failReading(path, tooLarge());
}

} // namespace

RawWorkbook readXlsBytes(const QByteArray &bytes, const QString &displayName, MergedAreas merged)
{
    if (bytes.size() > kMaxXlsFileSize)
        failReading(displayName, tooLarge());
    try {
        const xls::CompoundFile file(bytes);
        const auto workbook = file.findRootStream(QStringLiteral("Workbook"));
        if (!workbook) {
            if (file.findRootStream(QStringLiteral("Book")))
                xls::fail(QStringLiteral("这是Excel 5.0/95格式（BIFF5）的工作簿，只能读取Excel 97-2003格式（BIFF8）"));
            xls::fail(QStringLiteral("不是Excel工作簿（缺少Workbook流）"));
        }
        return xls::parseWorkbookStream(file.streamData(*workbook), merged);
    } catch (const xls::ReadError &e) {
        throw Failure(readFailure(displayName, e.reason));
    } catch (const std::bad_alloc &) {
        throw Failure(readFailure(displayName, QStringLiteral("内存不足")));
    }
}

RawWorkbook readXlsFile(const QString &path, MergedAreas merged)
{
    checkIsRegularFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failReading(path, QStringLiteral("无法打开文件（没有读取权限或文件被占用）"));
    // The entry may have been replaced since it was looked at.
    if (file.isSequential())
        failReading(path, notRegular());
    const qint64 size = file.size();
    if (size > kMaxXlsFileSize)
        failReading(path, tooLarge());
    // The bytes go to bulk memory (see bulk_memory.h) rather than a
    // QByteArray of their own. Only `size` bytes are read: a file that grew
    // since is read as it was, and never past the limit.
    // The first bytes tell a file that is no workbook at all before memory
    // for the whole file is taken and the whole file read.
    char head[xls::kSignatureSize] = {};
    const qint64 headSize = readFully(file, head, std::min<qint64>(size, qint64(sizeof head)));
    if (headSize < 0)
        failReading(path, QStringLiteral("读取文件时出错"));
    try {
        xls::check_signature(head, std::uint64_t(headSize));
    } catch (const xls::ReadError &e) {
        failReading(path, e.reason);
    }
    std::optional<xls::BulkBlock> block;
    try {
        block.emplace(std::size_t(size), xls::BulkBlock::WhenFreed::HandedBack);
    } catch (const std::bad_alloc &) {
        failReading(path, QStringLiteral("内存不足"));
    }
    std::memcpy(block->data(), head, std::size_t(headSize));
    const qint64 rest = readFully(file, block->data() + headSize, qint64(block->size()) - headSize);
    if (rest < 0)
        failReading(path, QStringLiteral("读取文件时出错"));
    const qint64 got = headSize + rest;
    return readXlsBytes(QByteArray::fromRawData(block->data(), int(got)), path, merged);
}

} // namespace tabrix
