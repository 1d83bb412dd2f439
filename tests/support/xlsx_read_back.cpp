/*
 * Reads exported workbooks back into JSON for tests, either in this process or through a Python
 * script that uses openpyxl. The reader here opens the zip archive, follows the workbook's
 * relationships to its sheets and shared strings, and parses each part into cells, links and
 * layout, which are then laid out as full rows. The shared strings are read before the sheets,
 * because cells refer to them by index. A failure at any depth throws Unreadable, which readHere
 * turns into the error text of the result.
 */
#include "xlsx_read_back.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <zlib.h>

namespace tabrix::test {

namespace {

// What the own reader takes from a file at most, as any reader of files
// from outside: the program's exports are far smaller.
constexpr qint64 kMostFileBytes = 64 << 20;
// The archive's count field has 16 bits and could claim 65535 parts; this is a lower bound.
constexpr quint32 kMostEntries = 10000;
constexpr quint32 kMostPartBytes = 64 << 20;
// A single cell in a far corner is enough to make a sheet's rectangle huge, so the product is
// limited as well as each side.
constexpr qint64 kMostGridCells = 4'000'000; // of one sheet's rows times columns
constexpr int kMostRows = 1048576;           // Excel's sheet size
constexpr int kMostColumns = 16384;

// Why a file could not be read; thrown inside the reader, told by its caller.
struct Unreadable {
    QString why;
};

// --- The zip archive ------------------------------------------------------------

class ZipArchive {
public:
    explicit ZipArchive(const QString &path);
    bool has(const QString &name) const { return entries_.count(name) != 0; }
    // The part's bytes, inflated.
    QByteArray part(const QString &name) const;

private:
    struct Entry {
        quint32 method, compressedSize, size, localHeader;
    };
    // Throws unless the `bytes` bytes from `at` are inside the file.
    void requireInside(qint64 at, qint64 bytes) const;
    // A little-endian number of `bytes` (at most 4) bytes at `at`.
    quint32 number(qint64 at, int bytes) const;

    QByteArray data_;
    std::map<QString, Entry> entries_;
};

// Offsets and lengths come from fields of at most 32 bits, so their sums stay far below the range
// of qint64 and the addition cannot overflow.
void ZipArchive::requireInside(qint64 at, qint64 bytes) const
{
    if (at < 0 || bytes < 0 || at + bytes > data_.size())
        throw Unreadable{QStringLiteral("the archive ends inside a record")};
}

// Goes from the last byte to the first, so the last one ends up highest: the bytes 50 4b 05 06
// give 0x06054b50. The range is checked first, so callers may pass an offset straight from the
// file.
quint32 ZipArchive::number(qint64 at, int bytes) const
{
    requireInside(at, bytes);
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | quint8(data_[int(at + i)]);
    return value;
}

ZipArchive::ZipArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Unreadable{QStringLiteral("cannot open: ") + file.errorString()};
    // Tested before reading, so that a huge file is refused without being loaded.
    if (file.size() > kMostFileBytes)
        throw Unreadable{QStringLiteral("larger than %1 bytes").arg(kMostFileBytes)};
    data_ = file.read(kMostFileBytes);
    // The end record is the last thing in the file but for a comment of at
    // most 65535 bytes.
    constexpr quint32 kEndRecord = 0x06054b50, kDirectoryRecord = 0x02014b50;
    // The end record has 22 bytes without its comment. A shorter file makes this negative, the
    // loop does not run, and the file is refused below.
    const qint64 last = qint64(data_.size()) - 22;
    qint64 end = -1;
    for (qint64 at = last; at >= 0 && at >= last - 65535 && end < 0; --at)
        if (number(at, 4) == kEndRecord)
            end = at;
    if (end < 0)
        throw Unreadable{QStringLiteral("no zip archive (no end of its central directory)")};
    // In the end record, the number of entries is at offset 10 and the start of the central
    // directory at offset 16.
    const quint32 count = number(end + 10, 2);
    if (count > kMostEntries)
        throw Unreadable{QStringLiteral("more than %1 parts").arg(kMostEntries)};
    qint64 at = number(end + 16, 4);
    for (quint32 i = 0; i < count; ++i) {
        if (number(at, 4) != kDirectoryRecord)
            throw Unreadable{QStringLiteral("a damaged central directory")};
        // In the order of Entry's fields: method, compressed size, inflated size and the offset of
        // the local header. The sizes are taken from here, not from the local header, which may
        // leave them zero when the archive was written as a stream.
        const Entry entry{number(at + 10, 2), number(at + 20, 4), number(at + 24, 4), number(at + 42, 4)};
        const quint32 nameBytes = number(at + 28, 2);
        requireInside(at + 46, nameBytes);
        // When two entries have the same name, the later one replaces the earlier.
        entries_[QString::fromUtf8(data_.mid(int(at + 46), int(nameBytes)))] = entry;
        // An entry is 46 fixed bytes, then its name, extra field and comment. With a 15-byte name
        // and neither of the others, the next one starts 61 bytes on.
        at += 46 + nameBytes + number(at + 30, 2) + number(at + 32, 2);
    }
}

// Finds the entry, checks its local header, and copies or inflates the data. The size limit is
// tested before the output is allocated, because the size is just a number the file claims.
QByteArray ZipArchive::part(const QString &name) const
{
    const auto found = entries_.find(name);
    if (found == entries_.end())
        throw Unreadable{QStringLiteral("no part ") + name};
    const Entry &e = found->second;
    if (e.size > kMostPartBytes)
        throw Unreadable{name + QStringLiteral(": larger than %1 bytes").arg(kMostPartBytes)};
    constexpr quint32 kLocalRecord = 0x04034b50;
    if (number(e.localHeader, 4) != kLocalRecord)
        throw Unreadable{name + QStringLiteral(": no local header where the directory says")};
    // The name and extra field are measured again from the local header, since its extra field can
    // differ in length from the directory's. A header at 0 with a 15-byte name and no extra field
    // puts the data at 45.
    const qint64 start = qint64(e.localHeader) + 30 + number(e.localHeader + 26, 2) + number(e.localHeader + 28, 2);
    requireInside(start, e.compressedSize);
    const char *in = data_.constData() + start;
    if (e.method == 0) {
        if (e.compressedSize != e.size)
            throw Unreadable{name + QStringLiteral(": stored with two sizes")};
        return QByteArray(in, int(e.size));
    }
    if (e.method != Z_DEFLATED)
        throw Unreadable{name + QStringLiteral(": compression method %1").arg(e.method)};
    // The output has the size the directory gives: data that inflates to
    // more (or less) is damaged.
    QByteArray out(int(e.size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits tell zlib to expect raw deflate data, which is how a zip stores it,
    // without zlib's own header and checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw Unreadable{QStringLiteral("zlib refused to start")};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
    z.avail_in = e.compressedSize;
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = e.size;
    // One call has the whole input and the whole output buffer, so anything but Z_STREAM_END means
    // the data is cut off, damaged or longer than the size given.
    const int status = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (status != Z_STREAM_END || produced != e.size)
        throw Unreadable{name + QStringLiteral(": damaged compressed data")};
    return out;
}

// --- The parts' XML ----------------------------------------------------------------

// An attribute by its name without prefix ("id" of "r:id").
QString attribute(const QXmlStreamReader &xml, const char *name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == QLatin1String(name))
            return a.value().toString();
    return QString();
}

// Tells a missing attribute from an empty one, which attribute() returns alike as an empty string.
bool hasAttribute(const QXmlStreamReader &xml, const char *name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == QLatin1String(name))
            return true;
    return false;
}

// To be called after a parsing loop: atEnd() is also true after an error, so without this check a
// part cut off in the middle would pass as a shorter one.
void requireWellFormed(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw Unreadable{part + QStringLiteral(": ") + xml.errorString()};
}

// The targets of a part's relationships by their id, as paths in the
// archive; `folder` is the part's own folder ("xl/").
std::map<QString, QString> relationships(const ZipArchive &zip, const QString &part, const QString &folder,
                                         bool external)
{
    std::map<QString, QString> targets;
    // Relationships are optional, so a missing part gives an empty map; a link or sheet that needs
    // one fails later, at its lookup.
    if (!zip.has(part))
        return targets;
    QXmlStreamReader xml(zip.part(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QString target = attribute(xml, "Target");
        const bool fromRoot = target.startsWith(QLatin1Char('/'));
        // With folder "xl/", both "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" become
        // "xl/worksheets/sheet1.xml", the form in which the archive's names are looked up. With
        // `external` the target stays as written, because cleaning it as a path would turn the
        // "//" of a web address into "/".
        targets[attribute(xml, "Id")] =
            external ? target : QDir::cleanPath(fromRoot ? target.mid(1) : folder + target);
    }
    requireWellFormed(xml, part);
    return targets;
}

// The text of a string item (<si>, <is>): its own <t> and its runs' <t>,
// not its phonetic runs.
QString itemText(QXmlStreamReader &xml)
{
    // Expects the reader on the item's start element and leaves it on the item's end, so the
    // caller's loop goes on with the next element.
    QString text;
    QStringList open; // the elements open inside the item
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Text counts directly in the item or in a run <r>. The <t> of a phonetic run has
            // "rPh" open around it, so it is passed over.
            const bool plain = open.isEmpty() || (open.size() == 1 && open[0] == QLatin1String("r"));
            if (plain && xml.name() == QLatin1String("t"))
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else
                open << xml.name().toString();
        } else if (xml.isEndElement()) {
            if (open.isEmpty())
                break; // the item's own end
            open.removeLast();
        }
    }
    return text;
}

std::vector<QString> sharedStrings(const ZipArchive &zip, const QString &part)
{
    std::vector<QString> strings;
    if (part.isEmpty() || !zip.has(part))
        return strings;
    QXmlStreamReader xml(zip.part(part));
    while (!xml.atEnd()) {
        xml.readNext();
        // Cells refer to strings by position, so an item without text still adds an empty string;
        // leaving it out would shift the indexes after it.
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            // openpyxl takes out the escape of an escape ("_x005F_x0001_"
            // reads "_x0001_") and leaves other escapes as written.
            strings.push_back(itemText(xml).replace(QLatin1String("x005F_"), QString()));
    }
    requireWellFormed(xml, part);
    return strings;
}

// --- Sheets ----------------------------------------------------------------------------

QString columnLetters(int column) // 1 = "A"
{
    // There is no zero digit in column letters, hence the minus one in each step: 28 gives 27 % 26
    // = 1, "B", then 27 / 26 = 1, "A", together "AB".
    QString letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar('A' + (column - 1) % 26));
    return letters;
}

// A cell reference ("AB12") as (row, column), both from 1.
std::pair<int, int> cellAt(const QString &ref)
{
    int i = 0, column = 0, row = 0;
    // Reads letters as base 26 with A = 1, so "AB12" gives column 1 * 26 + 2 = 28 and row 12. Both
    // loops stop once the value passes its limit, which keeps a long run of letters or digits from
    // overflowing the int.
    for (; i < ref.size() && ref[i] >= QLatin1Char('A') && ref[i] <= QLatin1Char('Z') && column <= kMostColumns; ++i)
        column = column * 26 + (ref[i].unicode() - 'A' + 1);
    const int digitsFrom = i;
    for (; i < ref.size() && ref[i].isDigit() && row <= kMostRows; ++i)
        row = row * 10 + ref[i].digitValue();
    // Refuses leftover characters, missing letters or digits, and values off the sheet. "XFD1" is
    // column 16384 and passes; "XFE1" is 16385 and does not. Lower-case letters and "$" are
    // refused too.
    if (i != ref.size() || digitsFrom == 0 || digitsFrom == i || row < 1 || row > kMostRows || column > kMostColumns)
        throw Unreadable{QStringLiteral("no cell reference: '%1'").arg(ref.left(40))};
    return {row, column};
}

struct Cell {
    QString type; // openpyxl's data type
    QJsonValue value;
};

struct Link {
    // The target comes from the sheet's relationships, the location from the link element itself;
    // either is empty when not given.
    QString target, location;
};

struct Sheet {
    QString name;
    // Keyed by (row, column), both from 1. Cells without an entry are empty.
    std::map<std::pair<int, int>, Cell> cells;
    std::map<std::pair<int, int>, Link> links;
    // Both stay null when the sheet has no such element.
    QJsonValue freeze, autofilter;
    QJsonObject widths;
};

// A number as openpyxl casts it: a whole number unless written with a
// point or an exponent.
QJsonValue numberValue(const QString &text)
{
    bool ok = false;
    const bool fraction = text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e'), Qt::CaseInsensitive);
    // "12" is read as a 64-bit integer, "1.5" and "1E3" as doubles. An integer too long for 64
    // bits fails the conversion and is refused, not rounded.
    const QJsonValue value = fraction ? QJsonValue(text.toDouble(&ok)) : QJsonValue(text.toLongLong(&ok));
    if (!ok)
        throw Unreadable{QStringLiteral("no number: '%1'").arg(text.left(40))};
    return value;
}

// Expects the reader on <c> and reads up to its end. The children are collected first and judged
// afterwards, so their order does not matter; a formula wins over the cached value beside it.
Cell readCell(QXmlStreamReader &xml, const std::vector<QString> &strings)
{
    Cell cell{hasAttribute(xml, "t") ? attribute(xml, "t") : QStringLiteral("n"), QJsonValue()};
    std::optional<QString> value, formula, inlineText;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v"))
            value = xml.readElementText();
        else if (xml.name() == QLatin1String("f"))
            formula = xml.readElementText();
        else if (xml.name() == QLatin1String("is"))
            inlineText = itemText(xml);
        else
            xml.skipCurrentElement();
    }
    if (cell.type == QLatin1String("inlineStr")) {
        if (inlineText) {
            cell.type = QStringLiteral("s");
            cell.value = *inlineText;
        }
        return cell;
    }
    if (formula) {
        cell.type = QStringLiteral("f");
        cell.value = QLatin1Char('=') + *formula;
        return cell;
    }
    // Keeps the declared type but a null value, which the callers take as an empty cell. It also
    // keeps empty text away from the number conversion.
    if (!value || value->isEmpty())
        return cell;
    if (cell.type == QLatin1String("n")) {
        cell.value = numberValue(*value);
    } else if (cell.type == QLatin1String("s")) {
        bool ok = false;
        // The conversion fails for negative or non-numeric text, so the two tests cover every
        // index outside the table.
        const qulonglong index = value->toULongLong(&ok);
        if (!ok || index >= strings.size())
            throw Unreadable{QStringLiteral("no shared string %1").arg(value->left(40))};
        cell.value = strings[index];
    } else if (cell.type == QLatin1String("b")) {
        cell.value = value->toInt() != 0;
    } else {
        // Plain text marked "str" is reported like a shared string. Other types, such as "e" for
        // an error, keep their name and their text.
        if (cell.type == QLatin1String("str"))
            cell.type = QStringLiteral("s");
        cell.value = *value;
    }
    return cell;
}

// The cells a link's reference covers ("E2", "A1:B3"), each once.
std::vector<std::pair<int, int>> linkedCells(const QString &ref)
{
    const QStringList ends = ref.split(QLatin1Char(':'));
    // A single reference such as "E2" has no colon, so first and last are the same element and the
    // range is one cell.
    const std::pair<int, int> from = cellAt(ends.first()), to = cellAt(ends.last());
    // "A1:B3" counts 3 * 2 = 6 cells. The count is taken in 64 bits, since a whole sheet has 2^34
    // cells, and before the list is filled.
    if (ends.size() > 2 || qint64(to.first - from.first + 1) * (to.second - from.second + 1) > kMostGridCells)
        throw Unreadable{QStringLiteral("a link over '%1'").arg(ref.left(40))};
    std::vector<std::pair<int, int>> cells;
    for (int r = from.first; r <= to.first; ++r)
        for (int c = from.second; c <= to.second; ++c)
            cells.emplace_back(r, c);
    return cells;
}

Sheet readSheet(const ZipArchive &zip, const QString &part, const std::vector<QString> &strings)
{
    Sheet sheet;
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    // The relationships of "xl/worksheets/sheet1.xml" are in
    // "xl/worksheets/_rels/sheet1.xml.rels". They are read as external, so link targets come back
    // unchanged.
    const std::map<QString, QString> rels = relationships(
        zip, part.left(slash) + QStringLiteral("/_rels/") + part.mid(slash + 1) + QStringLiteral(".rels"),
        part.left(slash + 1), true);
    QXmlStreamReader xml(zip.part(part));
    // The position of the last row and cell read. Both references are optional in the format: a
    // row without one follows the row before, and a cell without one takes the next column.
    int row = 0, column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString name = xml.name().toString();
        if (name == QLatin1String("row")) {
            row = hasAttribute(xml, "r") ? attribute(xml, "r").toInt() : row + 1;
            column = 0;
            if (row < 1 || row > kMostRows)
                throw Unreadable{part + QStringLiteral(": row %1").arg(row)};
        } else if (name == QLatin1String("c")) {
            const std::pair<int, int> at = hasAttribute(xml, "r") ? cellAt(attribute(xml, "r"))
                                                                   : std::pair<int, int>{row, column + 1};
            // A cell without a reference that comes before any row still has row 0 and is refused
            // here.
            if (at.first < 1 || at.second > kMostColumns)
                throw Unreadable{part + QStringLiteral(": a cell outside any row")};
            column = at.second;
            // readCell consumes everything up to the cell's end, so this loop does not meet the
            // elements inside it.
            sheet.cells[at] = readCell(xml, strings);
        } else if (name == QLatin1String("pane")) {
            if (hasAttribute(xml, "topLeftCell"))
                sheet.freeze = attribute(xml, "topLeftCell");
        } else if (name == QLatin1String("autoFilter")) {
            if (hasAttribute(xml, "ref"))
                sheet.autofilter = attribute(xml, "ref");
        } else if (name == QLatin1String("col")) {
            // openpyxl keys a column range by its first column; 13 is its
            // width where none is given.
            const int first = attribute(xml, "min").toInt();
            // A missing or unreadable "min" converts to 0 and is refused here as well.
            if (first < 1 || first > kMostColumns)
                throw Unreadable{part + QStringLiteral(": column %1").arg(first)};
            sheet.widths[columnLetters(first)] =
                hasAttribute(xml, "width") ? attribute(xml, "width").toDouble() : 13.0;
        } else if (name == QLatin1String("hyperlink")) {
            Link link{QString(), attribute(xml, "location")};
            if (hasAttribute(xml, "id")) {
                const auto found = rels.find(attribute(xml, "id"));
                if (found == rels.end())
                    throw Unreadable{part + QStringLiteral(": a link without its relationship")};
                link.target = found->second;
            }
            for (const std::pair<int, int> &at : linkedCells(attribute(xml, "ref"))) {
                // Keeps a cell already read and adds an empty one where there is none, so that a
                // linked but empty cell still counts towards the sheet's last row and column.
                sheet.cells.try_emplace(at, Cell{QStringLiteral("n"), QJsonValue()});
                sheet.links[at] = link;
            }
        }
    }
    requireWellFormed(xml, part);
    return sheet;
}

struct Book {
    std::vector<Sheet> sheets;
    // An index into sheets, from 0.
    int active = 0;
};

Book readBook(const QString &path)
{
    const ZipArchive zip(path);
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    const std::map<QString, QString> rels =
        relationships(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/"), false);
    QString stringsPart;
    // The strings' part is recognised by the end of its target; a workbook without one gives an
    // empty table, and then any cell that refers to a shared string is refused.
    for (const auto &[id, target] : rels)
        if (target.endsWith(QLatin1String("sharedStrings.xml")))
            stringsPart = target;
    const std::vector<QString> strings = sharedStrings(zip, stringsPart);

    Book book;
    // Keeps the order of the workbook's sheet elements. The map of relationships is sorted by id
    // as text, where "rId10" comes before "rId2".
    std::vector<std::pair<QString, QString>> sheetParts; // name, part
    QXmlStreamReader xml(zip.part(workbookPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("sheet")) {
            const auto found = rels.find(attribute(xml, "id"));
            if (found == rels.end())
                throw Unreadable{QStringLiteral("a sheet without its part")};
            sheetParts.emplace_back(attribute(xml, "name"), found->second);
        } else if (xml.name() == QLatin1String("workbookView")) {
            book.active = attribute(xml, "activeTab").toInt();
        }
    }
    requireWellFormed(xml, workbookPart);
    for (const auto &[name, part] : sheetParts) {
        book.sheets.push_back(readSheet(zip, part, strings));
        book.sheets.back().name = name;
    }
    // An index outside the list falls back to the first sheet. With no sheets at all it is 0 too,
    // so callers must check the list before using it.
    if (book.active < 0 || book.active >= int(book.sheets.size()))
        book.active = 0;
    return book;
}

// Every row of the sheet's rectangle from A1 to its last row and column
// (none when it has no cell), each cell given by `shown`.
template <typename Shown>
QJsonArray rowsOf(const Sheet &sheet, Shown shown)
{
    QJsonArray rows;
    if (sheet.cells.empty())
        return rows;
    // The map is sorted by row first, so its last key gives the last row but not the last column;
    // hence the pass over all cells. Cells A1 and C2 alone give two rows of three.
    int lastRow = 0, lastColumn = 0;
    for (const auto &[at, cell] : sheet.cells) {
        lastRow = std::max(lastRow, at.first);
        lastColumn = std::max(lastColumn, at.second);
    }
    if (qint64(lastRow) * lastColumn > kMostGridCells)
        throw Unreadable{sheet.name + QStringLiteral(": more than %1 cells").arg(kMostGridCells)};
    for (int r = 1; r <= lastRow; ++r) {
        QJsonArray row;
        for (int c = 1; c <= lastColumn; ++c) {
            const auto found = sheet.cells.find({r, c});
            row.append(shown(found == sheet.cells.end() ? Cell{QStringLiteral("n"), QJsonValue()} : found->second,
                             std::pair<int, int>{r, c}));
        }
        rows.append(row);
    }
    return rows;
}

QJsonArray workbooksHere(const QStringList &paths)
{
    QJsonArray files;
    for (const QString &path : paths) {
        QJsonArray sheets;
        // The loop's range refers to a member of the returned Book, which keeps the whole
        // temporary alive until the loop ends.
        for (const Sheet &sheet : readBook(path).sheets) {
            const QJsonArray rows = rowsOf(sheet, [](const Cell &cell, std::pair<int, int>) {
                // Any cell without a value becomes "e" with null, whatever its type. An error cell
                // also has type "e" but carries its text, so the null tells them apart.
                if (cell.value.isNull())
                    return QJsonArray{QStringLiteral("e"), QJsonValue()};
                return QJsonArray{cell.type, cell.value};
            });
            sheets.append(QJsonObject{{QStringLiteral("name"), sheet.name}, {QStringLiteral("rows"), rows}});
        }
        files.append(QJsonObject{{QStringLiteral("file"), path}, {QStringLiteral("sheets"), sheets}});
    }
    return files;
}

QJsonObject findingsReportHere(const QString &path)
{
    const Book book = readBook(path);
    // The code below takes the first two sheets by position, and this check also makes the index
    // of the active sheet valid.
    if (book.sheets.size() < 2)
        throw Unreadable{QStringLiteral("fewer than two sheets")};
    const Sheet &counts = book.sheets[0], &findings = book.sheets[1];
    QJsonArray names;
    for (const Sheet &s : book.sheets)
        names.append(s.name);
    const QJsonArray rows = rowsOf(findings, [](const Cell &cell, std::pair<int, int>) { return cell.value; });
    QJsonArray shownRows;
    for (int r = 0; r < rows.size(); ++r) {
        QJsonArray values;
        for (const QJsonValue &v : rows[r].toArray())
            values.append(v.isNull() ? QJsonValue(QString()) : v);
        // The JSON rows count from 0 and the links from 1, hence r + 1.
        const auto link = findings.links.find({r + 1, 5}); // the place column, E
        // A named object, because the reference below is bound to it when the row has no link.
        const Link none;
        const Link &l = link == findings.links.end() ? none : link->second;
        shownRows.append(QJsonObject{{QStringLiteral("values"), values},
                                     {QStringLiteral("target"), l.target},
                                     {QStringLiteral("location"), l.location}});
    }
    return QJsonObject{
        {QStringLiteral("sheets"), names},
        {QStringLiteral("active"), book.sheets[size_t(book.active)].name},
        {QStringLiteral("freeze"), findings.freeze},
        {QStringLiteral("autofilter"), findings.autofilter},
        {QStringLiteral("widths"), findings.widths},
        {QStringLiteral("rows"), shownRows},
        {QStringLiteral("counts"), rowsOf(counts, [](const Cell &cell, std::pair<int, int>) { return cell.value; })},
    };
}

XlsxJson readHere(const std::function<QJsonDocument()> &read)
{
    // The reading has to happen inside the function passed in, so that its exceptions arise within
    // this try. Exceptions of other types pass through to the test.
    try {
        return {read(), QString()};
    } catch (const Unreadable &u) {
        return {QJsonDocument(), u.why};
    }
}

// The openpyxl script's JSON, or its complaint.
XlsxJson readWithOpenpyxl(const QString &script, const QStringList &paths)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{sourcePath(QStringLiteral("tests/support/") + script)} + paths);
    // Waits up to two minutes. A script that could not be started, ran out of time or crashed ends
    // here; a normal end with a failure code is told by its error output below.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {QJsonDocument(), QStringLiteral("openpyxl did not end: ") + p.errorString()};
    if (p.exitCode() != 0)
        return {QJsonDocument(), QString::fromUtf8(p.readAllStandardError())};
    QJsonParseError problem;
    const QJsonDocument json = QJsonDocument::fromJson(p.readAllStandardOutput(), &problem);
    if (json.isNull())
        return {QJsonDocument(), QStringLiteral("openpyxl's output: ") + problem.errorString()};
    return {json, QString()};
}

} // namespace

XlsxReader usableXlsxReader()
{
    return buildMachineProgramsRun() ? XlsxReader::Openpyxl : XlsxReader::Own;
}

XlsxJson readWorkbooks(const QStringList &paths, XlsxReader reader)
{
    if (reader == XlsxReader::Openpyxl)
        return readWithOpenpyxl(QStringLiteral("read_xlsx.py"), paths);
    // Capturing by reference is enough, as readHere calls the function before it returns. One
    // unreadable file fails the whole list, without the results of the files before it.
    return readHere([&] { return QJsonDocument(workbooksHere(paths)); });
}

XlsxJson readFindingsReport(const QString &path, XlsxReader reader)
{
    if (reader == XlsxReader::Openpyxl)
        return readWithOpenpyxl(QStringLiteral("read_report_xlsx.py"), {path});
    return readHere([&] { return QJsonDocument(findingsReportHere(path)); });
}

} // namespace tabrix::test
