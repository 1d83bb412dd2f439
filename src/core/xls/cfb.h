#pragma once
// Reader for OLE2 compound files (the container of .xls workbooks).
//
// Only what a workbook needs: the header, the FAT (with its DIFAT extension),
// the directory, the mini stream, and reading one stream by name. Every
// sector index, chain and size is checked against the file, and every
// allocation is bounded by the file size. Problems throw xls::ReadError.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tabrix::xls {

// The bytes a compound file begins with; the first `size` bytes of a file
// (8 are enough) that do not begin so throw ReadError, saying what the file
// is instead where that can be told (an .xlsx workbook).
inline constexpr std::size_t kSignatureSize = 8;
void check_signature(const char *head, std::uint64_t size);

class CompoundFile {
public:
    // `file` must outlive the object (no copy is made).
    explicit CompoundFile(const QByteArray &file);

    struct Entry {
        QString name;
        std::uint8_t type = 0; // 0 unused, 1 storage, 2 stream, 5 root
        std::uint32_t left = kNoStream;
        std::uint32_t right = kNoStream;
        std::uint32_t child = kNoStream;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    // Index of the stream called `name` (case-insensitive) in the root
    // storage, or nothing.
    std::optional<std::uint32_t> findRootStream(const QString &name) const;
    // The whole content of a stream entry. It may refer to the file's bytes
    // in place (no copy), so it must not outlive them.
    QByteArray streamData(std::uint32_t entryIndex) const;

    const std::vector<Entry> &entries() const { return entries_; }
    std::uint32_t sectorSize() const { return sectorSize_; }

    static constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;

private:
    void readHeader();
    void readFat();
    void readDirectory();
    void loadMiniStream() const;
    [[noreturn]] void failSectorOutOfRange() const;

    // Sector content, zero-padded when the file ends inside the sector.
    void copySector(std::uint32_t sector, char *dst) const;
    // All sectors of a chain whose length is only known by its end marker.
    QByteArray readOpenChain(std::uint32_t start) const;
    // `size` bytes of a chain in the regular sectors.
    QByteArray readSizedChain(std::uint32_t start, std::uint64_t size) const;
    QByteArray readMiniChain(std::uint32_t start, std::uint64_t size) const;

    const QByteArray &file_;
    std::uint64_t fileSize_ = 0;
    std::uint32_t sectorShift_ = 9;
    std::uint32_t sectorSize_ = 512;
    std::uint32_t sectorCount_ = 0; // sectors that start inside the file
    std::uint16_t majorVersion_ = 3;
    std::uint32_t fatSectorCount_ = 0;
    std::uint32_t firstDirSector_ = 0;
    std::uint32_t firstMiniFatSector_ = 0;
    std::uint32_t firstDifatSector_ = 0;
    std::vector<std::uint32_t> fat_;
    bool cutShort_ = false; // the FAT uses sectors beyond the end of the file
    std::vector<Entry> entries_;

    // Loaded on first use: only streams below the cutoff live there.
    mutable bool miniLoaded_ = false;
    mutable std::vector<std::uint32_t> miniFat_;
    mutable QByteArray miniStream_;
};

} // namespace tabrix::xls
