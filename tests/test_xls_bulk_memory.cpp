// The reader's bulk memory: blocks of any size; sheets that outlive the
// workbook they were read from.
#include "test_support.h"
#include "xls/bulk_memory.h"
#include "xls/xls_reader.h"

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace tabrix;
using xls::BulkBlock;

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A byte that differs between neighbouring positions and across pages.
char patternAt(std::size_t i) { return char((i * 131 + i / 4096) & 0xFF); }

} // namespace

TEST(BulkMemory, BlocksOfEverySizeHoldWhatIsWritten)
{
    // Below, at and above the sizes from which blocks are mapped on their
    // own: 2 MB for blocks handed back, 32 MB for blocks the heap keeps.
    for (const BulkBlock::WhenFreed whenFreed : {BulkBlock::WhenFreed::Kept, BulkBlock::WhenFreed::HandedBack}) {
        for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4095), 2 * kMiB - 1, 2 * kMiB,
                                 2 * kMiB + 1, 32 * kMiB, 32 * kMiB + 1, 35 * kMiB + 3}) {
            BulkBlock block(size, whenFreed);
            ASSERT_EQ(block.size(), size);
            ASSERT_NE(block.data(), nullptr) << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % alignof(std::max_align_t), 0u) << size;
            for (std::size_t i = 0; i < size; ++i)
                block.data()[i] = patternAt(i);
            std::size_t wrong = 0;
            for (std::size_t i = 0; i < size; ++i)
                wrong += block.data()[i] != patternAt(i);
            EXPECT_EQ(wrong, 0u) << size;
        }
    }
}

// Sheets taken out of a read workbook, moved or copied, stay whole after the
// workbook is gone (the sanitizer build checks the memory behind them).
TEST(BulkMemory, SheetsOutliveTheWorkbookTheyWereReadFrom)
{
    const QString path = test::fixturePath(QStringLiteral("reader_big.xls"));
    RawSheet moved;
    RawSheet copied;
    {
        RawWorkbook wb = readXlsFile(path); // above 2 MiB: the file is read into a mapped block
        ASSERT_EQ(wb.sheets.size(), 2u);
        // Copied before the move, because the move leaves nothing dependable in sheets[0].
        copied = wb.sheets[0];
        moved = std::move(wb.sheets[0]);
    }
    for (const RawSheet *s : {&moved, &copied}) {
        // 1000 rows with one text in column 0 and numbers in columns 1 to 20.
        ASSERT_EQ(s->cells.size(), 1000u * 21u);
        for (const RawCell &c : s->cells) {
            if (c.col == 0) {
                EXPECT_TRUE(c.value.text.startsWith(QStringLiteral("big%1").arg(c.row, 5, 10, QLatin1Char('0'))));
                EXPECT_EQ(c.value.text.size(), 8 + 6992);
            } else {
                // Row 3, column 20 holds 3020.25; a quarter is exact in a double, so equality is
                // strict.
                EXPECT_EQ(c.value.number, c.row * 1000.0 + c.col + 0.25);
            }
        }
    }
}

// Reads each fixture through both entry points and compares the results cell by cell, including
// the order of the cells. This covers the file path's own way of loading the bytes, for small and
// big files alike.
TEST(BulkMemory, FileReadGivesWhatTheBytesGive)
{
    for (const char *name : {"reader_big.xls", "reader_sst.xls", "reader_values.xls"}) {
        SCOPED_TRACE(name);
        const QString path = test::fixturePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const RawWorkbook fromBytes = readXlsBytes(f.readAll(), path);
        const RawWorkbook fromFile = readXlsFile(path);
        ASSERT_EQ(fromFile.sheets.size(), fromBytes.sheets.size());
        EXPECT_EQ(fromFile.date1904, fromBytes.date1904);
        for (std::size_t i = 0; i < fromFile.sheets.size(); ++i) {
            const RawCellList &a = fromFile.sheets[i].cells;
            const RawCellList &b = fromBytes.sheets[i].cells;
            EXPECT_EQ(fromFile.sheets[i].name, fromBytes.sheets[i].name);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t k = 0; k < a.size(); ++k) {
                EXPECT_EQ(a[k].row, b[k].row);
                EXPECT_EQ(a[k].col, b[k].col);
                EXPECT_EQ(a[k].value.type, b[k].value.type);
                EXPECT_EQ(a[k].value.text, b[k].value.text);
                EXPECT_EQ(a[k].value.number, b[k].value.number);
            }
        }
    }
}
