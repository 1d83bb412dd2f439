/*
 * Formats the head of a file as HTML rows of row number, byte offset and upper-case hex, and sends
 * them to a report sink. look() settles how many bytes to show, reads them in one go and hands
 * them to rowsText(), which builds the whole text before any row reaches the sink. A stop during
 * formatting therefore leaves no partial rows, though the notice about a shortened view may
 * already be written.
 */
#include "code_value_viewer.h"

#include "stop.h"

#include <QFile>
#include <QFileInfo>

namespace tabrix {

namespace {

int decimalDigits(qint64 value)
{
    return int(QString::number(value).size());
}

QString padded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString rowsText(const QByteArray &bytes, int columns, const std::atomic<bool> &stop)
{
    const qint64 length = bytes.size();
    // Both widths are fixed before the loop so that the rows line up: 100 bytes at 10 per row give
    // widths 2 and 3, and the last row starts with 09 and 090.
    const int rowWidth = decimalDigits(length / columns + 1);
    const int offsetWidth = decimalDigits(length);
    QString out;
    for (qint64 i = 0; i < length; i += columns) {
        // A large file takes a while: a closing window need not wait for it.
        if ((i / columns) % 4096 == 0 && stop.load())
            throw RunStopped{};
        out += QStringLiteral("<font color=red size=6>%1</font>").arg(padded(i / columns, rowWidth));
        out += QStringLiteral(" <font color=black size=6>-></font> ");
        out += QStringLiteral("<font color=purple size=6>%1</font>").arg(padded(i, offsetWidth));
        out += QStringLiteral("<font color=magenta size=7>:</font> ");
        out += QStringLiteral("<font color=black size=7>%1</font>")
                   .arg(QString::fromLatin1(bytes.mid(i, columns).toHex().toUpper()));
        out += QStringLiteral("<br>");
    }
    return out;
}

} // namespace

bool look(ReportSink &sink, const QString &path, int columns, qint64 threshold, const std::atomic<bool> &stop)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return false;
    const qint64 size = info.size();
    // The lower bound also keeps rowsText() from dividing by zero or looping with a step of zero.
    columns = qBound(ViewerLimits::kMinColumns, columns, ViewerLimits::kMaxColumns);

    qint64 shown = size;
    if (size >= threshold) {
        sink.plainLine(QStringLiteral("<font color=red size=6>文件大小是%1字节，超过阈值%2字节，只显示前面%2字节</font>")
                           .arg(size)
                           .arg(threshold));
        shown = threshold;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray bytes = file.read(shown);
    if (file.error() != QFileDevice::NoError)
        return true;
    sink.plainLine(rowsText(bytes, columns, stop));
    sink.plainLine(QStringLiteral("<font color=blue size=7>Total Bytes：%1</font>").arg(bytes.size()));
    return true;
}

} // namespace tabrix
