/*
 * Turns a table of texts into a new .xlsx file beside its source workbook and prints links to it.
 * export_target builds the folder and name; write_export_workbook checks name length, text lengths
 * and folder before it starts a file, then has write_xlsx_file call fillXlsx. The path it returns
 * may differ from the one asked for, and ExportTarget::writtenAs carries it into the target that
 * announce_export shows. write_export_workbook does not repeat the device check of
 * require_file_name_part.
 */
#include "export_writing.h"
#include "line_text.h"

#include "errors.h"
#include "format.h"
#include "platform.h"
#include "xlsx_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <ctime>

namespace tabrix {

namespace {

// Longest text one .xlsx cell holds, in characters.
constexpr int kMaxCellChars = 32767;
// Longest file name, in bytes, that common file systems store.
constexpr int kMaxFileNameBytes = 255;

bool isSeparator(QChar c, PathStyle style)
{
    return c == QLatin1Char('/') || (style == PathStyle::Windows && c == QLatin1Char('\\'));
}

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
}

// Percent-encodes every UTF-8 byte except ASCII letters, digits, _ . - ~ /.
QString percentEncoded(const QByteArray &pathBytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    // The bytes are read as unsigned: a signed char of 0x80 or above would be negative, and b >> 4
    // would index outside hex. A space, 0x20, takes hex[2] and hex[0] and becomes %20.
    for (const unsigned char b : pathBytes) {
        const bool keep = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                          b == '_' || b == '.' || b == '-' || b == '~' || b == '/';
        if (keep) {
            out += QLatin1Char(char(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

std::optional<QString> windowsFileUri(const QString &path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A drive counts only with a separator after it: C:x is relative to the drive's current
    // folder. isLetter also accepts letters beyond ASCII, hence the second test.
    const bool drive = path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 0x80 &&
                       path[1] == QLatin1Char(':') && isSeparator(path[2], PathStyle::Windows);
    // The drive goes in unencoded, since percentEncoded would turn its colon into %3A.
    if (drive)
        return QStringLiteral("file:///") + path.left(2) + percentEncoded(slashed.mid(2).toUtf8());
    // \\host\share\...: a host and a share after the two backslashes.
    if (path.startsWith(QLatin1String("\\\\"))) {
        // For \\host\share\x the pieces after the two slashes are host, share and x. The slashed
        // path still starts with //, so the prefix added is only "file:".
        const QStringList parts = slashed.mid(2).split(QLatin1Char('/'));
        if (parts.size() >= 2 && !parts[0].isEmpty() && !parts[1].isEmpty())
            return QStringLiteral("file:") + percentEncoded(slashed.toUtf8());
    }
    return std::nullopt;
}

// A device name shown inside a failure description: quoted, with control
// characters made visible.
QString shownDevice(const QString &device)
{
    QString visible;
    for (const QChar c : device) {
        if (isControl(c.unicode()) && c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            visible += QStringLiteral("\\x%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            visible += c;
    }
    return quote_item(ListItem::ofText(visible));
}

QString linkLine(const QString &caption, const QString &uri, const QString &label)
{
    return line_text(u"<font size=6>%1: <a href=\"%2\">%3</a></font>").arg(caption, Markup{uri}, label);
}

// The URI of an export path; a relative path is taken from the working folder,
// where the file was written.
QString uriOf(const QString &path)
{
    if (std::optional<QString> uri = file_uri(path))
        return *uri;
    const QString absolute = platform::native_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (std::optional<QString> uri = file_uri(absolute))
        return *uri;
    throw Failure(line_text(u"无法为路径'%1'生成文件链接").arg(path));
}

// Fills the workbook with the table: the column names, then its rows.
void fillXlsx(XlsxWorkbook &workbook, const ExportTable &table)
{
    // Without a workbook the constructor has already noted the error, and close returns it.
    if (!workbook.get())
        return;
    const XlsxLibrary &xlsx = workbook.library();
    lxw_worksheet *sheet = xlsx.workbookAddWorksheet(workbook.get(), nullptr);
    if (!sheet) {
        // The library hands back only a null pointer here, so the error is noted by hand;
        // otherwise close could report success for a file without its sheet.
        workbook.note(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    auto put = [&](int row, int col, const QString &text) {
        // An empty text leaves its cell empty: .xlsx stores no empty text cells.
        workbook.note(xlsx.worksheetWriteString(sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr));
    };
    for (int c = 0; c < table.columns.size(); ++c)
        put(0, c, table.columns[c]);
    for (size_t r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < table.rows[r].size(); ++c)
            put(int(r) + 1, c, table.rows[r][c]);
}

} // namespace

PathStyle native_path_style()
{
    return platform::is_windows() ? PathStyle::Windows : PathStyle::Posix;
}

LocalStamp local_now()
{
    using namespace std::chrono;
    const system_clock::time_point now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const std::tm local = platform::local_time(seconds);
    const long long micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    // tm counts years from 1900 and months from 0. A leap second, tm_sec 60, is cut to 59, because
    // a QTime with 60 seconds would be invalid.
    return {QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
            QTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)), int(micros < 0 ? micros + 1000000 : micros)};
}

// Six digits with leading zeros keep the width fixed: microsecond 42 becomes 000042, so names with
// the same device and label sort by their stamp.
QString format_date_str(const LocalStamp &stamp)
{
    return stamp.date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') +
           stamp.time.toString(QStringLiteral("HHmmss")) + QLatin1Char('.') +
           QStringLiteral("%1").arg(stamp.microsecond, 6, 10, QLatin1Char('0'));
}

std::optional<QString> file_uri(const QString &path, PathStyle style)
{
    if (style == PathStyle::Windows)
        return windowsFileUri(path);
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // The name's own bytes: the same as its UTF-8 form unless a byte of it
    // is no UTF-8.
    return QStringLiteral("file://") + percentEncoded(platform::library_file_name(path));
}

// The first offending character decides the reason; the test for ".." runs only after the loop has
// found none. An empty device passes.
std::optional<QString> device_name_problem(const QString &device)
{
    static const QString notStorable = QStringLiteral("<>:\"|?*");
    for (const QChar c : device) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return line_text(u"含有路径分隔符'%1'").arg(c);
        if (isControl(c.unicode()))
            return QStringLiteral("含有控制字符U+%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
        if (notStorable.contains(c))
            return line_text(u"含有文件名中不能使用的字符'%1'").arg(c);
    }
    if (device.contains(QLatin1String("..")))
        return QStringLiteral("含有'..'");
    return std::nullopt;
}

void require_file_name_part(const QString &device)
{
    if (const std::optional<QString> problem = device_name_problem(device)) {
        throw Failure(line_text(u"导出中止：设备名称%1%2，不能作为文件名的一部分，没有写出文件")
                          .arg(shownDevice(device), *problem));
    }
}

ExportTarget export_target(const QString &sourcePath, const QString &device, const QString &label,
                           const LocalStamp &stamp)
{
    ExportTarget t;
    t.fileName = device + QLatin1Char('-') + label + QLatin1Char('-') + format_date_str(stamp) +
                 QStringLiteral(".xlsx");
    // Walks back to the last separator. For /data/ids.xlsx cut stops at 5 and the folder is /data;
    // for /ids.xlsx cut and end are 0 and left(1) keeps the root; a bare name leaves cut at -1 and
    // gives the folder "." instead.
    int cut = int(sourcePath.size()) - 1;
    while (cut >= 0 && !isSeparator(sourcePath[cut], native_path_style()))
        --cut;
    if (cut < 0) {
        t.folder = QStringLiteral(".");
    } else {
        // The separators right before the name go, unless they are the root.
        int end = cut;
        while (end > 0 && isSeparator(sourcePath[end - 1], native_path_style()))
            --end;
        t.folder = sourcePath.left(end == 0 ? 1 : end);
        // C:\ids.xlsx arrives here as "C:", which would mean the drive's current folder, so the
        // separator is taken back in.
        if (native_path_style() == PathStyle::Windows && t.folder.size() == 2 && t.folder[1] == QLatin1Char(':'))
            t.folder = sourcePath.left(3); // "C:\"
    }
    // The folder holds at least one character in each branch above, so back() is valid. A root
    // already ends in its separator and gets no second one.
    const bool endsInSeparator = isSeparator(t.folder.back(), native_path_style());
    t.fullPath = t.folder + (endsInSeparator ? QString() : QString(QDir::separator())) + t.fileName;
    return t;
}

ExportTarget ExportTarget::writtenAs(const QString &writtenPath) const
{
    ExportTarget t = *this;
    t.fullPath = writtenPath;
    t.fileName = QFileInfo(writtenPath).fileName();
    return t;
}

void require_file_name_fits(const QString &fullPath)
{
    // Bytes count here, not characters: a common Chinese character takes three in UTF-8, so 85 of
    // them already fill the 255.
    const QString name = QFileInfo(fullPath).fileName();
    if (name.toUtf8().size() > kMaxFileNameBytes)
        throw Failure(line_text(u"导出中止：文件名'%1'超过%2字节，没有写出文件")
                          .arg(name)
                          .arg(kMaxFileNameBytes));
}

QString write_export_workbook(const QString &fullPath, const ExportTable &table)
{
    require_file_name_fits(fullPath);
    // toUcs4 counts code points, so a character outside the BMP counts once although QString
    // stores it as two units.
    auto tooLong = [](const QString &text) { return text.toUcs4().size() > kMaxCellChars; };
    for (const QString &label : table.columns)
        if (tooLong(label))
            throw Failure(line_text(u"导出中止：列名超过%1个字符，没有写出文件").arg(kMaxCellChars));
    for (const QStringList &row : table.rows)
        for (const QString &text : row)
            if (tooLong(text))
                throw Failure(line_text(u"导出中止：单元格文字超过%1个字符，没有写出文件").arg(kMaxCellChars));

    // The writer reports on standard error, which the window shows; a missing
    // folder is told here instead.
    const QString folder = QFileInfo(fullPath).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw Failure(line_text(u"导出中止：文件夹'%1'不存在，没有写出文件").arg(folder));

    const XlsxLibrary &xlsx = xlsx_library();
    // The Failure thrown for a missing path is caught just below as well, so it gets the same
    // opening and closing words as one thrown by write_xlsx_file.
    try {
        const XlsxWritten written = write_xlsx_file(xlsx, fullPath, AtExistingName::TakeNextFreeName,
                                                    [&](XlsxWorkbook &workbook) { fillXlsx(workbook, table); });
        if (!written.path)
            throw Failure(line_text(u"写出文件'%1'失败（%2）").arg(fullPath, written.problem));
        return *written.path;
    } catch (const Failure &f) {
        throw Failure(QStringLiteral("导出中止：") + f.description() + QStringLiteral("，没有写出文件"));
    }
}

void announce_export(ReportSink &sink, const QString &heading, const ExportTarget &target)
{
    // Both URIs are built before the first line goes out: uriOf can throw, and the sink would
    // otherwise hold a heading without its links.
    const QString fileUri = uriOf(target.fullPath);
    const QString folderUri = uriOf(target.folder);
    sink.plainLine(heading);
    sink.plainLine(linkLine(QStringLiteral("文件"), fileUri, target.fileName));
    sink.plainLine(linkLine(QStringLiteral("文件夹"), folderUri, target.folder));
}

} // namespace tabrix
