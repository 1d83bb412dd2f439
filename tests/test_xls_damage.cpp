// Damaged workbooks: every read either succeeds or fails with a Failure that
// has a description; nothing crashes, hangs or allocates without bound.
#include "errors.h"
#include "test_support.h"
#include "xls/xls_reader.h"
#include "xls_builder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tabrix;
namespace b = tabrix::test::xlsb;

namespace {

// Deterministic pseudo-random numbers (64-bit LCG, high bits).
class Lcg {
public:
    explicit Lcg(std::uint64_t seed) : state_(seed) {}
    std::uint32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^64, which is the generator's modulus, so the overflow
        // is intended and well defined.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods. Dropping 33 bits leaves the
        // top 31, so results lie below 2^31.
        return std::uint32_t(state_ >> 33);
    }
    // Gives 0 to n - 1, and 0 for n = 0, where the modulo would divide by zero.
    std::uint32_t below(std::uint32_t n) { return n ? next() % n : 0; }

private:
    std::uint64_t state_;
};

QByteArray fixture(const char *name)
{
    QFile f(test::fixturePath(QString::fromLatin1(name)));
    // Not ASSERT, because gtest's fatal assertions return without a value and so only compile in
    // void functions.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Reads damaged bytes; returns the failure description ("" on success).
// A successful read must stay within what the bytes can hold.
QString readDamaged(const QByteArray &bytes, const std::string &what)
{
    // Only Failure is caught. An exception of another type leaves this function and fails the
    // test, which is how a stray bad_alloc or out_of_range would show.
    try {
        const RawWorkbook wb = readXlsBytes(bytes, QStringLiteral("damaged.xls"));
        std::size_t cells = 0;
        for (const RawSheet &s : wb.sheets)
            cells += s.cells.size();
        // Fewer cells than input bytes is a generous limit, but it catches a reader that creates
        // cells from a damaged count instead of from data.
        EXPECT_LE(cells, std::size_t(bytes.size())) << what;
        return {};
    } catch (const Failure &f) {
        EXPECT_FALSE(f.description().isEmpty()) << what;
        EXPECT_TRUE(f.description().contains(QStringLiteral("damaged.xls"))) << what;
        // Callers take an empty string for success, so a failure without a description is returned
        // as "?" to stay distinguishable.
        return f.description().isEmpty() ? QStringLiteral("?") : f.description();
    }
}

// A workbook with many record kinds, built in a layout xlwt does not write.
QByteArray builtWorkbook(int sectorShift)
{
    QByteArray body;
    for (int r = 0; r < 30; ++r) {
        body += b::labelSst(r, 0, std::uint32_t(r % 3));
        // Three RK forms in one record. Bit 1 marks an integer and bit 0 a division by 100, so the
        // values are r, 1.5 (the upper half of a double) and 1234 / 100 = 12.34.
        body += b::mulrk(r, 1, {(std::uint32_t(r) << 2) | 2, 0x3FF80000u, (1234u << 2) | 3});
        // The text of a formula's result is not in the formula record but in the string record
        // behind it, so the two must stay adjacent.
        body += b::formulaSpecial(r, 4, 0) + b::stringRecord(QStringLiteral("公式%1").arg(r));
        body += b::label(r, 5, QStringLiteral("标签"));
        body += b::boolErr(r, 6, r % 2, r % 4 == 3);
        body += b::number(r, 7, r * 0.5, 16);
    }
    const QByteArray strings = b::sstString(QStringLiteral("共享")) + b::sstString(QStringLiteral("abc"), 2, 6)
        + b::sstString(QStringLiteral("中文字符"));
    // The cut at 17 falls inside the second string: 7 bytes for the first (length 2, options 1,
    // characters 4), 9 before the characters of "abc", then its "a". The next piece starts with an
    // option byte of its own, since a string continued in another record states its character
    // width again; 0 means one byte per character.
    const QByteArray globals = b::xfTable({14}) + b::format(164, QStringLiteral("yyyy-mm-dd"))
        + b::sst(3, 3, {strings.left(17), b::Bytes().u8(0).raw(strings.mid(17))}); // split after "a"
    return b::xlsFile(b::simpleWorkbook(body, globals), sectorShift);
}

// Results of the damaged reads are ignored, because success and a described failure are both
// acceptable; the checks sit in readDamaged. The seed fixes the damage, and the name passed along
// carries the lengths or offsets needed to repeat a failing case.
void damageMany(const QByteArray &original, const std::string &name, int truncations, int flips,
                std::uint64_t seed)
{
    ASSERT_FALSE(readDamaged(original, name + " original").size()) << "the undamaged file must read";
    Lcg rng(seed);
    const auto size = std::uint32_t(original.size());

    // The product is formed in 64 bits because size times i can exceed 32. Lengths start at 0, the
    // empty file, and stay below the full size.
    for (int i = 0; i < truncations; ++i) {
        // Evenly spread lengths plus lengths just around sector boundaries.
        std::uint32_t length = std::uint32_t(std::uint64_t(size) * std::uint64_t(i) / std::uint64_t(truncations));
        // Every fourth length is instead a multiple of 512 plus 0, 1 or 2. The final modulo keeps
        // it below the file size, so at least one byte is cut.
        if (i % 4 == 3)
            length = ((rng.below(size / 512 + 1)) * 512 + rng.below(3)) % size;
        readDamaged(original.left(length), name + " truncated at " + std::to_string(length));
    }

    static const unsigned char kValues[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
    for (int i = 0; i < flips; ++i) {
        // A fresh copy per round keeps damage from adding up, so the offsets listed in the message
        // describe the whole difference from the original.
        QByteArray bytes = original;
        const int changes = 1 + int(rng.below(4));
        std::string what = name + " changed at";
        for (int k = 0; k < changes; ++k) {
            // Half the changes hit the header and the first sectors, where the
            // container's tables are most dense.
            const std::uint32_t at = rng.below(2) ? rng.below(std::min<std::uint32_t>(size, 2048)) : rng.below(size);
            // Half the values come from the list of extremes, the others from the full byte range.
            // A value may equal the byte it replaces, so a round can also leave the file
            // unchanged.
            const unsigned char v = rng.below(2) ? kValues[rng.below(6)] : (unsigned char)(rng.below(256));
            bytes[int(at)] = char(v);
            what += " " + std::to_string(at);
        }
        readDamaged(bytes, what);
    }
}

} // namespace

TEST(XlsDamage, XlwtWorkbooksTruncatedAndChanged)
{
    // damageMany builds its own generator from the last argument, so changing the counts for one
    // file does not alter the damage done to the others.
    damageMany(fixture("reader_values.xls"), "reader_values", 400, 1200, 1);
    damageMany(fixture("reader_1904.xls"), "reader_1904", 200, 400, 2);
    damageMany(fixture("reader_sst.xls"), "reader_sst", 40, 120, 3);
}

TEST(XlsDamage, BuiltWorkbooksTruncatedAndChanged)
{
    // The shift is the exponent of the sector size: 2^9 = 512 and 2^12 = 4096 bytes.
    damageMany(builtWorkbook(9), "built-512", 300, 800, 4);
    damageMany(builtWorkbook(12), "built-4096", 200, 500, 5);
}

// Hand-made damage at the places a reader is most easily misled.
TEST(XlsDamage, HandcraftedNastyFiles)
{
    // Compound files keep streams shorter than 4096 bytes in mini sectors. The 9000 bytes of
    // padding push this stream into ordinary sectors, at least 18 of 512 bytes, so the FAT cases
    // below have a chain long enough to damage.
    const QByteArray bigStream = b::simpleWorkbook(b::number(0, 0, 1)) + QByteArray(9000, '\0');
    const QByteArray smallStream = b::simpleWorkbook(b::number(0, 0, 1));
    // Both lambdas build a new file per call, so one case's damage never reaches the next.
    auto bigFile = [&] { return b::compoundFile({{QStringLiteral("Workbook"), bigStream}}); };
    auto smallFile = [&] { return b::compoundFile({{QStringLiteral("Workbook"), smallStream}}); };

    // reasonPart must occur in the failure description. That way a case passes only if the reader
    // stops for the intended reason and not at some other check.
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reasonPart;
    };
    std::vector<Case> cases;

    {
        b::Cfb f = bigFile();
        f.setFat(f.streamStart[0] + 3, f.streamStart[0]); // back to the start
        cases.push_back({"FAT chain cycle", f.bytes, "扇区链成环"});
    }
    {
        b::Cfb f = bigFile();
        f.setFat(f.streamStart[0] + 1, 0x00ABCDEF);
        cases.push_back({"sector index out of range", f.bytes, "扇区链越界"});
    }
    {
        b::Cfb f = bigFile();
        // The chain now ends after two sectors, 1024 bytes, while the directory still declares
        // more than 9000.
        f.setFat(f.streamStart[0] + 1, b::kEnd);
        cases.push_back({"chain shorter than the stream", f.bytes, "扇区链提前结束"});
    }
    {
        b::Cfb f = bigFile();
        f.setFat(f.dirStart, f.dirStart);
        cases.push_back({"directory chain cycle", f.bytes, "扇区链成环"});
    }
    {
        b::Cfb f = smallFile();
        // The loop runs between mini sectors 1 and 2 and leaves out sector 0, so comparing with
        // the chain's start alone would not detect it.
        f.setMiniFat(2, 1);
        cases.push_back({"mini FAT chain cycle", f.bytes, "扇区链成环"});
    }
    {
        b::Cfb f = smallFile();
        f.setMiniFat(0, 0x10000);
        cases.push_back({"mini sector out of range", f.bytes, "扇区链越界"});
    }
    {
        b::Cfb f = bigFile();
        f.put32(f.dirEntryOffset(1) + 0x78, 0x7FFFFFF0u);
        cases.push_back({"huge declared stream size", f.bytes, "流长度超出文件大小"});
    }
    {
        b::Cfb f = b::compoundFile({{QStringLiteral("Workbook"), bigStream}}, 12);
        // This is the upper half of the size, so 0x100 adds 2^40 bytes. The lower half stays
        // correct, and a reader looking at it alone would notice nothing.
        f.put32(f.dirEntryOffset(1) + 0x7C, 0x100); // 64-bit size in a version 4 file
        cases.push_back({"huge 64-bit stream size", f.bytes, "流长度超出文件大小"});
    }
    {
        b::Cfb f = smallFile();
        f.put32(f.dirEntryOffset(0) + 0x78, 0x7FFFFFF0u); // root entry: the mini stream's size
        cases.push_back({"huge mini stream size", f.bytes, "流长度超出文件大小"});
    }
    {
        // DIFAT chain that points back to itself; the file is large enough
        // for the declared number of FAT sectors.
        b::Cfb f = b::compoundFile({{QStringLiteral("Workbook"), bigStream},
                                    {QStringLiteral("Pad"), QByteArray(200000, 'p')}});
        const std::uint32_t difat = f.streamStart[1];
        // The header lists 109 FAT sectors and one 512-byte DIFAT sector another 127. Declaring 10
        // more forces the reader to follow the link to a next DIFAT sector. The total of 246 fits
        // the file, as the padding alone fills some 390 sectors.
        f.put32(0x2C, 109 + 127 + 10);
        f.put32(0x44, difat);
        // These entries name a real FAT sector, so the reader gets past them to the last slot,
        // which holds the link.
        for (int i = 0; i < 127; ++i)
            f.put32(f.sectorOffset(difat) + 4 * i, f.fatStart);
        f.put32(f.sectorOffset(difat) + 4 * 127, difat);
        cases.push_back({"DIFAT loop", f.bytes, "扇区链成环"});
    }
    {
        b::Cfb f = smallFile();
        f.put32(0x2C, 0xFFFFFFFFu);
        cases.push_back({"FAT sector count beyond the file", f.bytes, "FAT扇区数无效"});
    }
    {
        b::Cfb f = smallFile();
        // This header field is the exponent of the sector size: 2^20 is 1 MB.
        f.bytes[0x1E] = 20;
        cases.push_back({"sector size 1 MB", f.bytes, "复合文档头无效"});
    }
    {
        b::Cfb f = smallFile();
        f.put32(0x4C, 0x0FFFFFFF); // first FAT sector
        cases.push_back({"FAT sector out of range", f.bytes, "扇区链越界"});
    }
    {
        // The sheet's last record claims more bytes than the stream holds.
        const QByteArray stream = b::simpleWorkbook(b::number(0, 0, 1)).chopped(4) + b::Bytes().u16(0x0203).u16(200);
        cases.push_back({"record length past the end", b::xlsFile(stream), "记录长度越过流末尾"});
    }
    {
        QByteArray stream = b::simpleWorkbook(b::number(0, 0, 1));
        // Record numbers are stored low byte first, so 0x0085 appears as 85 00. Two length bytes
        // follow, which puts the sheet's stream offset 4 bytes after the match.
        const int at = int(stream.indexOf(QByteArray::fromHex("8500"))); // BOUNDSHEET
        qToLittleEndian<std::uint32_t>(0x00FFFFFF, stream.data() + at + 4);
        cases.push_back({"sheet offset past the stream", b::xlsFile(stream), "位置无效"});
    }
    {
        const QByteArray stream = b::simpleWorkbook(b::labelSst(0, 0, 5),
                                                    b::sst(1, 1, {b::sstString(QStringLiteral("只有一个"))}));
        cases.push_back({"shared string index out of range", b::xlsFile(stream), "共享字符串索引越界"});
    }
    {
        // Seven bytes are the length (2), the option byte (1) and two of the four characters at 2
        // bytes each.
        const QByteArray stream = b::simpleWorkbook(
            b::labelSst(0, 0, 0), b::sst(1, 1, {b::sstString(QStringLiteral("长字符串")).left(7)}));
        cases.push_back({"string cut inside its characters", b::xlsFile(stream), "共享字符串表不完整"});
    }
    {
        // Count 1, option byte: compressed with phonetic block, block size, "x".
        const QByteArray huge = b::Bytes().u16(1).u8(0x04).u32(0x7FFFFFFF).u8('x');
        // The string data is 8 bytes long, while the block claims the largest signed 32-bit value;
        // adding a position to that in the same type would overflow.
        const QByteArray stream = b::simpleWorkbook(b::labelSst(0, 0, 0), b::sst(1, 1, {huge}));
        cases.push_back({"phonetic block larger than the table", b::xlsFile(stream), "共享字符串表不完整"});
    }

    for (const Case &c : cases) {
        const QString d = readDamaged(c.bytes, c.what);
        // A file that reads without failure gives an empty description and so fails here too.
        EXPECT_TRUE(d.contains(QString::fromUtf8(c.reasonPart))) << c.what << ": " << d.toStdString();
    }
}

// Sheets are read in groups on several threads. Whichever group fails first,
// the failure told is the first in sheet order: here the first group's long
// sheets end in a damaged record, and the sheets after them are damaged at
// their start.
TEST(XlsDamage, FirstDamagedSheetInSheetOrderIsTold)
{
    QByteArray longSheet;
    for (int r = 0; r < 20000; ++r)
        longSheet += b::number(r, 0, r);
    // A number record needs 14 bytes: row, column and format at 2 each, and an 8-byte double. With
    // 4 it fails at once, long before sheet 15 has worked through its 20000 good rows.
    const QByteArray shortRecord = b::record(0x0203, QByteArray(4, '\0'));
    std::vector<b::SheetSpec> sheets;
    for (int i = 0; i < 64; ++i) {
        // The table holds one string: sheet 15 ends asking for the eighth.
        const QByteArray body = i < 15 ? longSheet : i == 15 ? longSheet + b::labelSst(20000, 0, 7) : shortRecord;
        sheets.push_back({QStringLiteral("表%1").arg(i), body});
    }
    const QByteArray globals = b::xfTable() + b::sst(1, 1, {b::sstString(QStringLiteral("甲"))});
    const QByteArray stream = b::workbookStream(globals, sheets);
    // Thread timing differs between runs, so a single pass could give the right order by luck.
    for (int round = 0; round < 3; ++round) {
        const QString failure = readDamaged(b::xlsFile(stream), "damaged in many groups");
        EXPECT_TRUE(failure.contains(QStringLiteral("共享字符串索引越界"))) << qPrintable(failure);
    }
}

TEST(XlsDamage, SharedStringCountClaimingTwoBillionStrings)
{
    const QByteArray strings = b::sstString(QStringLiteral("甲")) + b::sstString(QStringLiteral("乙"));
    // The count would be negative as a signed 32-bit number, and far too large to reserve memory
    // for. The table really holds two strings, and index 1 must still find the second.
    const QByteArray stream = b::simpleWorkbook(b::labelSst(0, 0, 1), b::sst(0x80000000u, 0x80000000u, {strings}));
    const RawWorkbook wb = readXlsBytes(b::xlsFile(stream), QStringLiteral("sst.xls"));
    ASSERT_EQ(wb.sheets.at(0).cells.size(), 1u);
    EXPECT_EQ(wb.sheets[0].cells[0].value.text, QStringLiteral("乙"));
}

TEST(XlsDamage, CutShortFilesAreCalledIncomplete)
{
    for (const char *name : {"reader_values.xls", "reader_sst.xls", "reader_big.xls"}) {
        const QByteArray whole = fixture(name);
        // The smallest cut removes just the last 512 bytes, and even that must be reported as
        // truncation rather than as some other damage.
        for (qsizetype keep : {whole.size() / 2, whole.size() * 3 / 4, whole.size() - 512}) {
            const QString d = readDamaged(whole.left(keep), name);
            EXPECT_TRUE(d.contains(QStringLiteral("截断"))) << name << " cut to " << keep << ": " << d.toStdString();
        }
    }
}

TEST(XlsDamage, MergedAreasTakeOnlyWhatTheRecordHolds)
{
    const auto area = [](unsigned r1, unsigned r2, unsigned c1, unsigned c2) {
        return b::Bytes().u16(r1).u16(r2).u16(c1).u16(c2);
    };
    struct Case {
        const char *what;
        QByteArray record;
        std::vector<MergedArea> areas;
    };
    // In the second case, rows 5 to 4 are reversed and columns 300 to 301 lie wholly beyond 255,
    // the last column of an .xls sheet, so both areas are dropped. Columns 250 to 400 start inside
    // and are clipped to 250 to 255. The third record is too short for its 2-byte count and yields
    // no areas, without a failure.
    const Case cases[] = {
        // Claims 100 areas, holds one and half of another.
        {"count larger than the record",
         b::record(0x00E5, b::Bytes().u16(100).raw(area(1, 2, 0, 3)).raw(QByteArray(4, '\0'))),
         {{1, 2, 0, 3}}},
        {"upside down and far right left out",
         b::record(0x00E5, b::Bytes().u16(3).raw(area(5, 4, 0, 1)).raw(area(0, 0, 300, 301)).raw(area(0, 0, 250, 400))),
         {{0, 0, 250, 255}}},
        {"record without count", b::record(0x00E5, QByteArray(1, '\x01')), {}},
    };
    for (const Case &c : cases) {
        const QByteArray stream = b::simpleWorkbook(b::number(0, 0, 1.0) + c.record);
        const RawWorkbook wb = readXlsBytes(b::xlsFile(stream), QStringLiteral("merged.xls"));
        const std::vector<MergedArea> &got = wb.sheets.at(0).merged;
        // Fatal, because the loop below indexes the expected areas by the number found.
        ASSERT_EQ(got.size(), c.areas.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].firstRow, c.areas[i].firstRow) << c.what;
            EXPECT_EQ(got[i].lastRow, c.areas[i].lastRow) << c.what;
            EXPECT_EQ(got[i].firstCol, c.areas[i].firstCol) << c.what;
            EXPECT_EQ(got[i].lastCol, c.areas[i].lastCol) << c.what;
        }
        // The cell before the merge record must survive, whatever the record holds.
        EXPECT_EQ(wb.sheets[0].cells.size(), 1u) << c.what;
    }
}
