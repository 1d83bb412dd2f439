#include "xls_reader.h"

#include "biff8.h"
#include "cfb.h"
#include "errors.h"
#include "read_error.h"

#include <QFile>
#include <QFileInfo>
#include <new>
#include <optional>

namespace tabrix {

namespace {

// Workbooks are read whole into memory; anything near this size is not an
// IDS workbook and would only exhaust memory.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

QString readFailure(const QString &path, const QString &reason)
{
    return QStringLiteral("无法读取Excel文件'%1'：%2").arg(path, reason);
}

// Reads up to `size` bytes; fewer when the file shrank meanwhile (what is
// left then reads as a damaged workbook). -1 on a read error.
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

} // namespace

RawWorkbook readXlsBytes(const QByteArray &bytes, const QString &displayName)
{
    try {
        const xls::CompoundFile file(bytes);
        const auto workbook = file.findRootStream(QStringLiteral("Workbook"));
        if (!workbook) {
            if (file.findRootStream(QStringLiteral("Book")))
                xls::fail(QStringLiteral("这是Excel 5.0/95格式（BIFF5）的工作簿，只能读取Excel 97-2003格式（BIFF8）"));
            xls::fail(QStringLiteral("不是Excel工作簿（缺少Workbook流）"));
        }
        return xls::parseWorkbookStream(file.streamData(*workbook));
    } catch (const xls::ReadError &e) {
        throw Failure(readFailure(displayName, e.reason));
    } catch (const std::bad_alloc &) {
        throw Failure(readFailure(displayName, QStringLiteral("内存不足")));
    }
}

RawWorkbook readXlsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QFileInfo info(path);
        const QString reason = !info.exists() ? QStringLiteral("文件不存在")
            : info.isDir()                    ? QStringLiteral("这是文件夹，不是文件")
                                              : QStringLiteral("无法打开文件（没有读取权限或文件被占用）");
        throw Failure(readFailure(path, reason));
    }
    if (file.size() > kMaxFileSize)
        throw Failure(readFailure(path, QStringLiteral("文件过大")));
    if (file.isSequential()) {
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Failure(readFailure(path, QStringLiteral("读取文件时出错")));
        return readXlsBytes(bytes, path);
    }
    // The bytes go to bulk memory (see bulk_memory.h) rather than a
    // QByteArray of their own.
    std::optional<xls::BulkBlock> block;
    try {
        block.emplace(std::size_t(file.size()));
    } catch (const std::bad_alloc &) {
        throw Failure(readFailure(path, QStringLiteral("内存不足")));
    }
    const qint64 got = readFully(file, block->data(), qint64(block->size()));
    if (got < 0)
        throw Failure(readFailure(path, QStringLiteral("读取文件时出错")));
    return readXlsBytes(QByteArray::fromRawData(block->data(), int(got)), path);
}

} // namespace tabrix
