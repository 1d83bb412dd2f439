/*
 * Tests the helpers that other tests rely on: the sink that joins report pieces into lines, and
 * the tests' own .xlsx reader. The reader is compared with openpyxl on files the program writes,
 * and then given damaged files. Those are built here byte by byte, storedZip() making the archive
 * and oneSheetBook() the smallest workbook in it, so that a single field can be falsified at a
 * known offset.
 */
#include "export_writing.h"
#include "findings_report.h"
#include "test_support.h"
#include "xlsx_read_back.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using tabrix::test::RecordingSink;

TEST(RecordingSink, SplitsReportLinesAtLineEndWrites)
{
    RecordingSink sink;
    sink.line(QStringLiteral("A"));
    // Pieces gather into one line until endPiecedLine(), while line() above is complete by itself.
    sink.piece(QStringLiteral("x"));
    sink.piece(QStringLiteral(" "));
    sink.piece(QStringLiteral("y"));
    sink.endPiecedLine();
    EXPECT_EQ(sink.lines(), (QStringList{"A", "x y"}));
}

// ---- The tests' own .xlsx reader --------------------------------------------------

namespace {

using tabrix::test::readFindingsReport;
using tabrix::test::readWorkbooks;
using tabrix::test::XlsxReader;

// Lowest byte first, as zip records need: 0x04034b50 in 4 bytes becomes 50 4B 03 04, which starts
// with "PK". At most 4 bytes may be asked for, since a larger shift of a 32-bit value is
// undefined.
QByteArray little(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

// A zip archive of stored (uncompressed) parts, as small as the reader takes.
QByteArray storedZip(const std::vector<std::pair<QByteArray, QByteArray>> &parts)
{
    QByteArray data, directory;
    for (const auto &[name, bytes] : parts) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
        // Stored parts are not compressed, so the compressed and the uncompressed size are the
        // same number.
        const QByteArray sizes = little(crc, 4) + little(quint32(bytes.size()), 4) + little(quint32(bytes.size()), 4);
        // The directory entry must be added before the part itself, because data.size() is at this
        // moment the offset where the part's local header will start.
        directory += little(0x02014b50, 4) + little(20, 2) + little(20, 2) + little(0, 2) + little(0, 2) +
                     little(0, 4) + sizes + little(quint32(name.size()), 2) + little(0, 2) + little(0, 2) +
                     little(0, 2) + little(0, 2) + little(0, 4) + little(quint32(data.size()), 4) + name;
        data += little(0x04034b50, 4) + little(20, 2) + little(0, 2) + little(0, 2) + little(0, 4) + sizes +
                little(quint32(name.size()), 2) + little(0, 2) + name + bytes;
    }
    // This end record is 22 bytes long and has no comment after it, so its fields can be reached
    // by counting back from the end of the file.
    return data + directory + little(0x06054b50, 4) + little(0, 4) + little(quint32(parts.size()), 2) +
           little(quint32(parts.size()), 2) + little(quint32(directory.size()), 4) + little(quint32(data.size()), 4) +
           little(0, 2);
}

// A workbook of one sheet whose part is `sheetXml`, its shared strings `strings`.
QByteArray oneSheetBook(const QByteArray &sheetXml, const QByteArray &strings = "<sst/>")
{
    // The sheet is reached through its relationship: rId1 in the workbook part leads to
    // worksheets/sheet1.xml. By default the shared string list is empty, so any string index in a
    // cell then points at nothing.
    return storedZip({
        {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                            "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", strings},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + sheetXml + "</sheetData></worksheet>"},
    });
}

// The file is closed, and so flushed, when f goes out of scope; the returned path can be read at
// once. An existing file of that name is overwritten.
QString written(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
}

} // namespace

// The own reader stands in for openpyxl where openpyxl cannot run: on the
// program's own files both give the same JSON.
TEST(XlsxReadBack, TheOwnReaderReadsWhatOpenpyxlReads)
{
    if (!tabrix::test::buildMachineProgramsRun())
        GTEST_SKIP() << "openpyxl runs on the build machine only";
    QTemporaryDir dir;
    tabrix::ExportTable table;
    table.columns = QStringList{"设备名称", "值", ""};
    // Texts that are easily changed on the way through a workbook: outer spaces, a line break,
    // something that looks like an escape sequence and something that looks like a formula.
    table.rows = {QStringList{"NULL", " 两端空格 ", "_x0001_"}, QStringList{"", "a\nb", "=1+2"}};
    const QString exported = tabrix::write_export_workbook(dir.filePath("导出 一.xlsx"), table);

    const tabrix::Place place{dir.filePath("ids/25单.xls"), "it's", 0, 13, 2};
    tabrix::FindingsReport report{dir.path(),
                                  {tabrix::Finding{"25", place, "包标识'0B21H'", "", false},
                                   tabrix::Finding{"31", tabrix::Place{dir.filePath("31.xls"), {}, -1, 0, -1}, "整个", "", true}}};
    const QString findings = dir.filePath("检查报告.xlsx");
    tabrix::write_findings_report(findings, report);

    // The errors are checked first, since two failed reads could otherwise agree on empty JSON.
    const auto same = [](const tabrix::test::XlsxJson &own, const tabrix::test::XlsxJson &openpyxl) {
        EXPECT_EQ(own.error, "");
        EXPECT_EQ(openpyxl.error, "");
        EXPECT_EQ(own.json, openpyxl.json) << own.json.toJson().toStdString() << "\n"
                                           << openpyxl.json.toJson().toStdString();
    };
    same(readWorkbooks({exported, findings}, XlsxReader::Own), readWorkbooks({exported, findings}, XlsxReader::Openpyxl));
    same(readFindingsReport(findings, XlsxReader::Own), readFindingsReport(findings, XlsxReader::Openpyxl));
}

// Damaged or hostile files are told as unreadable, without reading past the
// file or allocating what their records claim.
TEST(XlsxReadBack, DamagedFilesAreToldNotFollowed)
{
    QTemporaryDir dir;
    const QByteArray good = oneSheetBook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "<sst><si><t>x</t></si></sst>");
    QByteArray liar = good; // a part that claims to be far larger
    const int firstEntry = liar.indexOf(little(0x02014b50, 4));
    // Offset 24 of a directory entry is the uncompressed size. Only that claim is changed; the
    // compressed size and the local header stay true.
    liar.replace(firstEntry + 24, 4, little(0xFFFFFFF0u, 4));
    QByteArray manyParts = good;
    // Twelve bytes before the end lies the total number of entries, at offset 10 of the end
    // record.
    manyParts.replace(manyParts.size() - 12, 2, little(65535, 2));
    // XFD and 1048576 are the last column and row of a sheet, so XFE and 1048577 are each one too
    // far. XFD1048576 itself is a valid cell, but a full rectangle up to it would have 16384 x
    // 1048576, about 17 billion, cells.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"an empty file", ""},
        {"no zip archive", "PK\x03\x04 not really"},
        {"the first half of a workbook", good.left(good.size() / 2)},
        {"a part claiming 4 GB", liar},
        {"a directory claiming 65535 parts", manyParts},
        {"no workbook part", storedZip({{"a.txt", "a"}})},
        {"a shared string that is not there", oneSheetBook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c></row>")},
        {"a cell beyond the sheet's end", oneSheetBook("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")},
        {"a row beyond the sheet's end", oneSheetBook("<row r=\"1048577\"><c><v>1</v></c></row>")},
        {"malformed sheet XML", oneSheetBook("<row r=\"1\"><c r=\"A1\"><v>1</c></row>")},
        {"a rectangle too large to lay out", oneSheetBook("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")},
    };
    for (const auto &c : cases) {
        const QString path = written(dir, "case.xlsx", c.bytes);
        EXPECT_NE(readWorkbooks({path}, XlsxReader::Own).error, "") << c.what;
    }
    // The undamaged workbook must still be read, which shows that the errors above come from the
    // damage and not from the way the archive is built. Its cell holds index 0, which gives the
    // shared string x.
    const tabrix::test::XlsxJson read = readWorkbooks({written(dir, "good.xlsx", good)}, XlsxReader::Own);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.json.toJson(QJsonDocument::Compact), R"([{"file":")" + dir.filePath("good.xlsx").toUtf8() +
                                                            R"(","sheets":[{"name":"S","rows":[[["s","x"]]]}]}])");
}
