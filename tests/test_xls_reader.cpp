// The .xls reader on workbooks written by xlwt (fixtures with their expected
// cells) and on layouts assembled record by record.
#include "check_run.h"
#include "errors.h"
#include "platform.h"
#include "test_support.h"
#include "xls/xls_reader.h"
#include "xls_builder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

using namespace tabrix;
namespace b = tabrix::test::xlsb;

namespace {

// Prints a cell for failure messages.
std::string show(const CellValue &v)
{
    // The enum's numeric value is the index, so these names have to stay in the order of CellType.
    // A type added there without a name here would index past the end of the array.
    static const char *kinds[] = {"empty", "text", "number", "date", "logical", "error"};
    std::string s = kinds[int(v.type)];
    if (v.type == CellType::Text)
        return s + " '" + v.text.toStdString() + "'";
    // 17 significant digits are enough to tell two different doubles apart, so a mismatch in the
    // last bit still shows as two different numbers in the failure message.
    return s + " " + QString::number(v.number, 'g', 17).toStdString();
}

// The type is compared first, so a date and a plain number with the same serial value count as
// different. Numbers are compared exactly, without tolerance: the reader has to deliver the very
// double that was stored.
bool sameValue(const CellValue &a, const CellValue &b)
{
    if (a.type != b.type)
        return false;
    if (a.type == CellType::Text)
        return a.text == b.text;
    return a.number == b.number;
}

// Cells by position; a repeated position keeps the later cell.
std::map<std::pair<std::uint32_t, int>, CellValue> byPosition(const RawSheet &s)
{
    // Assigning through operator[] overwrites an earlier entry. The size of the result therefore
    // counts distinct positions, which can be fewer than the cells in the sheet.
    std::map<std::pair<std::uint32_t, int>, CellValue> out;
    for (const RawCell &c : s.cells)
        out[{c.row, c.col}] = c.value;
    return out;
}

// The scan deliberately has no early exit: the last matching cell wins, as in byPosition. Without
// a match the result is a default-constructed CellValue, so a caller can't tell a missing cell
// from a stored one equal to that default.
CellValue cellAt(const RawSheet &s, std::uint32_t row, int col)
{
    CellValue found;
    for (const RawCell &c : s.cells)
        if (c.row == row && c.col == col)
            found = c.value;
    return found;
}

// A read that succeeds gives a null string, which then fails the callers' check of how the message
// starts. Exceptions other than Failure pass through and end the calling test.
QString failureOf(const QByteArray &bytes)
{
    try {
        readXlsBytes(bytes, QStringLiteral("测试.xls"));
    } catch (const Failure &f) {
        return f.description();
    }
    return {};
}

// The shift is the power of two of the container's sector size: 9 gives 512 bytes, 12 gives 4096.
RawWorkbook readBuilt(const QByteArray &workbookStream, int sectorShift = 9)
{
    return readXlsBytes(b::xlsFile(workbookStream, sectorShift), QStringLiteral("built.xls"));
}

// Extra globals are records for the workbook part of the stream, such as a date mode, a shared
// string table or an encryption mark; the body goes into the single sheet.
RawSheet readSheet(const QByteArray &sheetBody, const QByteArray &extraGlobals = {})
{
    RawWorkbook wb = readBuilt(b::simpleWorkbook(sheetBody, extraGlobals));
    // ASSERT_EQ can't be used in a function that returns a value, so the check doesn't stop here.
    // The empty test in the return keeps a workbook without sheets from being indexed.
    EXPECT_EQ(wb.sheets.size(), 1u);
    return wb.sheets.empty() ? RawSheet{} : wb.sheets[0];
}

// A cell is the array [row, column, kind, value]. The value is a JSON string for text and a JSON
// number for the other kinds; logicals arrive as 0 or 1 and errors as their code. A kind not named
// here ends up as an error value, so a new kind in the fixtures needs its own branch.
CellValue parseExpected(const QJsonArray &cell)
{
    const QString kind = cell[2].toString();
    if (kind == QLatin1String("text"))
        return CellValue::ofText(cell[3].toString());
    const double v = cell[3].toDouble();
    if (kind == QLatin1String("number"))
        return CellValue::ofNumber(v);
    if (kind == QLatin1String("date"))
        return CellValue::ofDate(v);
    if (kind == QLatin1String("logical"))
        return CellValue::ofLogical(v != 0);
    return CellValue::ofError(int(v));
}

} // namespace

// ---------------------------------------------------------------------------
// Workbooks written by xlwt: every cell as the fixture script recorded it.

class XlwtFixture : public ::testing::TestWithParam<const char *> {};

// The parameter names a pair of files, the workbook and its JSON. Both sides are brought into maps
// keyed by position, so the order in which the reader delivers cells doesn't matter here.
TEST_P(XlwtFixture, ReadsEveryCellAsWritten)
{
    const QString name = QString::fromLatin1(GetParam());
    QFile json(test::fixturePath(name + QStringLiteral(".expected.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly)) << json.fileName().toStdString();
    const QJsonObject expected = QJsonDocument::fromJson(json.readAll()).object();

    const RawWorkbook wb = readXlsFile(test::fixturePath(name + QStringLiteral(".xls")));
    EXPECT_EQ(wb.date1904, expected[QStringLiteral("date1904")].toBool());
    const QJsonArray sheets = expected[QStringLiteral("sheets")].toArray();
    // This has to be fatal, because the loop uses the index of the expected sheet on the sheets
    // that were read.
    ASSERT_EQ(wb.sheets.size(), std::size_t(sheets.size()));
    for (int i = 0; i < sheets.size(); ++i) {
        const QJsonObject want = sheets[i].toObject();
        const RawSheet &got = wb.sheets[std::size_t(i)];
        EXPECT_EQ(got.name, want[QStringLiteral("name")].toString());
        std::map<std::pair<std::uint32_t, int>, CellValue> wantCells;
        for (const QJsonValue &c : want[QStringLiteral("cells")].toArray()) {
            const QJsonArray cell = c.toArray();
            wantCells[{std::uint32_t(cell[0].toInt()), cell[1].toInt()}] = parseExpected(cell);
        }
        const auto gotCells = byPosition(got);
        // The loop below walks only the expected cells and so finds missing or wrong ones.
        // Comparing the counts is what reveals additional cells from the reader.
        EXPECT_EQ(gotCells.size(), wantCells.size()) << "sheet " << got.name.toStdString();
        for (const auto &[pos, value] : wantCells) {
            const auto it = gotCells.find(pos);
            if (it == gotCells.end()) {
                ADD_FAILURE() << "missing cell " << pos.first << "," << pos.second;
                continue;
            }
            EXPECT_TRUE(sameValue(it->second, value))
                << "cell " << pos.first << "," << pos.second << ": got " << show(it->second) << ", want "
                << show(value);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Workbooks, XlwtFixture, ::testing::Values("reader_values", "reader_1904", "reader_sst"));

TEST(XlsReader, ReadsBigWorkbookWhoseFatNeedsDifatSectors)
{
    const QString path = test::fixturePath(QStringLiteral("reader_big.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Offset 0x2C of a compound file's header holds the number of FAT sectors. The header itself
    // has room for 109 of their locations; from the 110th on they are listed in DIFAT sectors. If
    // the fixture ever shrank below that, the test would still pass without exercising the DIFAT
    // chain, so it stops here instead.
    ASSERT_GT(qFromLittleEndian<std::uint32_t>(bytes.constData() + 0x2C), 109u) << "fixture needs DIFAT";

    const RawWorkbook wb = readXlsBytes(bytes, path);
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(wb.sheets[0].name, QStringLiteral("大表"));
    // Each of the 1000 rows has one text in column 0 and numbers in columns 1 to 20.
    EXPECT_EQ(wb.sheets[0].cells.size(), 1000u * 21u);
    const auto cells = byPosition(wb.sheets[0]);
    // Sampled rows from the start, middle and end of the sheet. Row 499 expects "big00499"
    // followed by 6992 times 'f' (499 % 26 is 5), 7000 characters in total, and in column 20 the
    // number 499020.25.
    for (int i : {0, 1, 499, 998, 999}) {
        const QString text = QStringLiteral("big%1").arg(i, 5, 10, QLatin1Char('0'))
            + QString(6992, QChar(u'a' + i % 26));
        EXPECT_EQ(cells.at({std::uint32_t(i), 0}).text, text) << i;
        for (int c : {1, 20})
            EXPECT_EQ(cells.at({std::uint32_t(i), c}).number, i * 1000 + c + 0.25);
    }
    // The second sheet has to be intact as well, which shows that reading went on correctly past
    // the long first one.
    ASSERT_EQ(wb.sheets[1].cells.size(), 1u);
    EXPECT_EQ(wb.sheets[1].cells[0].value.text, QStringLiteral("end"));
}

TEST(XlsReader, FailuresNameTheFile)
{
    struct Case {
        QString path;
        const char *reasonPart;
    };
    const Case cases[] = {
        {test::fixturePath(QStringLiteral("~$reader_values.xls")), "不是Excel 97-2003工作簿"},
        {test::fixturePath(QStringLiteral("no_such_file.xls")), "文件不存在"},
        {test::sourcePath(QStringLiteral("tests/fixtures/reader_big.py")), "不是Excel 97-2003工作簿"},
        {test::sourcePath(QStringLiteral("tests")), "文件夹"}, // a folder named like a workbook
    };
    // ADD_FAILURE is not fatal, so the remaining paths are still tried after one that was read
    // without complaint. The message has to give both the path and the specific reason.
    for (const Case &c : cases) {
        try {
            readXlsFile(c.path);
            ADD_FAILURE() << "no failure for " << c.path.toStdString();
        } catch (const Failure &f) {
            // In the system's spelling: "Z:\…" on Windows for the "Z:/…" given.
            EXPECT_TRUE(f.description().startsWith(QStringLiteral("无法读取Excel文件'") + platform::native_path(c.path) +
                                                   "'："))
                << f.description().toStdString();
            EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.reasonPart))) << f.description().toStdString();
        }
    }
}

// Entries with a workbook's name that are no regular file, or larger than
// the limit, fail at once without being read: a link to /dev/zero would
// otherwise be read without end, a pipe would block the opening.
TEST(XlsReader, NoRegularFileOrTooLargeFailsAtOnce)
{
    if (!test::hasUnixSpecialFiles())
        GTEST_SKIP() << "no FIFOs, /dev/zero or symbolic links here";
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), d + "/z.xls"));
    // The FIFO has no writer, so simply opening it for reading would hang the test rather than
    // fail it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {d + "/p.xls"}), 0);
    QFile big(d + "/big.xls"); // sparse: no disk space taken
    // One byte over the limit is the smallest size that must be refused.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(kMaxXlsFileSize + 1));
    big.close();
    // The size that counts is that of the target: the length of the link itself would pass the
    // limit.
    ASSERT_TRUE(QFile::link(d + "/big.xls", d + "/big_link.xls"));
    const struct {
        const char *name;
        const char *reasonPart;
    } cases[] = {
        {"z.xls", "不是普通文件"}, {"p.xls", "不是普通文件"}, {"big.xls", "文件过大"}, {"big_link.xls", "文件过大"},
    };
    for (const auto &c : cases) {
        const QString path = d + "/" + c.name;
        try {
            readXlsFile(path);
            ADD_FAILURE() << "no failure for " << c.name;
        } catch (const Failure &f) {
            EXPECT_TRUE(f.description().startsWith(QStringLiteral("无法读取Excel文件'") + path + "'："))
                << f.description().toStdString();
            EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.reasonPart))) << f.description().toStdString();
        }
    }

    // The folder scan of a check run reads every such entry: the run ends
    // with the reader's failure instead of reading on.
    for (const char *name : {"p.xls", "big.xls", "big_link.xls"})
        QFile::remove(d + "/" + name);
    // Once the others are removed, z.xls is the one entry left in the folder, so the failure
    // recorded by the sink must come from the link to /dev/zero.
    test::RecordingSink sink;
    EXPECT_EQ(check_run(sink, d, Scope{}), CheckRunEnd::Failed);
    EXPECT_TRUE(sink.failure().contains(QStringLiteral("不是普通文件"))) << sink.failure().toStdString();
}

// Bytes this process has read from files so far (Linux: /proc/self/io).
qint64 bytesReadSoFar()
{
    // The rchar counter adds up the bytes returned by read calls, including those served from the
    // page cache, so it also notices a sparse file being read. It covers the whole process, and
    // reading this file adds a little to it. The result is -1 where the counter isn't available.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// A file of the largest size read whose first bytes are no compound file's
// is refused after those bytes, not read whole first.
TEST(XlsReader, ANonWorkbookIsToldByItsFirstBytes)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray head;
        const char *reasonPart;
    } cases[] = {
        {"random.xls", QByteArray("\x13\x37\xC0\xFF\xEE\x00\x42\x99", 8), "不是复合文档格式"},
        {"zipped.xls", QByteArray("PK\x03\x04\x14\x00\x06\x00", 8), ".xlsx"},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(c.name);
        QFile f(path); // sparse beyond its first bytes
        // Resizing to exactly the limit keeps the size check from refusing the file, so the
        // refusal has to come from the eight bytes at its start.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(c.head) == 8 && f.resize(kMaxXlsFileSize));
        f.close();
        const qint64 before = bytesReadSoFar();
        // Skipping leaves the whole test, not just this round of the loop.
        if (before < 0)
            GTEST_SKIP() << "no /proc/self/io to count the bytes read";
        try {
            readXlsFile(path);
            ADD_FAILURE() << "no failure for " << c.name;
        } catch (const Failure &failure) {
            EXPECT_TRUE(failure.description().contains(QString::fromUtf8(c.reasonPart)))
                << failure.description().toStdString();
        }
        // The allowance of 1 MiB leaves room for buffered reading and for the counter file itself,
        // while reading the sparse file whole would exceed it.
        EXPECT_LT(bytesReadSoFar() - before, qint64(1) << 20) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Compound-file layouts.

TEST(XlsReader, SameContentInEveryContainerLayout)
{
    // Small stream (mini stream), a stream padded past the 4096-byte cutoff
    // (regular sectors), and both with 512- and 4096-byte sectors.
    const QByteArray body = b::label(0, 0, QStringLiteral("容器")) + b::number(1, 2, 2.5);
    // Two short cell records keep this stream below the cutoff of 4096 bytes. The 6000 bytes added
    // to the second one lift it over the cutoff whatever the length of the first.
    const QByteArray small = b::simpleWorkbook(body);
    const QByteArray padded = small + QByteArray(6000, '\0'); // data after the last EOF is never read
    // Two sector sizes times two streams give four containers, and the same two cells must come
    // out of each.
    for (int shift : {9, 12}) {
        for (const QByteArray &stream : {small, padded}) {
            const RawWorkbook wb = readBuilt(stream, shift);
            ASSERT_EQ(wb.sheets.size(), 1u);
            ASSERT_EQ(wb.sheets[0].cells.size(), 2u) << shift << " " << stream.size();
            EXPECT_EQ(wb.sheets[0].cells[0].value.text, QStringLiteral("容器"));
            EXPECT_EQ(wb.sheets[0].cells[1].value.number, 2.5);
        }
    }
}

TEST(XlsReader, ReadsStreamWhoseSectorsAreOutOfOrder)
{
    QByteArray body;
    for (int r = 0; r < 400; ++r)
        body += b::number(r, 0, r + 0.5);
    const QByteArray stream = b::simpleWorkbook(body);
    // Below the cutoff the data would lie in the mini stream, and moving regular sectors around
    // would not test its chain. 400 NUMBER records of 18 bytes each already make 7200 bytes.
    ASSERT_GT(stream.size(), 4096);
    b::Cfb file = b::compoundFile({{QStringLiteral("Workbook"), stream}});
    // The division rounds up so that a partly filled last sector is moved too: 7300 bytes give
    // (7300 + 511) / 512 = 15 sectors. A reader that took the sectors in file order instead of
    // following the FAT would get the records scrambled.
    file.reverseStreamSectors(0, std::uint32_t((stream.size() + 511) / 512));
    const RawWorkbook wb = readXlsBytes(file.bytes, QStringLiteral("x.xls"));
    ASSERT_EQ(wb.sheets.at(0).cells.size(), 400u);
    for (int r = 0; r < 400; ++r)
        EXPECT_EQ(wb.sheets[0].cells[std::size_t(r)].value.number, r + 0.5);
}

TEST(XlsReader, FindsWorkbookAmongOtherStreams)
{
    const QByteArray wbStream = b::simpleWorkbook(b::number(0, 0, 7));
    // The name in capitals requires a lookup that ignores case. The neighbours lie on both sides
    // of the 4096-byte cutoff, 200 and 5000 bytes, so both the mini stream and the regular sectors
    // also hold foreign data.
    const b::Cfb file = b::compoundFile({{QStringLiteral("\x05SummaryInformation"), QByteArray(200, 'x')},
                                         {QStringLiteral("WORKBOOK"), wbStream},
                                         {QStringLiteral("Ctls"), QByteArray(5000, 'y')}});
    const RawWorkbook wb = readXlsBytes(file.bytes, QStringLiteral("x.xls"));
    ASSERT_EQ(wb.sheets.size(), 1u);
    EXPECT_EQ(wb.sheets[0].cells.at(0).value.number, 7.0);
}

TEST(XlsReader, RefusesWhatIsNoBiff8Workbook)
{
    const QByteArray biff8 = b::simpleWorkbook(b::number(0, 0, 1));
    QByteArray biff5Stream = biff8;
    // A record begins with two bytes of type and two of length, so bytes 4 and 5 are the version
    // field of the first BOF. It is little-endian: 0x00, 0x05 reads as 0x0500, where BIFF8 has
    // 0x0600.
    biff5Stream[4] = 0x00; // BOF version 0x0500
    biff5Stream[5] = 0x05;
    struct Case {
        const char *what;
        QByteArray file;
        const char *reasonPart;
    };
    // The first case holds valid BIFF8 data, so there the stream name Book alone must lead to the
    // refusal. The last one has a complete workbook behind a stray record: the reader must not
    // search ahead for the BOF.
    const Case cases[] = {
        {"Excel 95 Book stream", b::compoundFile({{QStringLiteral("Book"), biff8}}).bytes, "BIFF5"},
        {"BIFF5 BOF in Workbook", b::xlsFile(biff5Stream), "BIFF5"},
        {"no workbook stream", b::compoundFile({{QStringLiteral("Data"), biff8}}).bytes, "缺少Workbook流"},
        {"encrypted", b::xlsFile(b::simpleWorkbook(b::number(0, 0, 1), b::filePass())), "已加密"},
        {"xlsx", QByteArray("PK\x03\x04") + QByteArray(600, '\0'), ".xlsx"},
        {"empty file", QByteArray(), "不是Excel 97-2003工作簿"},
        {"html saved as xls", QByteArray("<html><body><table></table></body></html>"), "不是Excel 97-2003工作簿"},
        {"stream not starting with BOF", b::xlsFile(b::number(0, 0, 1) + biff8), "不是BIFF8格式"},
    };
    for (const Case &c : cases) {
        // A case that was read without a failure gives an empty text here and fails both checks.
        const QString d = failureOf(c.file);
        EXPECT_TRUE(d.startsWith(QStringLiteral("无法读取Excel文件'测试.xls'："))) << c.what << ": " << d.toStdString();
        EXPECT_TRUE(d.contains(QString::fromUtf8(c.reasonPart))) << c.what << ": " << d.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Cell records.

TEST(XlsReader, DecodesTheFourRkEncodings)
{
    // Bit 0 of an RK value means "divide by 100" and bit 1 means that the upper 30 bits are a
    // signed integer; without bit 1 they are the top bits of a double whose other bits are zero.
    // So (1234 << 2) | 3 = 4939 has both bits set and gives 1234 / 100 = 12.34. Negative integers
    // are cast to unsigned before the shift, and the reader has to restore their sign.
    struct Case {
        std::uint32_t rk;
        double value;
    };
    const Case cases[] = {
        {(12u << 2) | 2, 12.0},                                   // integer
        {(std::uint32_t(-5) << 2) | 2, -5.0},                     // negative integer
        {(1234u << 2) | 3, 12.34},                                // integer / 100
        {(std::uint32_t(-1) << 2) | 3, -0.01},                    // negative integer / 100
        {0x3FF80000u, 1.5},                                       // upper bits of a double
        {0x3FF80000u | 1, 0.015},                                 // double / 100
        {0xC0240000u, -10.0},                                     // negative double
    };
    QByteArray body;
    std::vector<std::uint32_t> all;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        body += b::rk(int(i), 0, cases[i].rk);
        all.push_back(cases[i].rk);
    }
    // The same values again in one MULRK record. It starts at column 1 of row 0, because column 0
    // already holds the first RK cell, so value i is found in column i + 1.
    body += b::mulrk(0, 1, all);
    const auto cells = byPosition(readSheet(body));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The comparison is exact, which holds when the reader divides by 100. Multiplying by 0.01
        // can round differently in the last bit.
        EXPECT_EQ(cells.at({std::uint32_t(i), 0}).number, cases[i].value) << "RK " << i;
        EXPECT_EQ(cells.at({0, int(i) + 1}).number, cases[i].value) << "MULRK " << i;
        EXPECT_EQ(cells.at({0, int(i) + 1}).type, CellType::Number);
    }
}

TEST(XlsReader, ReadsEveryValueRecord)
{
    // 300 characters plus a line break and " end " make 307. The line break and the spaces at both
    // ends must survive unchanged.
    const QString longText = QString(300, QChar(u'长')) + QStringLiteral("\r\n end ");
    QByteArray body;
    body += b::label(0, 0, QStringLiteral("LABEL文本"));
    body += b::label(0, 1, QStringLiteral("wide latin"), /*forceWide=*/true);
    body += b::label(0, 2, QString());
    body += b::rstring(0, 3, QStringLiteral("富文本"), 2);
    // The last argument tells the two uses of this record apart: false makes the byte a logical
    // value, true makes it an error code such as 0x2A.
    body += b::boolErr(1, 0, 1, false);
    body += b::boolErr(1, 1, 0, false);
    body += b::boolErr(1, 2, 0x2A, true);
    body += b::number(1, 3, -0.1);
    body += b::formulaNumber(2, 0, 42.5);
    // Kind 0 says the formula's result is a text, which isn't in the FORMULA record but in the
    // STRING record after it, so the two have to stay adjacent. Kinds 1 and 2 carry a logical
    // value and an error code in the record itself, and kind 3 is an empty text with no STRING
    // record.
    body += b::formulaSpecial(2, 1, 0) + b::stringRecord(QStringLiteral("公式文本"));
    body += b::formulaSpecial(2, 2, 1, 1);
    body += b::formulaSpecial(2, 3, 2, 0x07);
    body += b::formulaSpecial(2, 4, 3);
    // A text result whose STRING record continues, switching to UTF-16.
    const QByteArray stringData = b::xlString(QStringLiteral("abcdef"));
    body += b::formulaSpecial(2, 5, 0);
    // The record announces 3 + 307 = 310 characters but holds just the three bytes of "abc", with
    // flag 0 for one byte per character. The reader must go on in the CONTINUE record and switch
    // there to two bytes per character.
    body += b::record(0x0207, b::Bytes().u16(unsigned(3 + longText.size())).u8(0).latin1(QStringLiteral("abc")));
    body += b::continueRecord(b::chars(longText, true));
    // Formatted but empty cells must not show up as cells: the expected list has nothing for row
    // 3.
    body += b::blank(3, 0) + b::mulblank(3, 1, 40);
    body += b::number(3, 300, 1.0); // beyond column IV: not a BIFF8 cell
    body += b::continueRecord(b::Bytes().u16(4).u16(0).u16(15).f64(9)); // stray CONTINUE: ignored

    const RawSheet sheet = readSheet(body);
    const std::vector<std::tuple<int, int, CellValue>> expected = {
        {0, 0, CellValue::ofText(QStringLiteral("LABEL文本"))},
        {0, 1, CellValue::ofText(QStringLiteral("wide latin"))},
        {0, 2, CellValue::ofText(QString())},
        {0, 3, CellValue::ofText(QStringLiteral("富文本"))},
        {1, 0, CellValue::ofLogical(true)},
        {1, 1, CellValue::ofLogical(false)},
        {1, 2, CellValue::ofError(0x2A)},
        {1, 3, CellValue::ofNumber(-0.1)},
        {2, 0, CellValue::ofNumber(42.5)},
        {2, 1, CellValue::ofText(QStringLiteral("公式文本"))},
        {2, 2, CellValue::ofLogical(true)},
        {2, 3, CellValue::ofError(0x07)},
        {2, 4, CellValue::ofText(QString())},
        {2, 5, CellValue::ofText(QStringLiteral("abc") + longText)},
    };
    // Expected cells are matched by index, so this test also fixes that cells come in the order of
    // their records. The count has to be checked first because the loop indexes both lists.
    ASSERT_EQ(sheet.cells.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto &[row, col, value] = expected[i];
        EXPECT_EQ(sheet.cells[i].row, std::uint32_t(row));
        EXPECT_EQ(sheet.cells[i].col, col);
        EXPECT_TRUE(sameValue(sheet.cells[i].value, value)) << i << ": " << show(sheet.cells[i].value);
    }
}

TEST(XlsReader, DatesFollowTheCellFormat)
{
    // XF 16.. use these formats; 164/165 are custom, 31 and 14 built-in,
    // 22 redefined by a FORMAT record as a plain number format.
    const std::vector<int> formats = {14, 31, 57, 164, 165, 2, 22, 49, 0};
    // The first custom format has date letters outside its quotes. In the second the d is quoted,
    // so it shows plain numbers. Format 22 would be a date by its built-in meaning, and the FORMAT
    // record must take precedence over that.
    const QByteArray globals = b::format(164, QStringLiteral("yyyy\"年\"m\"月\"d\"日\";@"))
        + b::format(165, QStringLiteral("0.00\" d\"")) + b::format(22, QStringLiteral("0.000"));
    QByteArray body;
    // Column i uses XF 16 + i and thereby formats[i], which ties the position of a cell to the
    // format being tested. 44317.5 is noon on 1 May 2021 in the 1900 date system.
    for (std::size_t i = 0; i < formats.size(); ++i)
        body += b::number(0, int(i), 44317.5, 16 + int(i));
    // The format has to be applied for RK, MULRK and FORMULA cells too, not just NUMBER. XF 16
    // leads to format 14 and XF 17 to format 31, both dates.
    body += b::rk(1, 0, (44317u << 2) | 2, 16);
    body += b::mulrk(1, 1, {(44317u << 2) | 2}, 17);
    body += b::formulaNumber(1, 2, 44317.25, 16);
    body += b::number(1, 3, 1.0, 999); // XF index past the table: a plain number

    const QByteArray stream = b::workbookStream(b::xfTable(formats) + globals,
                                                {b::SheetSpec{QStringLiteral("S"), body}});
    const auto cells = byPosition(readBuilt(stream).sheets.at(0));
    // Listed in the order of formats: column 4 is the custom format with the quoted d, column 6
    // the redefined 22. Changing one list means changing the other.
    const CellType want[] = {CellType::Date,   CellType::Date,   CellType::Date,
                             CellType::Date,   CellType::Number, CellType::Number,
                             CellType::Number, CellType::Number, CellType::Number};
    for (std::size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(cells.at({0, int(i)}).type, want[i]) << "format " << formats[i];
    EXPECT_EQ(cells.at({1, 0}).type, CellType::Date);
    EXPECT_EQ(cells.at({1, 1}).type, CellType::Date);
    EXPECT_EQ(cells.at({1, 2}).type, CellType::Date);
    EXPECT_EQ(cells.at({1, 2}).number, 44317.25);
    EXPECT_EQ(cells.at({1, 3}).type, CellType::Number);
}

TEST(XlsReader, KeepsOnlyWorksheetsInWorkbookOrder)
{
    // An embedded chart substream inside a worksheet holds records that look
    // like cells; they belong to the chart.
    const QByteArray embeddedChart = b::bof(0x0020) + b::number(0, 0, 99) + b::eof();
    // After the body come the visibility (0 visible, 1 hidden, 2 very hidden), the sheet type and
    // the type in the sheet's BOF. Chart, macro and VB sheets differ from a worksheet in both
    // types.
    const std::vector<b::SheetSpec> sheets = {
        {QStringLiteral("图表"), b::number(0, 0, 1), 0, 2, 0x0020},
        {QStringLiteral("可见"), b::number(0, 0, 2) + embeddedChart + b::number(0, 1, 3)},
        {QStringLiteral("宏"), b::number(0, 0, 4), 0, 1, 0x0040},
        {QStringLiteral("隐藏"), b::number(0, 0, 5), 1},
        {QStringLiteral("VB"), QByteArray(), 0, 6, 0x0006},
        {QStringLiteral("深度隐藏"), b::number(0, 0, 6), 2},
    };
    const RawWorkbook wb = readBuilt(b::workbookStream(b::xfTable(), sheets));
    // Hidden and very hidden worksheets are kept; being hidden is no reason to leave a sheet out.
    ASSERT_EQ(wb.sheets.size(), 3u);
    EXPECT_EQ(wb.sheets[0].name, QStringLiteral("可见"));
    EXPECT_EQ(wb.sheets[1].name, QStringLiteral("隐藏"));
    EXPECT_EQ(wb.sheets[2].name, QStringLiteral("深度隐藏"));
    // The values must be 2 and 3, without the chart's 99. The EOF of the embedded chart closes
    // only that substream, so the worksheet's cell after it still has to be read.
    ASSERT_EQ(wb.sheets[0].cells.size(), 2u);
    EXPECT_EQ(wb.sheets[0].cells[1].value.number, 3.0);
    EXPECT_EQ(wb.sheets[2].cells.at(0).value.number, 6.0);
}

TEST(XlsReader, DateModeSelects1904)
{
    // Both values are written as a record, so the flag must be taken from its content: a reader
    // that merely looked for the record would fail for false.
    for (bool is1904 : {false, true}) {
        const RawWorkbook wb = readBuilt(b::simpleWorkbook(b::number(0, 0, 1), b::dateMode(is1904)));
        EXPECT_EQ(wb.date1904, is1904);
    }
}

// ---------------------------------------------------------------------------
// Shared string table split over CONTINUE records.

TEST(XlsReader, SharedStringsAcrossContinueRecords)
{
    const QString cn = QStringLiteral("中文字符串");
    const QString latin = QStringLiteral("latin text");
    // Each case: the pieces of the SST (first after the count header, then
    // one CONTINUE each) and the strings they must give.
    struct Case {
        const char *what;
        std::vector<QByteArray> pieces;
        QStringList strings;
    };
    const QByteArray latinFull = b::sstString(latin);
    const QByteArray cnFull = b::sstString(cn);
    const QByteArray richFull = b::sstString(QStringLiteral("富text"), 3, 10);
    auto split = [](const QByteArray &s, int at) { return std::pair{s.left(at), s.mid(at)}; };
    // Three bytes precede the characters of a plain string, two for its length and one for its
    // flags. Cutting at 3 + 4 leaves "lati" in the first piece, and cutting at 3 + 2 * 2 leaves
    // two UTF-16 characters.
    const auto [latinHead, latinTail] = split(latinFull, 3 + 4);       // after "lati"
    const auto [cnHead, cnTail] = split(cnFull, 3 + 2 * 2);            // after two characters
    const auto [richHead, richTail] = split(richFull, 3 + 2 + 4 + 2 * 6 + 5); // inside the runs
    // When characters are cut by a record boundary, the CONTINUE starts with a new flag byte that
    // says how wide the following characters are. Cuts between strings, within formatting runs or
    // before phonetic data have no such byte, and taking one there would shift everything after
    // it. In the three-way case the pieces hold "la", "tin " and "text", the last in UTF-16.
    const Case cases[] = {
        {"whole strings", {latinFull + cnFull}, {latin, cn}},
        {"compressed part then UTF-16 part",
         {latinHead, b::Bytes().u8(1).utf16(latin.mid(4))}, {latin}},
        {"UTF-16 part then compressed part",
         {b::sstString(QStringLiteral("ab\u00e9cd"), 0, 0, true).left(3 + 4),
          b::Bytes().u8(0).latin1(QStringLiteral("\u00e9cd"))},
         {QStringLiteral("ab\u00e9cd")}},
        {"split inside UTF-16 text", {cnHead, b::Bytes().u8(1).raw(cnTail)}, {cn}},
        {"compressed split continues compressed", {latinHead, b::Bytes().u8(0).raw(latinTail)}, {latin}},
        {"characters start in the next record",
         {latinFull.left(3), b::Bytes().u8(0).raw(latinFull.mid(3))}, {latin}},
        {"string boundary at record boundary", {latinFull, cnFull}, {latin, cn}},
        {"rich runs and phonetic block straddle records", {richHead, richTail + latinFull},
         {QStringLiteral("富text"), latin}},
        {"phonetic block alone in the next record",
         {richFull.left(richFull.size() - 10), richFull.right(10) + cnFull},
         {QStringLiteral("富text"), cn}},
        {"three-way split", {latinFull.left(5), b::Bytes().u8(0).raw(latinFull.mid(5, 4)),
                             b::Bytes().u8(1).utf16(QString::fromLatin1(latinFull.mid(9)))},
         {latin}},
    };
    for (const Case &c : cases) {
        // Row i refers to string i. A wrong number of bytes consumed for one string therefore
        // shows up in the next one, which is why several cases append a whole string after the
        // split one.
        QByteArray body;
        for (int i = 0; i < c.strings.size(); ++i)
            body += b::labelSst(i, 0, std::uint32_t(i));
        const RawSheet sheet =
            readSheet(body, b::sst(std::uint32_t(c.strings.size()), std::uint32_t(c.strings.size()), c.pieces));
        ASSERT_EQ(sheet.cells.size(), std::size_t(c.strings.size())) << c.what;
        for (int i = 0; i < c.strings.size(); ++i)
            EXPECT_EQ(sheet.cells[std::size_t(i)].value.text, c.strings[i]) << c.what;
    }
}

TEST(XlsReader, RepeatedPositionKeepsRecordOrder)
{
    // The number and the text share one position. Since cellAt takes the last match, the text is
    // found only if the reader delivers the later record last.
    const RawSheet s = readSheet(b::number(0, 0, 1) + b::label(0, 0, QStringLiteral("后")));
    EXPECT_EQ(cellAt(s, 0, 0).text, QStringLiteral("后"));
}

// A text repeated on every sheet reads the same everywhere, but sheets far
// apart do not share its string: the checks of different parts of a workbook
// run on different threads and must not share reference counts.
TEST(XlsReader, RepeatedSharedStringReadsAlikeOnEverySheetWithoutSharingFarSheets)
{
    const QString repeated = QStringLiteral("单字节无符号整数");
    std::vector<b::SheetSpec> sheets;
    // Every sheet refers twice to string 0, which makes the 80 references and one distinct string
    // announced in the table below.
    for (int i = 0; i < 40; ++i)
        sheets.push_back({QStringLiteral("表%1").arg(i), b::labelSst(0, 0, 0) + b::labelSst(1, 0, 0)});
    const RawWorkbook wb =
        readBuilt(b::workbookStream(b::xfTable() + b::sst(80, 1, {b::sstString(repeated)}), sheets));
    ASSERT_EQ(wb.sheets.size(), 40u);
    for (const RawSheet &sheet : wb.sheets) {
        ASSERT_EQ(sheet.cells.size(), 2u) << qPrintable(sheet.name);
        for (const RawCell &cell : sheet.cells)
            EXPECT_EQ(cell.value.text, repeated) << qPrintable(sheet.name);
    }
    // QString copies share one buffer until one is modified, and constData doesn't detach, so
    // equal addresses mean a shared buffer and reference count. Calling data() on a modifiable
    // string could make a copy and spoil the comparison.
    const auto dataOf = [&](std::size_t sheet) { return wb.sheets[sheet].cells[0].value.text.constData(); };
    EXPECT_EQ(wb.sheets[0].cells[1].value.text.constData(), dataOf(0)); // within a sheet: one string
    // Only the first and last of the 40 sheets are compared. Whether neighbouring sheets share a
    // buffer is left open, so the reader may reuse strings over short stretches.
    EXPECT_NE(dataOf(0), dataOf(39));
}
