#pragma once
// Test-only writer of BIFF8 records and OLE2 compound files, for workbook
// layouts that xlwt cannot produce (4096-byte sectors, the mini stream,
// formula results, LABEL/RSTRING, encryption marks, rich-text SST strings,
// hand-made damage). Header-only; little-endian as in the file format.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tabrix::test::xlsb {

// Little-endian byte assembly.
class Bytes {
public:
    Bytes &u8(unsigned v) { data.append(char(v & 0xFF)); return *this; }
    Bytes &u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes &u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes &f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(std::uint32_t(bits)).u32(std::uint32_t(bits >> 32));
    }
    Bytes &raw(const QByteArray &b) { data.append(b); return *this; }
    Bytes &latin1(const QString &s) { return raw(s.toLatin1()); }
    Bytes &utf16(const QString &s)
    {
        for (QChar c : s)
            u16(c.unicode());
        return *this;
    }
    operator QByteArray() const { return data; }
    QByteArray data;
};

inline bool fitsLatin1(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Character data with its option byte: compressed when every character fits.
inline QByteArray chars(const QString &s, bool forceWide = false)
{
    const bool wide = forceWide || !fitsLatin1(s);
    Bytes b;
    b.u8(wide ? 1 : 0);
    if (wide)
        b.utf16(s);
    else
        b.latin1(s);
    return b;
}

// XLUnicodeString: 16-bit count, option byte, characters.
inline QByteArray xlString(const QString &s, bool forceWide = false)
{
    return Bytes().u16(unsigned(s.size())).raw(chars(s, forceWide));
}

inline QByteArray record(std::uint16_t type, const QByteArray &data)
{
    return Bytes().u16(type).u16(unsigned(data.size())).raw(data);
}

inline QByteArray continueRecord(const QByteArray &data) { return record(0x003C, data); }

inline QByteArray bof(std::uint16_t substreamType, std::uint16_t version = 0x0600)
{
    return record(0x0809, Bytes().u16(version).u16(substreamType).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x0206));
}
inline QByteArray eof() { return record(0x000A, {}); }

inline QByteArray cellHeader(int row, int col, int xf)
{
    return Bytes().u16(unsigned(row)).u16(unsigned(col)).u16(unsigned(xf));
}
inline QByteArray number(int row, int col, double v, int xf = 15)
{
    return record(0x0203, Bytes().raw(cellHeader(row, col, xf)).f64(v));
}
inline QByteArray rk(int row, int col, std::uint32_t rkValue, int xf = 15)
{
    return record(0x027E, Bytes().raw(cellHeader(row, col, xf)).u32(rkValue));
}
inline QByteArray mulrk(int row, int firstCol, const std::vector<std::uint32_t> &values, int xf = 15)
{
    Bytes b;
    b.u16(unsigned(row)).u16(unsigned(firstCol));
    for (std::uint32_t v : values)
        b.u16(unsigned(xf)).u32(v);
    b.u16(unsigned(firstCol + int(values.size()) - 1));
    return record(0x00BD, b);
}
inline QByteArray labelSst(int row, int col, std::uint32_t index, int xf = 15)
{
    return record(0x00FD, Bytes().raw(cellHeader(row, col, xf)).u32(index));
}
inline QByteArray label(int row, int col, const QString &s, bool forceWide = false, int xf = 15)
{
    return record(0x0204, Bytes().raw(cellHeader(row, col, xf)).raw(xlString(s, forceWide)));
}
// RSTRING: a LABEL followed by formatting runs.
inline QByteArray rstring(int row, int col, const QString &s, int runs)
{
    Bytes b;
    b.raw(cellHeader(row, col, 15)).raw(xlString(s)).u16(unsigned(runs));
    for (int i = 0; i < runs; ++i)
        b.u16(unsigned(i)).u16(5);
    return record(0x00D6, b);
}
inline QByteArray boolErr(int row, int col, int value, bool isError)
{
    return record(0x0205, Bytes().raw(cellHeader(row, col, 15)).u8(unsigned(value)).u8(isError ? 1 : 0));
}
inline QByteArray blank(int row, int col) { return record(0x0201, cellHeader(row, col, 15)); }
inline QByteArray mulblank(int row, int firstCol, int lastCol)
{
    Bytes b;
    b.u16(unsigned(row)).u16(unsigned(firstCol));
    for (int c = firstCol; c <= lastCol; ++c)
        b.u16(15);
    b.u16(unsigned(lastCol));
    return record(0x00BE, b);
}

// FORMULA with an 8-byte cached result and the token array of "=1".
inline QByteArray formulaRaw(int row, int col, const QByteArray &result, int xf = 15)
{
    Bytes b;
    b.raw(cellHeader(row, col, xf)).raw(result).u16(0).u32(0).u16(2).u8(0x1E).u16(1);
    return record(0x0006, b);
}
inline QByteArray formulaNumber(int row, int col, double v, int xf = 15)
{
    return formulaRaw(row, col, Bytes().f64(v), xf);
}
// Special results: kind 0 text (STRING follows), 1 logical, 2 error, 3 empty.
inline QByteArray formulaSpecial(int row, int col, int kind, int value = 0)
{
    return formulaRaw(row, col, Bytes().u8(unsigned(kind)).u8(0).u8(unsigned(value)).u8(0).u16(0).u16(0xFFFF));
}
inline QByteArray stringRecord(const QString &s) { return record(0x0207, xlString(s)); }

inline QByteArray format(int index, const QString &code)
{
    return record(0x041E, Bytes().u16(unsigned(index)).raw(xlString(code)));
}
inline QByteArray xf(int formatIndex)
{
    Bytes b;
    b.u16(0).u16(unsigned(formatIndex)).u16(0x0001).u16(0x20).u32(0).u32(0).u16(0x20C0);
    return record(0x00E0, b);
}
inline QByteArray dateMode(bool is1904) { return record(0x0022, Bytes().u16(is1904 ? 1 : 0)); }
inline QByteArray filePass() { return record(0x002F, Bytes().u16(1).u16(1).u16(1).raw(QByteArray(48, 'k'))); }

// 16 cell XFs as Excel has them (style XFs 0-14, then cell XF 15 = General),
// followed by one XF per extra format index: XF 16 + i uses extraFormats[i].
inline QByteArray xfTable(const std::vector<int> &extraFormats = {})
{
    QByteArray out;
    for (int i = 0; i < 16; ++i)
        out += xf(0);
    for (int f : extraFormats)
        out += xf(f);
    return out;
}

// One string of a shared string table as raw bytes (may be split by the
// caller at any point). `runs` rich-text runs and `phonetic` bytes are added.
inline QByteArray sstString(const QString &s, int runs = 0, int phonetic = 0, bool forceWide = false)
{
    const bool wide = forceWide || !fitsLatin1(s);
    Bytes b;
    b.u16(unsigned(s.size())).u8((wide ? 1 : 0) | (runs ? 8 : 0) | (phonetic ? 4 : 0));
    if (runs)
        b.u16(unsigned(runs));
    if (phonetic)
        b.u32(unsigned(phonetic));
    if (wide)
        b.utf16(s);
    else
        b.latin1(s);
    for (int i = 0; i < runs; ++i)
        b.u16(unsigned(i)).u16(6);
    b.raw(QByteArray(phonetic, char(0x5A)));
    return b;
}

// SST record + CONTINUE records from pieces given explicitly: the first
// piece follows the 8-byte count header; every later piece is one CONTINUE.
inline QByteArray sst(std::uint32_t total, std::uint32_t unique, const std::vector<QByteArray> &pieces)
{
    QByteArray out = record(0x00FC, Bytes().u32(total).u32(unique).raw(pieces.empty() ? QByteArray() : pieces[0]));
    for (std::size_t i = 1; i < pieces.size(); ++i)
        out += continueRecord(pieces[i]);
    return out;
}

struct SheetSpec {
    QString name;
    QByteArray body;          // records between the sheet's BOF and EOF
    std::uint8_t visibility = 0;
    std::uint8_t type = 0;    // 0 worksheet, 1 macro, 2 chart, 6 VB module
    std::uint16_t bofType = 0x0010;
};

inline QByteArray boundSheet(std::uint32_t offset, const SheetSpec &s)
{
    Bytes name;
    name.u8(unsigned(s.name.size())).raw(chars(s.name));
    return record(0x0085, Bytes().u32(offset).u8(s.visibility).u8(s.type).raw(name));
}

// A whole Workbook stream: globals (BOF, `globalsBody`, BOUNDSHEETs, EOF),
// then every sheet substream. BOUNDSHEET offsets are computed.
inline QByteArray workbookStream(const QByteArray &globalsBody, const std::vector<SheetSpec> &sheets)
{
    QByteArray head = bof(0x0005) + globalsBody;
    qsizetype globalsSize = head.size() + eof().size();
    for (const SheetSpec &s : sheets)
        globalsSize += boundSheet(0, s).size();
    QByteArray bounds;
    QByteArray substreams;
    for (const SheetSpec &s : sheets) {
        bounds += boundSheet(std::uint32_t(globalsSize + substreams.size()), s);
        substreams += bof(s.bofType) + s.body + eof();
    }
    return head + bounds + eof() + substreams;
}

// ---------------------------------------------------------------------------
// Compound file writer.

constexpr std::uint32_t kEnd = 0xFFFFFFFEu;
constexpr std::uint32_t kFree = 0xFFFFFFFFu;
constexpr std::uint32_t kFatMark = 0xFFFFFFFDu;

struct Cfb {
    QByteArray bytes;
    int sectorShift = 9;
    std::uint32_t fatStart = 0;  // first FAT sector (they are consecutive)
    std::uint32_t fatCount = 0;
    std::uint32_t dirStart = 0;
    std::uint32_t miniFatStart = kEnd;
    std::vector<std::uint32_t> streamStart; // per stream: first (mini) sector
    std::vector<bool> streamInMini;

    std::uint32_t sectorSize() const { return 1u << sectorShift; }
    qsizetype sectorOffset(std::uint32_t s) const { return qsizetype(s + 1) << sectorShift; }
    // Overwrites a 32-bit value in the file.
    void put32(qsizetype offset, std::uint32_t v) { qToLittleEndian<std::uint32_t>(v, bytes.data() + offset); }
    void setFat(std::uint32_t sector, std::uint32_t next)
    {
        const std::uint32_t perSector = sectorSize() / 4;
        put32(sectorOffset(fatStart + sector / perSector) + 4 * (sector % perSector), next);
    }
    qsizetype dirEntryOffset(std::uint32_t index) const { return sectorOffset(dirStart) + 128 * index; }
    // Stores a stream in regular sectors in reverse physical order, so its
    // chain jumps backwards through the file (stream `i`, directory entry i+1).
    void reverseStreamSectors(std::size_t i, std::uint32_t sectorCount)
    {
        const std::uint32_t first = streamStart[i];
        const std::uint32_t last = first + sectorCount - 1;
        for (std::uint32_t a = first, z = last; a < z; ++a, --z) {
            const QByteArray sa = bytes.mid(sectorOffset(a), sectorSize());
            bytes.replace(sectorOffset(a), sectorSize(), bytes.mid(sectorOffset(z), sectorSize()));
            bytes.replace(sectorOffset(z), sectorSize(), sa);
        }
        for (std::uint32_t s = last; s > first; --s)
            setFat(s, s - 1);
        setFat(first, kEnd);
        streamStart[i] = last;
        put32(dirEntryOffset(std::uint32_t(i) + 1) + 0x74, last);
    }
    void setMiniFat(std::uint32_t miniSector, std::uint32_t next)
    {
        put32(sectorOffset(miniFatStart) + 4 * miniSector, next); // first mini FAT sector only
    }
};

// Streams at the root, in order. Streams below 4096 bytes go to the mini
// stream unless `noMini`. Sector layout: big streams, mini stream, mini FAT,
// directory, FAT.
inline Cfb compoundFile(const std::vector<std::pair<QString, QByteArray>> &streams, int sectorShift = 9,
                        bool noMini = false)
{
    Cfb out;
    out.sectorShift = sectorShift;
    const std::uint32_t ss = 1u << sectorShift;
    std::vector<QByteArray> sectors;
    std::vector<std::uint32_t> fat;
    auto addChain = [&](const QByteArray &data) -> std::uint32_t {
        if (data.isEmpty())
            return kEnd;
        const std::uint32_t first = std::uint32_t(sectors.size());
        for (qsizetype at = 0; at < data.size(); at += ss) {
            QByteArray s = data.mid(at, ss);
            s.append(QByteArray(qsizetype(ss) - s.size(), '\0'));
            sectors.push_back(s);
            fat.push_back(std::uint32_t(sectors.size()));
        }
        fat.back() = kEnd;
        return first;
    };

    QByteArray mini;
    std::vector<std::uint32_t> miniFat;
    out.streamStart.resize(streams.size());
    out.streamInMini.resize(streams.size());
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const QByteArray &d = streams[i].second;
        if (!noMini && d.size() < 4096) {
            out.streamInMini[i] = true;
            out.streamStart[i] = d.isEmpty() ? kEnd : std::uint32_t(mini.size() / 64);
            for (qsizetype at = 0; at < d.size(); at += 64) {
                QByteArray m = d.mid(at, 64);
                m.append(QByteArray(64 - m.size(), '\0'));
                mini += m;
                miniFat.push_back(std::uint32_t(mini.size() / 64));
            }
            if (!d.isEmpty())
                miniFat.back() = kEnd;
        } else {
            out.streamStart[i] = addChain(d);
        }
    }
    const std::uint32_t miniStart = addChain(mini);
    Bytes miniFatBytes;
    for (std::uint32_t v : miniFat)
        miniFatBytes.u32(v);
    while (miniFatBytes.data.size() % ss)
        miniFatBytes.u32(kFree);
    const std::uint32_t miniFatStart = addChain(miniFatBytes);
    out.miniFatStart = miniFatStart;

    Bytes dir;
    auto dirEntry = [&](const QString &name, int type, std::uint32_t right, std::uint32_t child,
                        std::uint32_t start, std::uint32_t size) {
        Bytes e;
        e.utf16(name).u16(0);
        e.raw(QByteArray(64 - e.data.size(), '\0'));
        e.u16(unsigned(name.isEmpty() ? 0 : 2 * (name.size() + 1))).u8(unsigned(type)).u8(1);
        e.u32(kFree).u32(right).u32(child);
        e.raw(QByteArray(16 + 4 + 16, '\0'));
        e.u32(start).u32(size).u32(0);
        dir.raw(e);
    };
    dirEntry(QStringLiteral("Root Entry"), 5, kFree, streams.empty() ? kFree : 1, miniStart,
             std::uint32_t(mini.size()));
    for (std::size_t i = 0; i < streams.size(); ++i)
        dirEntry(streams[i].first, 2, i + 1 < streams.size() ? std::uint32_t(i + 2) : kFree, kFree,
                 out.streamStart[i], std::uint32_t(streams[i].second.size()));
    while (dir.data.size() % ss)
        dirEntry(QString(), 0, kFree, kFree, 0, 0);
    out.dirStart = addChain(dir);

    // FAT sectors: enough to cover every sector including themselves.
    const std::uint32_t perSector = ss / 4;
    std::uint32_t fatCount = 1;
    while (fatCount * perSector < sectors.size() + fatCount)
        ++fatCount;
    out.fatStart = std::uint32_t(sectors.size());
    out.fatCount = fatCount;
    for (std::uint32_t i = 0; i < fatCount; ++i)
        fat.push_back(kFatMark);
    fat.resize(fatCount * perSector, kFree);
    for (std::uint32_t i = 0; i < fatCount; ++i) {
        Bytes s;
        for (std::uint32_t k = 0; k < perSector; ++k)
            s.u32(fat[i * perSector + k]);
        sectors.push_back(s);
    }

    Bytes h;
    h.raw(QByteArray::fromHex("D0CF11E0A1B11AE1")).raw(QByteArray(16, '\0'));
    h.u16(0x3E).u16(sectorShift == 12 ? 4 : 3).u16(0xFFFE).u16(unsigned(sectorShift)).u16(6);
    h.raw(QByteArray(6, '\0'));
    h.u32(0).u32(fatCount).u32(out.dirStart).u32(0).u32(4096);
    h.u32(miniFat.empty() ? kEnd : miniFatStart).u32(std::uint32_t(miniFatBytes.data.size() / ss));
    h.u32(kEnd).u32(0);
    for (int i = 0; i < 109; ++i)
        h.u32(std::uint32_t(i) < fatCount ? out.fatStart + std::uint32_t(i) : kFree);
    h.raw(QByteArray(qsizetype(ss) - h.data.size(), '\0'));
    out.bytes = h;
    for (const QByteArray &s : sectors)
        out.bytes += s;
    return out;
}

// A workbook file holding one Workbook stream.
inline QByteArray xlsFile(const QByteArray &workbook, int sectorShift = 9)
{
    return compoundFile({{QStringLiteral("Workbook"), workbook}}, sectorShift).bytes;
}

// A minimal workbook: the XF table, optional extra globals, one sheet.
inline QByteArray simpleWorkbook(const QByteArray &sheetBody, const QByteArray &extraGlobals = {},
                                 const QString &sheetName = QStringLiteral("Sheet1"))
{
    return workbookStream(xfTable() + extraGlobals, {SheetSpec{sheetName, sheetBody}});
}

} // namespace tabrix::test::xlsb
