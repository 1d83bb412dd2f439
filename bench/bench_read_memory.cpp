// Reading memory benchmark: the peak memory that reading a workbook takes,
// against the file's size, for the worst cases of three corpora. Not a test;
// figures only.
//
// usage: bench_read_memory [FILE_OR_FOLDER...]
//
//   generated  workbooks built here to cost the most memory per byte of
//              file: dense number cells (MULRK), shared strings that are
//              empty or one character long, LABEL cells, many sheets;
//   given      the .xls files named (folders: their *.xls entries), for
//              instance the fixture folder of a build and samples/ids;
//   damaged    every given file (and the small generated ones) truncated and
//              with bytes changed at seeded random places.
//
// Each read runs in a child process of its own. Its peak is the growth of
// the resident set over the child's start (on Linux VmHWM after resetting it
// through /proc/self/clear_refs; Windows cannot reset the peak, so there the
// warm-up counts too), once for the reader alone (readXlsFile) and once for
// the reader and the workbook model (loadWorkbook).
#include "errors.h"
#include "platform.h"
#include "workbook.h"
#include "xls/xls_reader.h"
#include "xls_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

namespace xlsb = tabrix::test::xlsb;

namespace {

// The child's side: warms up (code pages of the reader, the model and of
// throwing a failure are counted as resident once touched), resets the peak
// to the current size, reads, and prints how far the peak grew. Each read
// runs in a fresh process, so no memory freed earlier can hide a peak.
int childMeasure(const char *mode, const char *path, const char *warmUp)
{
    auto work = [&](const QString &file) {
        try {
            if (std::strcmp(mode, "model") == 0)
                (void)tabrix::loadWorkbook(file);
            else if (std::strcmp(mode, "reader") == 0)
                (void)tabrix::readXlsFile(file);
        } catch (const tabrix::Failure &) {
            // a damaged file may well fail: its peak still counts
        }
    };
    work(QString::fromLocal8Bit(warmUp));
    work(QStringLiteral("/nonexistent/x.xls"));
    tabrix::platform::reset_peak_memory();
    const long before = tabrix::platform::process_figures().residentKilobytes;
    work(QString::fromLocal8Bit(path));
    std::printf("%lld\n", (tabrix::platform::process_figures().peakKilobytes - before) * 1024LL);
    return 0;
}

QString g_warmUp; // a small good workbook for the children's warm-up

// Peak resident growth, in bytes, of reading `path` as `mode` says ("reader",
// "model", or "none" for nothing) in a fresh process; -1 on trouble.
long long peakGrowth(const char *mode, const QString &path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromLatin1(mode), path, g_warmUp});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    const QByteArray printed = child.readAllStandardOutput().trimmed();
    return printed.isEmpty() ? -1 : printed.toLongLong();
}

// What a child's peak grows by without reading anything; subtracted from
// every figure.
long long childBaseline()
{
    static const long long baseline = [] {
        long long least = peakGrowth("none", g_warmUp);
        for (int i = 0; i < 4; ++i)
            least = std::min(least, peakGrowth("none", g_warmUp));
        return least;
    }();
    return baseline;
}

struct Figures {
    QString what;
    long long size = 0;
    long long reader = 0; // peak growth reading
    long long model = 0;  // peak growth reading and building the model
    bool read = false;    // the reader read it (damaged files mostly fail)
};

Figures measure(const QString &what, const QString &path)
{
    Figures f{what, QFileInfo(path).size()};
    f.reader = std::max(0LL, peakGrowth("reader", path) - childBaseline());
    f.model = std::max(0LL, peakGrowth("model", path) - childBaseline());
    try {
        (void)tabrix::readXlsFile(path);
        f.read = true;
    } catch (const tabrix::Failure &) {
    }
    return f;
}

double ratio(long long peak, long long size) { return size > 0 ? double(peak) / double(size) : 0.0; }

void printHeader()
{
    std::printf("peaks above a child's own %lld bytes\n", childBaseline());
    std::printf("%-44s %12s %14s %7s %14s %7s %s\n", "file", "size (B)", "reader (B)", "x", "model (B)", "x", "read");
}

void print(const Figures &f)
{
    std::printf("%-44s %12lld %14lld %7.2f %14lld %7.2f %s\n", qPrintable(f.what.right(44)), f.size, f.reader,
                ratio(f.reader, f.size), f.model, ratio(f.model, f.size), f.read ? "yes" : "failed");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------------------
// Generated worst cases, each about `target` bytes, in 4096-byte sectors
// (whose FAT needs no extension up to 400 MB).

constexpr int kSectorShift = 12;

QByteArray denseNumbers(int target)
{
    // MULRK records of 256 RK values: six bytes of file per cell.
    QByteArray body;
    std::vector<std::uint32_t> values(256, (1u << 2) | 2);
    for (int row = 0; body.size() < target; ++row)
        body += xlsb::mulrk(row % 65535, 0, values);
    return xlsb::xlsFile(xlsb::simpleWorkbook(body), kSectorShift);
}

// A shared string table of `count` strings made by `text`, then (when
// `cells`) one LABELSST cell per string.
QByteArray sharedStrings(int target, const std::function<QString(int)> &text, bool cells = true)
{
    std::vector<QByteArray> pieces;
    QByteArray piece;
    int count = 0;
    for (int total = 0; total < target / 2; ++count) {
        const QByteArray s = xlsb::sstString(text(count));
        if (piece.size() + s.size() > 8000) {
            pieces.push_back(piece);
            piece.clear();
        }
        piece += s;
        total += s.size();
    }
    pieces.push_back(piece);
    QByteArray body = xlsb::number(0, 0, 1);
    for (int i = 0; cells && body.size() < target / 2; ++i)
        body += xlsb::labelSst(i % 65535, (i / 65535) % 256, std::uint32_t(i % count));
    return xlsb::xlsFile(xlsb::simpleWorkbook(body, xlsb::sst(std::uint32_t(count), std::uint32_t(count), pieces)),
                         kSectorShift);
}

QByteArray labels(int target, const QString &text)
{
    QByteArray body;
    for (int i = 0; body.size() < target; ++i)
        body += xlsb::label(i % 65535, (i / 65535) % 256, text);
    return xlsb::xlsFile(xlsb::simpleWorkbook(body), kSectorShift);
}

QByteArray manySheets(int target)
{
    std::vector<xlsb::SheetSpec> sheets;
    for (int size = 0; size < target; size += 60)
        sheets.push_back({QStringLiteral("S%1").arg(sheets.size()), xlsb::number(0, 0, 1)});
    return xlsb::xlsFile(xlsb::workbookStream(xlsb::xfTable(), sheets), kSectorShift);
}

std::vector<std::pair<QString, QByteArray>> generated(int target)
{
    const QString mb = QStringLiteral(" %1 MB").arg(target >> 20);
    return {
        {"dense MULRK numbers" + mb, denseNumbers(target)},
        {"SST of empty strings" + mb, sharedStrings(target, [](int) { return QString(); })},
        {"SST of 1-character strings" + mb, sharedStrings(target, [](int i) { return QString(QChar(0x4E00 + i % 20000)); })},
        {"SST of 1-letter strings, no cell" + mb,
         sharedStrings(2 * target, [](int i) { return QString(QChar('a' + i % 26)); }, false)},
        {"SST of 8-character strings" + mb, sharedStrings(target, [](int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); })},
        {"LABEL cells, empty" + mb, labels(target, QString())},
        {"LABEL cells, 1 character" + mb, labels(target, QStringLiteral("x"))},
        {"one-cell sheets" + mb, manySheets(target)},
    };
}

// ---------------------------------------------------------------------------
// Damaged variants: truncations and changed bytes at seeded places.

std::vector<QByteArray> damagedVariants(const QByteArray &original, int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<QByteArray> out;
    for (int i = 0; i < count && original.size() > 1; ++i) {
        QByteArray b = original;
        if (i % 4 == 0) {
            b.truncate(int(random() % std::uint32_t(b.size())));
        } else {
            const int flips = 1 + int(random() % 8);
            for (int k = 0; k < flips; ++k)
                b[int(random() % std::uint32_t(b.size()))] = char(random());
        }
        out.push_back(b);
    }
    return out;
}

QStringList givenFiles(int argc, char **argv)
{
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            for (const QFileInfo &e : QDir(arg).entryInfoList({"*.xls"}, QDir::Files, QDir::Name))
                files << e.absoluteFilePath();
        } else {
            files << arg;
        }
    }
    return files;
}

// Below this size the allocator's fixed costs outweigh the file.
constexpr long long kWorstFrom = 64 << 10;

struct Worst {
    Figures reader, model;
    void take(const Figures &f)
    {
        if (f.size < kWorstFrom)
            return;
        if (ratio(f.reader, f.size) > ratio(reader.reader, reader.size))
            reader = f;
        if (ratio(f.model, f.size) > ratio(model.model, model.size))
            model = f;
    }
    void print(const char *corpus) const
    {
        std::printf("worst %s, reader: ", corpus);
        ::print(reader);
        std::printf("worst %s, model:  ", corpus);
        ::print(model);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return childMeasure(argv[2], argv[3], argv[4]);
    QCoreApplication app(argc, argv); // the children are this program again
    QTemporaryDir tmp;
    const QString scratch = tmp.path() + "/w.xls";
    g_warmUp = tmp.path() + "/warm.xls";
    writeFile(g_warmUp, xlsb::xlsFile(xlsb::simpleWorkbook(xlsb::number(1, 1, 2) + xlsb::label(2, 2, "x"))));
    std::printf("file size limit: %lld bytes\n\n", static_cast<long long>(tabrix::kMaxXlsFileSize));
    printHeader();

    Worst generatedWorst, givenWorst, damagedWorst;
    std::vector<std::pair<QString, QByteArray>> toDamage;
    for (const int target : {1 << 20, 16 << 20}) {
        for (const auto &[what, bytes] : generated(target)) {
            writeFile(scratch, bytes);
            const Figures f = measure(what, scratch);
            print(f);
            generatedWorst.take(f);
            if (target == 1 << 20)
                toDamage.emplace_back(what, bytes);
        }
    }
    for (const QString &path : givenFiles(argc, argv)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const Figures f = measure(QFileInfo(path).fileName(), path);
        print(f);
        givenWorst.take(f);
        toDamage.emplace_back(QFileInfo(path).fileName(), bytes);
    }

    unsigned seed = 1;
    for (const auto &[what, bytes] : toDamage) {
        for (const QByteArray &damaged : damagedVariants(bytes, bytes.size() > (4 << 20) ? 8 : 40, seed++)) {
            writeFile(scratch, damaged);
            damagedWorst.take(measure("damaged " + what, scratch));
        }
    }

    std::printf("\nworst cases (largest peak per byte, files of %lld bytes and more):\n", kWorstFrom);
    generatedWorst.print("generated");
    if (givenWorst.reader.size > 0)
        givenWorst.print("given");
    damagedWorst.print("damaged");
    return 0;
}
