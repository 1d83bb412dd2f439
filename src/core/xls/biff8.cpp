#include "biff8.h"

#include "number_formats.h"
#include "ordered_work.h"
#include "read_error.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace tabrix::xls {

namespace {

enum RecordType : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kColInfo = 0x007D,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kMulBlank = 0x00BE,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kMergedCells = 0x00E5,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRow = 0x0208,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kBiff5Version = 0x0500;
constexpr std::uint32_t kColumnLimit = 256; // BIFF8: columns A..IV

// Records a sheet holds by the thousand that carry no cell and change no
// walk: runs of blanks, row and column formats. Passed over before the
// switch over record types.
constexpr bool carriesNoCell(std::uint16_t type)
{
    return type == kMulBlank || type == kColInfo || type == kRow;
}

std::uint16_t le16(const unsigned char *p) { return std::uint16_t(p[0] | (p[1] << 8)); }

std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
        | (std::uint32_t(p[3]) << 24);
}

double leDouble(const unsigned char *p)
{
    std::uint64_t bits = std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// RK: a compressed number. Bit 0: value is divided by 100; bit 1: the upper
// 30 bits are a signed integer, otherwise the upper 30 bits of a double.
double rkValue(std::uint32_t rk)
{
    double v;
    if (rk & 2) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100.0 : v;
}

[[noreturn]] void failDamaged(const char16_t *what) { fail(damaged(QString::fromUtf16(what))); }

// Empty texts share one static string (asking for its data would copy it):
// a file of many empty strings takes no memory for them.
const QString &emptyText()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

struct Record {
    std::uint16_t type = 0;
    std::uint16_t length = 0;
    const unsigned char *data = nullptr;
};

// Walks the records of the stream between `pos` and `end`; a record whose
// header or data would cross `end` fails.
class RecordStream {
public:
    RecordStream(const unsigned char *base, qsizetype end, qsizetype pos = 0)
        : base_(base), end_(end), pos_(pos)
    {
    }
    bool hasNext() const { return pos_ < end_; }
    qsizetype position() const { return pos_; }
    // The next record when a whole one (header and data) lies before the
    // end; false, and nothing read, otherwise.
    bool tryNext(Record &r)
    {
        if (end_ - pos_ < 4)
            return false;
        const std::uint16_t length = le16(base_ + pos_ + 2);
        if (length > end_ - pos_ - 4)
            return false;
        r.type = le16(base_ + pos_);
        r.length = length;
        r.data = base_ + pos_ + 4;
        pos_ += 4 + length;
        return true;
    }
    std::uint16_t peekType() const
    {
        return end_ - pos_ >= 4 ? le16(base_ + pos_) : std::uint16_t(0xFFFF);
    }
    Record next()
    {
        if (end_ - pos_ < 4)
            failDamaged(u"记录不完整");
        Record r;
        r.type = le16(base_ + pos_);
        r.length = le16(base_ + pos_ + 2);
        if (r.length > end_ - pos_ - 4)
            failDamaged(u"记录长度越过流末尾");
        r.data = base_ + pos_ + 4;
        pos_ += 4 + r.length;
        return r;
    }

private:
    const unsigned char *base_;
    qsizetype end_;
    qsizetype pos_;
};

// The data of one record and the CONTINUE records after it, read as one
// sequence. Character data that crosses into a CONTINUE record starts there
// with a fresh option byte that says whether the rest is compressed
// (Latin-1) or UTF-16; everything else just flows on.
class Pieces {
public:
    void start(const unsigned char *data, qsizetype size)
    {
        segments_.clear();
        segments_.push_back({data, size});
        current_ = 0;
        pos_ = 0;
    }
    void startAfter(const Record &r, qsizetype skip)
    {
        start(r.data + std::min<qsizetype>(skip, r.length), std::max<qsizetype>(0, r.length - skip));
    }
    void addContinues(RecordStream &records)
    {
        while (records.peekType() == kContinue) {
            const Record c = records.next();
            segments_.push_back({c.data, c.length});
        }
    }

    bool readU8(std::uint8_t &v) { return read(&v, 1); }
    bool readU16(std::uint16_t &v)
    {
        unsigned char b[2];
        if (!read(b, 2))
            return false;
        v = le16(b);
        return true;
    }
    bool readU32(std::uint32_t &v)
    {
        unsigned char b[4];
        if (!read(b, 4))
            return false;
        v = le32(b);
        return true;
    }
    bool skip(std::uint64_t n)
    {
        while (n > 0) {
            if (!toNonEmpty())
                return false;
            const auto take = std::min<std::uint64_t>(n, std::uint64_t(remaining()));
            pos_ += qsizetype(take);
            n -= take;
        }
        return true;
    }

    // `count` characters, starting compressed or UTF-16 as `wide` says.
    bool readChars(QString &out, int count, bool wide)
    {
        if (count == 0) {
            out = emptyText();
            return true;
        }
        out = QString(count, Qt::Uninitialized); // exact size: resize() would round it up
        return readChars(out.data(), count, wide);
    }
    bool readChars(QChar *dst, int count, bool wide)
    {
        int got = 0;
        while (got < count) {
            if (remaining() == 0 || (wide && remaining() < 2)) {
                // Continued in the next record, which repeats the option byte.
                if (current_ + 1 >= segments_.size())
                    return false;
                ++current_;
                pos_ = 0;
                std::uint8_t options;
                if (!readU8(options))
                    return false;
                wide = options & 0x01;
                continue;
            }
            const unsigned char *src = segments_[current_].data + pos_;
            const qsizetype avail = wide ? remaining() / 2 : remaining();
            const int take = int(std::min<qsizetype>(avail, count - got));
            if (wide) {
                for (int i = 0; i < take; ++i)
                    dst[got + i] = QChar(le16(src + 2 * i));
                pos_ += 2 * take;
            } else {
                for (int i = 0; i < take; ++i)
                    dst[got + i] = QChar(src[i]);
                pos_ += take;
            }
            got += take;
        }
        return true;
    }

    bool atEnd()
    {
        return !toNonEmpty();
    }

    // Bytes in all segments together.
    std::uint64_t totalSize() const
    {
        std::uint64_t n = 0;
        for (const Segment &s : segments_)
            n += std::uint64_t(s.size);
        return n;
    }

private:
    struct Segment {
        const unsigned char *data;
        qsizetype size;
    };
    qsizetype remaining() const { return segments_[current_].size - pos_; }
    // Moves past exhausted segments; false when nothing is left.
    bool toNonEmpty()
    {
        while (remaining() == 0) {
            if (current_ + 1 >= segments_.size())
                return false;
            ++current_;
            pos_ = 0;
        }
        return true;
    }
    bool read(unsigned char *dst, int n)
    {
        for (int i = 0; i < n; ++i) {
            if (!toNonEmpty())
                return false;
            dst[i] = segments_[current_].data[pos_++];
        }
        return true;
    }

    std::vector<Segment> segments_;
    std::size_t current_ = 0;
    qsizetype pos_ = 0;
};

// What comes before the characters of a BIFF8 unicode string: character
// count (8 or 16 bits), option byte, then (only where `allowExtras`)
// rich-text run count and phonetic block size.
struct StringHeader {
    std::uint16_t count = 0;
    bool wide = false;
    std::uint16_t runs = 0;
    std::uint32_t phoneticBytes = 0;

    bool read(Pieces &in, bool shortCount, bool allowExtras)
    {
        if (shortCount) {
            std::uint8_t c8;
            if (!in.readU8(c8))
                return false;
            count = c8;
        } else if (!in.readU16(count)) {
            return false;
        }
        std::uint8_t options;
        if (!in.readU8(options))
            return false;
        wide = options & 0x01;
        if (allowExtras && (options & 0x08) && !in.readU16(runs))
            return false;
        return !(allowExtras && (options & 0x04) && !in.readU32(phoneticBytes));
    }
    // Runs and phonetic data, after the characters, are skipped.
    bool skipExtras(Pieces &in) const { return in.skip(4ull * runs) && in.skip(phoneticBytes); }
};

// A BIFF8 unicode string: header, characters, then runs and phonetic block.
bool readUnicodeString(Pieces &in, bool shortCount, bool allowExtras, QString &out)
{
    StringHeader h;
    return h.read(in, shortCount, allowExtras) && in.readChars(out, h.count, h.wide) && h.skipExtras(in);
}

// The shared string table. Its characters are kept in one buffer, and a
// string becomes a QString only when a cell uses it, once per group of
// sheets (later cells of the group share it; see SheetGroupTexts). A table
// of many short strings, which cells need not use, then costs a few bytes
// per string instead of an allocation each.
class SharedStrings {
public:
    // Bounds for `bytes` of table holding `declared` strings: every string
    // takes at least 3 bytes, and every character at least one.
    void reserveFor(std::uint64_t bytes, std::uint32_t declared)
    {
        starts_.reserve(std::size_t(std::min<std::uint64_t>(declared, bytes / 3) + 1));
        chars_.reserve(std::size_t(bytes));
    }
    bool readString(Pieces &in)
    {
        StringHeader h;
        if (!h.read(in, false, true))
            return false;
        const std::size_t at = chars_.size();
        chars_.resize(at + h.count);
        if (!in.readChars(chars_.data() + at, h.count, h.wide))
            return false;
        starts_.push_back(std::uint32_t(chars_.size()));
        return h.skipExtras(in);
    }
    std::size_t size() const { return starts_.size() - 1; }
    QString make(std::size_t index) const
    {
        const int n = int(starts_[index + 1] - starts_[index]);
        return n == 0 ? emptyText() : QString(chars_.data() + starts_[index], n);
    }

private:
    std::vector<QChar> chars_;
    std::vector<std::uint32_t> starts_{0}; // string i is chars_[starts_[i], starts_[i + 1])
};

// The shared strings as the cells of one group of sheets use them, each
// made the first time a cell of the group asks for it.
//
// A group is a run of kSheetsPerGroup sheets, read on one thread. The checks
// of different parts of a workbook run on different threads, and a text
// repeated on every sheet (a data type, "/") whose reference count both
// threads change would have them wait on each other at every cell they read:
// that made a large workbook's check on two cores slower than on one. A copy
// per sheet would cost an allocation for every repeated text of every sheet.
class SheetGroupTexts {
public:
    static constexpr std::size_t kSheetsPerGroup = 16;

    explicit SheetGroupTexts(const SharedStrings &table) : table_(table) {}
    std::size_t size() const { return table_.size(); }
    const QString &text(std::size_t index)
    {
        if (made_.empty())
            made_.resize(table_.size());
        QString &m = made_[index];
        if (m.isNull()) // a made text is never null, the empty one included
            m = table_.make(index);
        return m;
    }

private:
    const SharedStrings &table_;
    std::vector<QString> made_;
};

struct SheetEntry {
    QString name;
    std::uint32_t offset = 0;
};

struct Globals {
    bool date1904 = false;
    std::vector<SheetEntry> sheets;
    SharedStrings sst;
    std::vector<std::uint8_t> xfIsDate;
};

void checkWorkbookBof(const Record &r)
{
    if (r.type != kBof || r.length < 4)
        fail(QStringLiteral("不是Excel 97-2003工作簿（工作簿数据不是BIFF8格式）"));
    const std::uint16_t version = le16(r.data);
    if (version == kBiff5Version)
        fail(QStringLiteral("这是Excel 5.0/95格式（BIFF5）的工作簿，只能读取Excel 97-2003格式（BIFF8）"));
    if (version != kBiff8Version)
        fail(QStringLiteral("不是Excel 97-2003工作簿（工作簿数据不是BIFF8格式）"));
}

void readBoundSheet(const Record &r, Globals &g)
{
    if (r.length < 8)
        failDamaged(u"工作表目录记录无效");
    const std::uint32_t offset = le32(r.data);
    const std::uint8_t sheetType = r.data[5];
    Pieces in;
    in.startAfter(r, 6);
    QString name;
    if (!readUnicodeString(in, true, false, name))
        failDamaged(u"工作表名称无效");
    if (sheetType == 0x00) // worksheet; 0x01 macro, 0x02 chart, 0x06 VB module
        g.sheets.push_back({std::move(name), offset});
}

void readSst(const Record &r, RecordStream &records, Globals &g)
{
    if (r.length < 8)
        failDamaged(u"共享字符串表无效");
    const std::uint32_t declared = le32(r.data + 4);
    Pieces in;
    in.startAfter(r, 8);
    in.addContinues(records);
    // The declared count is only a hint; what the record and its CONTINUE
    // records can hold bounds the table. Reserving that once keeps it from
    // growing by doubling (and copying) past its real size.
    g.sst.reserveFor(in.totalSize(), declared);
    for (std::uint32_t i = 0; i < declared && !in.atEnd(); ++i) {
        if (!g.sst.readString(in))
            failDamaged(u"共享字符串表不完整");
    }
}

struct FormatTable {
    std::unordered_map<int, bool> isDateByIndex; // from FORMAT records
    std::vector<std::uint16_t> xfFormat;         // format index of every XF

    void readFormat(const Record &r)
    {
        if (r.length < 2)
            return;
        Pieces in;
        in.startAfter(r, 2);
        QString code;
        if (readUnicodeString(in, false, false, code))
            isDateByIndex[le16(r.data)] = isDateFormatString(code);
    }
    void readXf(const Record &r)
    {
        xfFormat.push_back(r.length >= 4 ? le16(r.data + 2) : 0);
    }
    // A FORMAT record overrides a built-in format of the same index.
    std::vector<std::uint8_t> dateFlags() const
    {
        std::vector<std::uint8_t> flags(xfFormat.size());
        for (std::size_t i = 0; i < xfFormat.size(); ++i) {
            const auto it = isDateByIndex.find(xfFormat[i]);
            flags[i] = it != isDateByIndex.end() ? it->second : isBuiltinDateFormat(xfFormat[i]);
        }
        return flags;
    }
};

Globals readGlobals(RecordStream &records)
{
    if (!records.hasNext())
        fail(QStringLiteral("不是Excel 97-2003工作簿（工作簿数据为空）"));
    checkWorkbookBof(records.next());
    Globals g;
    FormatTable formats;
    while (records.hasNext()) {
        const Record r = records.next();
        if (r.type == kEof)
            break;
        switch (r.type) {
        case kFilePass:
            fail(QStringLiteral("文件已加密，请先取消密码保护再检查"));
        case kBoundSheet:
            readBoundSheet(r, g);
            break;
        case kSst:
            readSst(r, records, g);
            break;
        case kFormat:
            formats.readFormat(r);
            break;
        case kXf:
            formats.readXf(r);
            break;
        case kDateMode:
            if (r.length >= 2)
                g.date1904 = le16(r.data) == 1;
            break;
        default:
            break;
        }
    }
    g.xfIsDate = formats.dateFlags();
    return g;
}

// What a sheet holds at most, so that its lists are allocated once.
struct SheetCounts {
    std::uint64_t cells = 0;
    std::uint64_t mergedAreas = 0;
};

// A quick pass over the record headers of a sheet that counts its value
// cells and merged areas. Stops quietly at anything damaged; the real pass
// reports it.
SheetCounts countCells(RecordStream records, MergedAreas merged)
{
    SheetCounts count;
    int nested = 0; // substreams inside the sheet (embedded charts)
    for (Record r; records.tryNext(r);) {
        // Most records of a sheet are text cells: told before the switch.
        if (r.type == kLabelSst) {
            count.cells += nested == 0;
            continue;
        }
        if (carriesNoCell(r.type))
            continue;
        switch (r.type) {
        case kBof:
            ++nested;
            break;
        case kEof:
            if (nested-- == 0)
                return count;
            break;
        case kNumber: case kRk: case kLabel: case kRString: case kBoolErr: case kFormula:
            count.cells += nested == 0;
            break;
        case kMulRk:
            // Only columns A to IV are kept.
            if (nested == 0 && r.length >= 6 && le16(r.data + 2) < kColumnLimit)
                count.cells += std::min<std::uint64_t>((r.length - 6) / 6, kColumnLimit - le16(r.data + 2));
            break;
        case kMergedCells:
            // As many as the record holds, whatever it claims.
            if (nested == 0 && r.length >= 2 && merged == MergedAreas::Kept)
                count.mergedAreas += std::min<std::uint64_t>(le16(r.data), (r.length - 2) / 8);
            break;
        default:
            break;
        }
    }
    return count;
}

// Reads the cells of one worksheet substream.
class SheetReader {
public:
    SheetReader(const Globals &g, SheetGroupTexts &texts, RawSheet &sheet, MergedAreas merged)
        : g_(g), texts_(texts), cells_(sheet.cells), merged_(sheet.merged), keepMerged_(merged == MergedAreas::Kept)
    {
    }

    void read(RecordStream &records)
    {
        int nested = 0; // substreams inside the sheet (embedded charts)
        while (records.hasNext()) {
            const Record r = records.next();
            if (carriesNoCell(r.type))
                continue;
            if (r.type == kBof) {
                ++nested;
                continue;
            }
            if (r.type == kEof) {
                if (nested == 0)
                    return;
                --nested;
                continue;
            }
            if (nested == 0)
                handle(r, records);
        }
    }

private:
    void handle(const Record &r, RecordStream &records)
    {
        // Most records of a sheet are text cells: told before the switch.
        if (r.type == kLabelSst) {
            readLabelSst(r);
            pendingString_ = -1;
            return;
        }
        switch (r.type) {
        case kNumber:
            need(r, 14);
            addNumber(r, leDouble(r.data + 6));
            break;
        case kRk:
            need(r, 10);
            addNumber(r, rkValue(le32(r.data + 6)));
            break;
        case kMulRk:
            readMulRk(r);
            break;
        case kLabel:
        case kRString:
            readLabel(r, records);
            break;
        case kBoolErr:
            need(r, 8);
            add(r, r.data[7] ? CellValue::ofError(r.data[6]) : CellValue::ofLogical(r.data[6] != 0));
            break;
        case kFormula:
            readFormula(r);
            return; // keeps a pending text result for the STRING record
        case kString:
            readFormulaString(r, records);
            break;
        case kMergedCells:
            if (keepMerged_)
                readMergedCells(r);
            return; // no cell: a pending formula text stays pending
        default:
            return; // formatting, blanks, CONTINUE after other records, ...
        }
        pendingString_ = -1;
    }

    static void need(const Record &r, int bytes)
    {
        if (r.length < bytes)
            failDamaged(u"单元格记录长度无效");
    }

    bool isDate(std::uint16_t xf) const { return xf < g_.xfIsDate.size() && g_.xfIsDate[xf]; }

    void addAt(std::uint16_t row, std::uint32_t col, CellValue &&v)
    {
        if (col >= kColumnLimit)
            return;
        cells_.add(row, std::uint16_t(col), std::move(v));
    }
    void add(const Record &r, CellValue &&v) { addAt(le16(r.data), le16(r.data + 2), std::move(v)); }
    CellValue numberValue(std::uint16_t xf, double v) const
    {
        return isDate(xf) ? CellValue::ofDate(v) : CellValue::ofNumber(v);
    }
    void addNumber(const Record &r, double v) { add(r, numberValue(le16(r.data + 4), v)); }

    // MULRK: row, first column, then (XF, RK) per column, then last column.
    void readMulRk(const Record &r)
    {
        need(r, 6);
        const std::uint16_t row = le16(r.data);
        const std::uint32_t first = le16(r.data + 2);
        const int count = (r.length - 6) / 6;
        for (int i = 0; i < count; ++i) {
            const unsigned char *p = r.data + 4 + 6 * i;
            addAt(row, first + std::uint32_t(i), numberValue(le16(p), rkValue(le32(p + 2))));
        }
    }

    void readLabelSst(const Record &r)
    {
        need(r, 10);
        const std::uint32_t index = le32(r.data + 6);
        if (index >= texts_.size())
            failDamaged(u"共享字符串索引越界");
        const std::uint16_t col = le16(r.data + 2);
        if (col < kColumnLimit)
            cells_.addText(le16(r.data), col, texts_.text(index));
    }

    // LABEL and RSTRING: the text is stored in the cell record itself.
    void readLabel(const Record &r, RecordStream &records)
    {
        need(r, 6);
        pieces_.startAfter(r, 6);
        pieces_.addContinues(records);
        QString text;
        if (!readUnicodeString(pieces_, false, false, text))
            failDamaged(u"单元格文本不完整");
        add(r, CellValue::ofText(text));
    }

    // FORMULA keeps its last result. When the last two bytes of the result
    // are 0xFFFF, its first byte tells the kind: 0 text (in the STRING record
    // that follows), 1 logical, 2 error, 3 empty text. Otherwise a number.
    void readFormula(const Record &r)
    {
        need(r, 14);
        pendingString_ = -1;
        const unsigned char *result = r.data + 6;
        if (result[6] != 0xFF || result[7] != 0xFF) {
            addNumber(r, leDouble(result));
            return;
        }
        switch (result[0]) {
        case 0:
            if (le16(r.data + 2) >= kColumnLimit)
                return;
            add(r, CellValue::ofText(QString(QLatin1String(""))));
            pendingString_ = std::ptrdiff_t(cells_.size()) - 1;
            break;
        case 1:
            add(r, CellValue::ofLogical(result[2] != 0));
            break;
        case 2:
            add(r, CellValue::ofError(result[2]));
            break;
        case 3:
            add(r, CellValue::ofText(QString(QLatin1String(""))));
            break;
        default:
            break; // unknown result kind: no value
        }
    }

    void readFormulaString(const Record &r, RecordStream &records)
    {
        if (pendingString_ < 0)
            return;
        pieces_.start(r.data, r.length);
        pieces_.addContinues(records);
        QString text;
        if (!readUnicodeString(pieces_, false, false, text))
            failDamaged(u"公式结果文本不完整");
        cells_.value(std::size_t(pendingString_)).text = text;
    }

    // MERGEDCELLS: a count, then (first row, last row, first column, last
    // column) per area. The areas only change how a sheet is shown, so a
    // count that claims more than the record holds is cut to what it holds
    // rather than failing the workbook.
    void readMergedCells(const Record &r)
    {
        if (r.length < 2)
            return;
        const std::size_t claimed = le16(r.data);
        const std::size_t count = std::min<std::size_t>(claimed, std::size_t(r.length - 2) / 8);
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char *p = r.data + 2 + 8 * i;
            MergedArea a{le16(p), le16(p + 2), le16(p + 4), le16(p + 6)};
            if (a.firstRow > a.lastRow || a.firstCol > a.lastCol || a.firstCol >= kColumnLimit)
                continue;
            a.lastCol = std::uint16_t(std::min<std::uint32_t>(a.lastCol, kColumnLimit - 1));
            merged_.push_back(a);
        }
    }

    const Globals &g_;
    SheetGroupTexts &texts_;
    RawCellList &cells_;
    std::vector<MergedArea> &merged_;
    const bool keepMerged_;
    Pieces pieces_;
    std::ptrdiff_t pendingString_ = -1;
};

// Where one worksheet's records lie in the stream.
struct SheetSpan {
    qsizetype bof = 0;   // the sheet's BOF record
    qsizetype start = 0; // just after it
    qsizetype end = 0;
};

// Each sheet is read from its offset up to its EOF, and never past the next
// sheet's offset, so no part of the stream is read twice.
std::vector<SheetSpan> sheetSpans(const Globals &g, const unsigned char *base, qsizetype size)
{
    std::vector<std::uint32_t> starts;
    starts.reserve(g.sheets.size());
    for (const SheetEntry &s : g.sheets) {
        if (s.offset >= std::uint64_t(size))
            fail(damaged(QStringLiteral("工作表'%1'的位置无效").arg(s.name)));
        starts.push_back(s.offset);
    }
    std::sort(starts.begin(), starts.end());
    if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
        failDamaged(u"两个工作表位置相同");

    std::vector<SheetSpan> spans;
    spans.reserve(g.sheets.size());
    for (const SheetEntry &entry : g.sheets) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), entry.offset);
        const qsizetype end = next == starts.end() ? size : qsizetype(*next);
        RecordStream records(base, end, entry.offset);
        if (records.peekType() != kBof)
            fail(damaged(QStringLiteral("工作表'%1'的位置无效").arg(entry.name)));
        records.next();
        spans.push_back({qsizetype(entry.offset), records.position(), end});
    }
    return spans;
}

// Reads the sheets [first, last) one after another. Each sheet's lists are
// sized by counting its cells first; every cell takes at least six bytes of
// the stream, which bounds the count whatever the records claim.
void readSheetGroup(const Globals &g, const unsigned char *base, const std::vector<SheetSpan> &spans,
                    std::size_t first, std::size_t last, std::vector<RawSheet> &sheets, MergedAreas merged)
{
    SheetGroupTexts texts(g.sst);
    for (std::size_t i = first; i < last; ++i) {
        const SheetSpan &span = spans[i];
        const SheetCounts counts = countCells(RecordStream(base, span.end, span.start), merged);
        RawSheet &sheet = sheets[i];
        sheet.cells.reserve(std::size_t(std::min(counts.cells, std::uint64_t(span.end - span.bof) / 6)));
        sheet.merged.reserve(std::size_t(counts.mergedAreas));
        RecordStream records(base, span.end, span.start);
        SheetReader(g, texts, sheet, merged).read(records);
    }
}

} // namespace

RawWorkbook parseWorkbookStream(const QByteArray &stream, MergedAreas merged)
{
    const auto *base = reinterpret_cast<const unsigned char *>(stream.constData());
    const qsizetype size = stream.size();
    RecordStream globalsRecords(base, size);
    Globals g = readGlobals(globalsRecords);
    const std::vector<SheetSpan> spans = sheetSpans(g, base, size);

    RawWorkbook wb;
    wb.date1904 = g.date1904;
    wb.sheets.resize(g.sheets.size());
    for (std::size_t i = 0; i < g.sheets.size(); ++i)
        wb.sheets[i].name = g.sheets[i].name;
    // The groups are read on the run's threads; the first failure in sheet
    // order is the one a sheet-by-sheet reading would meet.
    constexpr std::size_t kGroup = SheetGroupTexts::kSheetsPerGroup;
    const std::size_t groups = (spans.size() + kGroup - 1) / kGroup;
    for_each_index(int(groups), [&](int group) {
        const std::size_t first = std::size_t(group) * kGroup;
        readSheetGroup(g, base, spans, first, std::min(first + kGroup, spans.size()), wb.sheets, merged);
    });
    return wb;
}

} // namespace tabrix::xls
