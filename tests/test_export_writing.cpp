// Writing an export: file URIs, time stamps, device names that cannot stand
// in a file name, where the file goes, and the .xlsx file read back by an
// independent reader.
#include "errors.h"
#include "export_support.h"
#include "export_writing.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::test;

namespace {

// Paths and URIs are UTF-8 bytes. Each case names its own path style, so both spellings are
// checked on every system.
struct UriCase {
    PathStyle style;
    const char *path;
    const char *uri; // nullptr: no URI (relative path)
};

TEST(ExportWriting, FileUris)
{
    // Escapes are per UTF-8 byte: 载 is three bytes and becomes %E8%BD%BD. A backslash is an
    // ordinary character in a Posix path (%5C) but a separator in a Windows one. A UNC server
    // becomes the host part and needs a share after it. "C:a\b" and "\a\b" depend on the current
    // folder or drive, so they count as relative.
    const UriCase cases[] = {
        {PathStyle::Posix, "/a/b", "file:///a/b"},
        {PathStyle::Posix, "/", "file:///"},
        {PathStyle::Posix, "/tmp/x y/载荷.xlsx", "file:///tmp/x%20y/%E8%BD%BD%E8%8D%B7.xlsx"},
        {PathStyle::Posix, "/a/_.-~/#?%&+'\"<>", "file:///a/_.-~/%23%3F%25%26%2B%27%22%3C%3E"},
        {PathStyle::Posix, "/a\\b", "file:///a%5Cb"},
        {PathStyle::Posix, "a/b", nullptr},
        {PathStyle::Posix, "", nullptr},
        {PathStyle::Windows, "C:\\a b\\c.xlsx", "file:///C:/a%20b/c.xlsx"},
        {PathStyle::Windows, "d:/ids/载荷", "file:///d:/ids/%E8%BD%BD%E8%8D%B7"},
        {PathStyle::Windows, "C:\\", "file:///C:/"},
        {PathStyle::Windows, "\\\\server\\share\\x y\\f.xlsx", "file://server/share/x%20y/f.xlsx"},
        {PathStyle::Windows, "\\\\服务器\\share", "file://%E6%9C%8D%E5%8A%A1%E5%99%A8/share"},
        {PathStyle::Windows, "\\\\server", nullptr},
        {PathStyle::Windows, "C:a\\b", nullptr},
        {PathStyle::Windows, "a\\b", nullptr},
        {PathStyle::Windows, "\\a\\b", nullptr},
    };
    for (const UriCase &c : cases) {
        const std::optional<QString> uri = file_uri(QString::fromUtf8(c.path), c.style);
        // value_or() turns a missing URI into a readable mismatch. In the other branch the message
        // reads *uri only when the check has failed, which is when a value exists.
        if (c.uri)
            EXPECT_EQ(uri.value_or(QStringLiteral("(none)")), QString::fromUtf8(c.uri)) << c.path;
        else
            EXPECT_FALSE(uri.has_value()) << c.path << " gave " << uri->toStdString();
    }
}

TEST(ExportWriting, TimeStampHasMicroseconds)
{
    EXPECT_EQ(format_date_str(fixedStamp()), "20211117-143015.123456");
    // Microseconds come as a separate number because QTime stops at milliseconds. They are padded
    // to six digits: 7 gives 000007, which keeps names of equal length and in time order.
    EXPECT_EQ(format_date_str({QDate(2021, 1, 2), QTime(3, 4, 5), 7}), "20210102-030405.000007");
    EXPECT_EQ(format_date_str({QDate(1999, 12, 31), QTime(23, 59, 59), 999999}), "19991231-235959.999999");
    // The real clock has no fixed value to compare with, so only the ranges are checked.
    const LocalStamp now = local_now();
    EXPECT_TRUE(now.date.isValid() && now.time.isValid());
    EXPECT_GE(now.microsecond, 0);
    EXPECT_LT(now.microsecond, 1000000);
}

TEST(ExportWriting, DeviceNamesThatCannotStandInAFileName)
{
    // The name is only the first part of a file name, so a lone dot or a space is accepted here.
    // Fullwidth brackets are ordinary characters.
    const QStringList usable = {"载荷控制器", "nan", "DEV 1", "a.b", ".", "a-b_c", "设备（甲）", " "};
    for (const QString &name : usable) {
        EXPECT_FALSE(device_name_problem(name).has_value()) << name.toStdString();
        EXPECT_NO_THROW(require_file_name_part(name));
    }
    // Two dots in a row are refused even inside a name ("a..b"), while the single dot of "a.b"
    // passes. Control characters include 0x7F as well as those below the space.
    const QStringList refused = {"a/b", "/", "..\\x", "a\\b", "..", "a..b", QString("a") + QChar(1), "a\nb", "a\rb",
                                 QString("a") + QChar(0x7F), "a<b", "a>b", "C:x", "a\"b", "a|b", "a?b", "a*b"};
    for (const QString &name : refused) {
        EXPECT_TRUE(device_name_problem(name).has_value()) << name.toStdString();
        // EXPECT_THROW would discard the exception, and its description is needed below.
        try {
            require_file_name_part(name);
            ADD_FAILURE() << "accepted " << name.toStdString();
        } catch (const Failure &f) {
            EXPECT_TRUE(f.description().contains(QStringLiteral("设备名称"))) << f.description().toStdString();
            // The description may mention the name, but not with its raw control character in it.
            EXPECT_FALSE(f.description().contains(QChar(1)));
        }
    }
}

TEST(ExportWriting, TargetIsBesideTheSourceWorkbook)
{
    struct Case {
        PathStyle style; // the system whose spelling the source path has
        const char *source, *folder, *fullPath;
    };
    // Doubled separators before the file name collapse. A root folder keeps its one separator
    // without gaining a second, and a bare file name yields the folder ".".
    const Case cases[] = {
        {PathStyle::Posix, "/tmp/ids/31.xls", "/tmp/ids", "/tmp/ids/DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Posix, "/tmp/ids//31.xls", "/tmp/ids", "/tmp/ids/DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Posix, "/31.xls", "/", "/DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Posix, "31.xls", ".", "./DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Posix, "ids/31.xls", "ids", "ids/DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Windows, "C:\\ids\\31.xls", "C:\\ids", "C:\\ids\\DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Windows, "C:\\ids\\\\31.xls", "C:\\ids", "C:\\ids\\DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Windows, "C:\\31.xls", "C:\\", "C:\\DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Windows, "\\\\server\\share\\31.xls", "\\\\server\\share",
         "\\\\server\\share\\DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Windows, "31.xls", ".", ".\\DEV-标签-20211117-143015.123456.xlsx"},
        {PathStyle::Windows, "ids\\31.xls", "ids", "ids\\DEV-标签-20211117-143015.123456.xlsx"},
    };
    for (const Case &c : cases) {
        // export_target() takes no style and follows the running system, so rows in the other
        // spelling cannot hold here.
        if (c.style != native_path_style())
            continue;
        const ExportTarget t = export_target(QString::fromUtf8(c.source), "DEV", "标签", fixedStamp());
        EXPECT_EQ(t.fileName, "DEV-标签-20211117-143015.123456.xlsx");
        EXPECT_EQ(t.folder, QString::fromUtf8(c.folder)) << c.source;
        EXPECT_EQ(t.fullPath, QString::fromUtf8(c.fullPath)) << c.source;
    }
}

TEST(ExportWriting, EveryValueIsATextCellBelowTheLabelRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.xlsx");
    ExportTable table;
    // These values invite conversion: leading zeros, an exponent, a formula, a boolean, outer
    // spaces and a trailing ".0". Each must come back character for character.
    table.columns = QStringList{"设备名称", "值", "27.1单"};
    table.rows = {QStringList{"NULL", "0012", "1e3"}, QStringList{"=1+2", " 两端空格 ", "12.0"},
                  QStringList{"a;b", "TRUE", "第1-3页"}};
    write_export_workbook(path, table);
    const ReadBack back = readXlsx(path);
    // Both fatal checks guard the indexing below: one label row and three value rows make four.
    ASSERT_EQ(back.error, "");
    EXPECT_EQ(back.sheetNames.size(), 1);
    ASSERT_EQ(back.rows.size(), 4u);
    EXPECT_EQ(back.rows[0], table.columns);
    for (size_t r = 0; r < table.rows.size(); ++r)
        EXPECT_EQ(back.rows[r + 1], table.rows[r]);
}

TEST(ExportWriting, AFileThatCannotBeWrittenIsAFailureAndLeavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ExportTable table;
    table.columns = QStringList{"a"};
    // The table has no rows yet, so this case and the next can fail only because of their paths.
    EXPECT_THROW(write_export_workbook(dir.filePath("missing/folder/out.xlsx"), table), Failure);
    // With its extension the name takes 275 bytes in UTF-8, above the 255 that common Linux file
    // systems allow.
    const QString longName = dir.filePath(QString(90, QChar(0x8F7D)) + ".xlsx"); // 270 bytes
    EXPECT_THROW(write_export_workbook(longName, table), Failure);
    // One character more than the 32767 an Excel cell can hold. The path is good this time, so the
    // failure comes from the content.
    table.rows = {QStringList{QString(32768, QLatin1Char('x'))}};
    EXPECT_THROW(write_export_workbook(dir.filePath("big.xlsx"), table), Failure);
    // Folders are listed too, so a created "missing" folder would show up as well as a partly
    // written file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

TEST(ExportWriting, LinkLinesPointToTheFileAndItsFolder)
{
    // The source in this system's spelling, the file's and the folder's URIs.
    const bool windows = native_path_style() == PathStyle::Windows;
    // The space tells the two forms apart: the link needs %20, while the visible folder text keeps
    // the plain space.
    const QString folder = windows ? "C:\\i d" : "/tmp/i d";
    const QString source = folder + (windows ? "\\31.xls" : "/31.xls");
    const QString folderUri = windows ? "file:///C:/i%20d" : "file:///tmp/i%20d";
    RecordingSink sink;
    const ExportTarget t = export_target(source, "DEV", "标签", fixedStamp());
    announce_export(sink, "<font color=orange size=5>完成</font>", t);
    EXPECT_EQ(sink.lines(),
              QStringList({"<font color=orange size=5>完成</font>",
                           "<font size=6>文件: <a href=\"" + folderUri +
                               "/DEV-%E6%A0%87%E7%AD%BE-20211117-143015.123456.xlsx\">"
                               "DEV-标签-20211117-143015.123456.xlsx</a></font>",
                           "<font size=6>文件夹: <a href=\"" + folderUri + "\">" + folder + "</a></font>"}));
    // A relative folder links to where the file went: the working folder.
    RecordingSink relative;
    // file_uri() gives nothing for a relative path, so the link has to be built from the absolute
    // working folder while the visible text stays ".".
    announce_export(relative, "x", export_target("31.xls", "DEV", "标签", fixedStamp()));
    const QString cwd = QDir::toNativeSeparators(QDir::currentPath());
    EXPECT_EQ(relative.lines().at(2),
              QStringLiteral("<font size=6>文件夹: <a href=\"%1\">.</a></font>").arg(*file_uri(cwd)));
}

} // namespace
