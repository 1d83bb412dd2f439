/*
 * Opens an OLE2 compound file held in memory and hands out its streams as byte arrays.
 * Construction runs in a fixed order: the header gives the sector geometry and start sectors, the
 * FAT is gathered into one array of next-sector links, and the directory is read by following a
 * chain through that array. A caller then looks up an entry index by name and asks for its
 * content, which comes from regular sectors or from the 64-byte pieces of the mini stream,
 * depending on its size. Malformed input found on the way ends in a ReadError.
 */
#include "cfb.h"

#include "read_error.h"

#include <algorithm>
#include <cstring>

namespace tabrix::xls {

namespace {

constexpr std::uint32_t kMaxRegularSector = 0xFFFFFFF9u; // larger values are markers
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFFu;
constexpr std::uint32_t kMiniSectorSize = 64;
// A stream of 4095 bytes is read from the mini stream, one of 4096 bytes from regular sectors.
constexpr std::uint64_t kMiniStreamCutoff = 4096;
constexpr int kHeaderDifatEntries = 109;
constexpr std::uint32_t kDirEntrySize = 128;
// FAT sectors of a 4 GB file with 512-byte sectors; more is no workbook.
constexpr std::uint32_t kPlausibleFatSectors = 1u << 16;

const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Reads through unsigned char because a plain char may be signed, and a byte such as 0xFE would
// then fill the upper bits with ones. The bytes FE FF give 0xFFFE on any host.
std::uint16_t le16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return std::uint16_t(u[0] | (u[1] << 8));
}

std::uint32_t le32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more shifted
    // by 24 would leave the signed range.
    return std::uint32_t(u[0]) | (std::uint32_t(u[1]) << 8) | (std::uint32_t(u[2]) << 16)
        | (std::uint32_t(u[3]) << 24);
}

std::uint64_t le64(const char *p)
{
    return std::uint64_t(le32(p)) | (std::uint64_t(le32(p + 4)) << 32);
}

[[noreturn]] void failChainOutOfRange() { fail(damaged(QStringLiteral("扇区链越界"))); }
[[noreturn]] void failChainCycle() { fail(damaged(QStringLiteral("扇区链成环"))); }

// Marks sectors of one chain as seen; a second visit means a cycle.
class VisitSet {
public:
    explicit VisitSet(std::size_t count) : seen_(count, 0) {}
    // Since a repeated index throws, a walk makes at most as many visits as there are slots, so a
    // looping chain cannot run forever.
    void visit(std::uint32_t index)
    {
        if (index >= seen_.size())
            failChainOutOfRange();
        if (seen_[index])
            failChainCycle();
        seen_[index] = 1;
    }

private:
    std::vector<std::uint8_t> seen_;
};

} // namespace

void check_signature(const char *head, std::uint64_t size)
{
    // Needs only four bytes, so even a very short .xlsx head gets the more helpful reason. Both
    // size tests stand before their memcmp, which keeps the comparison within `size` bytes.
    if (size >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0)
        fail(QStringLiteral("这是Excel 2007及以后版本的工作簿（.xlsx），不是Excel 97-2003工作簿（.xls）"));
    if (size < sizeof kSignature || std::memcmp(head, kSignature, sizeof kSignature) != 0)
        fail(QStringLiteral("不是Excel 97-2003工作簿（不是复合文档格式）"));
}

CompoundFile::CompoundFile(const QByteArray &file) : file_(file), fileSize_(std::uint64_t(file.size()))
{
    readHeader();
    readFat();
    readDirectory();
}

void CompoundFile::readHeader()
{
    const char *h = file_.constData();
    // Comes before the length check so that a short file of another kind is named as such and not
    // called damaged.
    check_signature(h, fileSize_);
    if (fileSize_ < 512)
        fail(damaged(QStringLiteral("复合文档头不完整")));

    majorVersion_ = le16(h + 0x1A);
    const std::uint16_t byteOrder = le16(h + 0x1C);
    sectorShift_ = le16(h + 0x1E);
    const std::uint16_t miniShift = le16(h + 0x20);
    // Only 512-byte (shift 9) and 4096-byte (shift 12) sectors pass, which also bounds the shift
    // below. A mini shift of 6 is what kMiniSectorSize, 64, takes for granted.
    if (byteOrder != 0xFFFE || (sectorShift_ != 9 && sectorShift_ != 12) || miniShift != 6)
        fail(damaged(QStringLiteral("复合文档头无效")));
    sectorSize_ = 1u << sectorShift_;

    // Sector n starts at (n + 1) * sectorSize: the header fills sector -1.
    const std::uint64_t afterHeader = fileSize_ > sectorSize_ ? fileSize_ - sectorSize_ : 0;
    // Rounds up so that a partial last sector counts: a 1300-byte file with 512-byte sectors has
    // 788 bytes after the header, and (788 + 511) / 512 gives 2 sectors, the second holding 276
    // bytes. The cap keeps the count in 32 bits and makes every marker value fail a test against
    // sectorCount_.
    sectorCount_ = std::uint32_t(
        std::min<std::uint64_t>((afterHeader + sectorSize_ - 1) / sectorSize_, kMaxRegularSector + 1ull));
    if (sectorCount_ == 0)
        fail(damaged(QStringLiteral("文件被截断")));

    fatSectorCount_ = le32(h + 0x2C);
    firstDirSector_ = le32(h + 0x30);
    firstMiniFatSector_ = le32(h + 0x3C);
    firstDifatSector_ = le32(h + 0x44);
    if (fatSectorCount_ == 0)
        fail(damaged(QStringLiteral("FAT扇区数无效")));
    // FAT sectors lie in the file themselves, so they cannot outnumber its sectors. The check also
    // bounds the reservation in readFat.
    if (fatSectorCount_ > sectorCount_) {
        // A plausible count for a file that lost its end, or plain nonsense.
        fail(damaged(fatSectorCount_ <= kPlausibleFatSectors ? QStringLiteral("文件不完整，可能被截断")
                                                             : QStringLiteral("FAT扇区数无效")));
    }
}

void CompoundFile::failSectorOutOfRange() const
{
    // A file cut short (a partial copy or download) still carries FAT entries
    // for its lost sectors; say so rather than blame the chain.
    if (cutShort_)
        fail(damaged(QStringLiteral("文件不完整，可能被截断")));
    failChainOutOfRange();
}

void CompoundFile::copySector(std::uint32_t sector, char *dst) const
{
    if (sector >= sectorCount_)
        failSectorOutOfRange();
    // The index is widened first, as the offset may need more than 32 bits. A sector below
    // sectorCount_ starts inside the file, so the subtraction that follows cannot wrap.
    const std::uint64_t offset = (std::uint64_t(sector) + 1) << sectorShift_;
    const std::uint64_t available = std::min<std::uint64_t>(sectorSize_, fileSize_ - offset);
    std::memcpy(dst, file_.constData() + offset, available);
    if (available < sectorSize_)
        std::memset(dst + available, 0, sectorSize_ - available);
}

void CompoundFile::readFat()
{
    // The list of FAT sectors: 109 entries in the header, the rest in the
    // DIFAT chain (each DIFAT sector ends with the index of the next one).
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatSectorCount_);
    const char *h = file_.constData();
    // The header's array ends at 0x4C + 109 * 4 = 512, the length readHeader has already made sure
    // of.
    for (int i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatSectorCount_; ++i)
        fatSectors.push_back(le32(h + 0x4C + 4 * i));

    const std::uint32_t perSector = sectorSize_ / 4;
    std::vector<char> buffer(sectorSize_);
    VisitSet visited(sectorCount_);
    std::uint32_t difat = firstDifatSector_;
    while (fatSectors.size() < fatSectorCount_ && difat != kEndOfChain && difat != kFreeSector) {
        if (difat >= sectorCount_) {
            // The declared FAT can describe fatSectorCount_ * perSector sectors. With 120 FAT
            // sectors of 128 entries that is 15360, so in a file of 14000 sectors index 15000
            // points to a lost part, while 20000 is simply a bad index.
            cutShort_ = std::uint64_t(difat) < std::uint64_t(fatSectorCount_) * perSector;
            failSectorOutOfRange();
        }
        visited.visit(difat);
        copySector(difat, buffer.data());
        // The last value of the sector is the link to the next one, so a 512-byte sector lists 127
        // FAT sectors, not 128.
        for (std::uint32_t i = 0; i + 1 < perSector && fatSectors.size() < fatSectorCount_; ++i)
            fatSectors.push_back(le32(buffer.data() + 4 * i));
        difat = le32(buffer.data() + 4 * (perSector - 1));
    }

    // Entries past the last sector of the file could never be followed.
    std::uint64_t listed = 0;
    for (std::uint32_t s : fatSectors)
        if (s != kFreeSector && s != kEndOfChain)
            ++listed;
    // Two listed 512-byte sectors offer 256 entries, but a file of 200 sectors gets only 200. No
    // entry therefore has an index that copySector would refuse.
    fat_.assign(std::size_t(std::min<std::uint64_t>(listed * perSector, sectorCount_)), kFreeSector);

    std::uint64_t next = 0;
    for (std::uint32_t s : fatSectors) {
        if (s == kFreeSector || s == kEndOfChain)
            continue; // tolerated gaps in the list, as other readers do
        if (s >= sectorCount_) {
            // Within what the FAT could describe: the file lost its end.
            cutShort_ = cutShort_ || std::uint64_t(s) < std::uint64_t(fatSectorCount_) * perSector;
            failSectorOutOfRange();
        }
        copySector(s, buffer.data());
        // `next` is the number of the sector an entry describes and runs on across FAT sectors:
        // with 128 entries each, entry 5 of the second one describes sector 133.
        for (std::uint32_t i = 0; i < perSector; ++i, ++next) {
            const std::uint32_t entry = le32(buffer.data() + 4 * i);
            if (next < fat_.size())
                fat_[std::size_t(next)] = entry;
            else if (entry != kFreeSector)
                cutShort_ = true; // a sector in use that the file no longer holds
        }
    }
}

QByteArray CompoundFile::readOpenChain(std::uint32_t start) const
{
    QByteArray out;
    VisitSet visited(sectorCount_);
    for (std::uint32_t s = start; s != kEndOfChain;) {
        // fat_ never has more entries than the file has sectors, so this one test also covers
        // copySector and `visited`. It catches the free marker too; a start that is already the
        // end marker gives an empty result.
        if (s >= fat_.size())
            failSectorOutOfRange();
        visited.visit(s);
        const qsizetype at = out.size();
        out.resize(at + qsizetype(sectorSize_));
        copySector(s, out.data() + at);
        s = fat_[s];
    }
    return out;
}

QByteArray CompoundFile::readSizedChain(std::uint32_t start, std::uint64_t size) const
{
    // Must precede the reservation below, which it bounds by the file size; it also keeps the sums
    // with `size` from wrapping.
    if (size > fileSize_)
        fail(damaged(QStringLiteral("流长度超出文件大小")));
    // First walk and check the whole chain; most writers store a stream in
    // consecutive sectors, which can then be used in place without a copy.
    const std::uint64_t sectorsNeeded = (size + sectorSize_ - 1) / sectorSize_;
    std::vector<std::uint32_t> chain;
    chain.reserve(std::size_t(sectorsNeeded));
    VisitSet visited(sectorCount_);
    bool consecutive = true;
    // Stops as soon as enough sectors are found, so a chain may run on past the stream, but not
    // end before it: 5000 bytes in 512-byte sectors need 10. For size 0 the body does not run and
    // `start` is not looked at.
    for (std::uint32_t s = start; chain.size() < sectorsNeeded; s = fat_[s]) {
        if (s == kEndOfChain)
            fail(damaged(QStringLiteral("扇区链提前结束")));
        if (s >= fat_.size())
            failSectorOutOfRange();
        visited.visit(s);
        consecutive = consecutive && (chain.empty() || s == chain.back() + 1);
        chain.push_back(s);
    }
    if (size == 0)
        return {};
    if (consecutive) {
        const std::uint64_t offset = (std::uint64_t(start) + 1) << sectorShift_;
        // Nothing is zero-filled here, unlike in copySector. The last sector may be partial as
        // long as the stream's own bytes all lie in the file.
        if (offset + size > fileSize_)
            fail(damaged(QStringLiteral("文件被截断")));
        return QByteArray::fromRawData(file_.constData() + offset, qsizetype(size));
    }

    QByteArray out(qsizetype(size), Qt::Uninitialized);
    std::uint64_t got = 0;
    for (std::uint32_t s : chain) {
        const std::uint64_t offset = (std::uint64_t(s) + 1) << sectorShift_;
        // The last sector gives only the remainder: 5000 bytes take nine times 512 and then 392.
        const std::uint64_t want = std::min<std::uint64_t>(sectorSize_, size - got);
        if (offset + want > fileSize_)
            fail(damaged(QStringLiteral("文件被截断")));
        std::memcpy(out.data() + got, file_.constData() + offset, want);
        got += want;
    }
    return out;
}

void CompoundFile::readDirectory()
{
    const QByteArray dir = readOpenChain(firstDirSector_);
    const std::size_t count = std::size_t(dir.size()) / kDirEntrySize;
    entries_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char *e = dir.constData() + i * kDirEntrySize;
        Entry &entry = entries_[i];
        entry.type = std::uint8_t(e[0x42]);
        // An unused entry keeps its defaults but also its place, because siblings and children are
        // referred to by index.
        if (entry.type == 0)
            continue;
        // Name length in bytes including the terminating zero character.
        const int nameBytes = std::min<int>(le16(e + 0x40), 64);
        // A stored length of 18 bytes gives 18 / 2 - 1 = 8 characters, as for "Workbook". A length
        // of 0 gives an empty name, and the cap of 64 keeps the loop out of the fields behind the
        // name.
        const int nameChars = std::max(0, nameBytes / 2 - 1);
        entry.name.resize(nameChars);
        for (int c = 0; c < nameChars; ++c)
            entry.name[c] = QChar(le16(e + 2 * c));
        entry.left = le32(e + 0x44);
        entry.right = le32(e + 0x48);
        entry.child = le32(e + 0x4C);
        entry.start = le32(e + 0x74);
        // Version 3 files keep only 32 bits; some writers leave junk above.
        entry.size = majorVersion_ == 3 ? le32(e + 0x78) : le64(e + 0x78);
    }
    // Entry 0 must be the root: findRootStream starts from its child, and loadMiniStream takes the
    // mini stream from its start and size.
    if (entries_.empty() || entries_[0].type != 5)
        fail(damaged(QStringLiteral("复合文档目录无效")));
}

std::optional<std::uint32_t> CompoundFile::findRootStream(const QString &name) const
{
    auto matches = [&](std::uint32_t i) {
        return entries_[i].type == 2 && entries_[i].name.compare(name, Qt::CaseInsensitive) == 0;
    };
    // The root's children form a tree through left/right siblings.
    std::vector<std::uint8_t> seen(entries_.size(), 0);
    std::vector<std::uint32_t> stack{entries_[0].child};
    while (!stack.empty()) {
        const std::uint32_t i = stack.back();
        stack.pop_back();
        // kNoStream lies beyond any index and drops out here like a bad link; the `seen` test ends
        // loops in the sibling links.
        if (i >= entries_.size() || seen[i])
            continue;
        seen[i] = 1;
        if (matches(i))
            return i;
        // Only siblings are followed. The child of a storage is left alone, so this pass does not
        // enter nested storages.
        stack.push_back(entries_[i].left);
        stack.push_back(entries_[i].right);
    }
    // A broken sibling tree: fall back to any stream entry with that name.
    for (std::uint32_t i = 1; i < entries_.size(); ++i)
        if (!seen[i] && matches(i))
            return i;
    return std::nullopt;
}

void CompoundFile::loadMiniStream() const
{
    if (miniLoaded_)
        return;
    const QByteArray miniFatBytes = firstMiniFatSector_ == kEndOfChain || firstMiniFatSector_ == kFreeSector
        ? QByteArray()
        : readOpenChain(firstMiniFatSector_);
    miniFat_.resize(std::size_t(miniFatBytes.size()) / 4);
    for (std::size_t i = 0; i < miniFat_.size(); ++i)
        miniFat_[i] = le32(miniFatBytes.constData() + 4 * i);
    const Entry &root = entries_[0];
    // The mini stream is itself stored in regular sectors, as the content of the root entry.
    miniStream_ = root.size == 0 ? QByteArray() : readSizedChain(root.start, root.size);
    // Set last, so that a load that throws midway is started again by the next call.
    miniLoaded_ = true;
}

QByteArray CompoundFile::readMiniChain(std::uint32_t start, std::uint64_t size) const
{
    loadMiniStream();
    // Checked before the buffer is allocated, so a false size cannot ask for more memory than the
    // mini stream takes.
    if (size > std::uint64_t(miniStream_.size()))
        fail(damaged(QStringLiteral("流长度超出文件大小")));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    VisitSet visited(miniFat_.size());
    std::uint64_t got = 0;
    std::uint32_t s = start;
    while (got < size) {
        if (s == kEndOfChain)
            fail(damaged(QStringLiteral("扇区链提前结束")));
        if (s >= miniFat_.size())
            failChainOutOfRange();
        visited.visit(s);
        // Mini sectors count from the start of the mini stream with no header before them: sector
        // 3 starts at byte 192.
        const std::uint64_t offset = std::uint64_t(s) * kMiniSectorSize;
        const std::uint64_t want = std::min<std::uint64_t>(kMiniSectorSize, size - got);
        if (offset + want > std::uint64_t(miniStream_.size()))
            failChainOutOfRange();
        std::memcpy(out.data() + got, miniStream_.constData() + offset, want);
        got += want;
        s = miniFat_[s];
    }
    return out;
}

QByteArray CompoundFile::streamData(std::uint32_t entryIndex) const
{
    // An index outside the directory throws std::out_of_range here, not a ReadError.
    const Entry &e = entries_.at(entryIndex);
    if (e.size == 0)
        return {};
    if (e.size < kMiniStreamCutoff)
        return readMiniChain(e.start, e.size);
    return readSizedChain(e.start, e.size);
}

} // namespace tabrix::xls
