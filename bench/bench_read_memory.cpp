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
// the resident set over the child's start (VmHWM after resetting it through
// /proc/self/clear_refs), once for the reader alone (readXlsFile) and once
// for the reader and the workbook model (loadWorkbook).
#include "errors.h"
#include "workbook.h"
#include "xls/xls_reader.h"
#include "xls_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace xlsb = tabrix::test::xlsb;

namespace {

long statusKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':')
            kb = std::atol(line + n + 1);
    std::fclose(f);
    return kb;
}

// Peak resident growth, in bytes, of `work` run in a child process; -1 when
// the child did not report.
long long peakGrowth(const std::function<void()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear); // resets the peak to the current size
            std::fclose(clear);
        }
        const long before = statusKb("VmRSS");
        try {
            work();
        } catch (const tabrix::Failure &) {
            // a damaged file may well fail: its peak still counts
        }
        const long long grown = (statusKb("VmHWM") - before) * 1024LL;
        (void)!write(fds[1], &grown, sizeof grown);
        _exit(0);
    }
    close(fds[1]);
    long long grown = -1;
    if (read(fds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return grown;
}

struct Figures {
    QString what;
    long long size = 0;
    long long reader = 0; // peak growth reading
    long long model = 0;  // peak growth reading and building the model
};

Figures measure(const QString &what, const QString &path)
{
    Figures f{what, QFileInfo(path).size()};
    f.reader = peakGrowth([&] { (void)tabrix::readXlsFile(path); });
    f.model = peakGrowth([&] { (void)tabrix::loadWorkbook(path); });
    return f;
}

double ratio(long long peak, long long size) { return size > 0 ? double(peak) / double(size) : 0.0; }

void printHeader()
{
    std::printf("%-44s %12s %14s %7s %14s %7s\n", "file", "size (B)", "reader (B)", "x", "model (B)", "x");
}

void print(const Figures &f)
{
    std::printf("%-44s %12lld %14lld %7.2f %14lld %7.2f\n", qPrintable(f.what.right(44)), f.size, f.reader,
                ratio(f.reader, f.size), f.model, ratio(f.model, f.size));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------------------
// Generated worst cases, each about `target` bytes.

QByteArray denseNumbers(int target)
{
    // MULRK records of 256 RK values: six bytes of file per cell.
    QByteArray body;
    std::vector<std::uint32_t> values(256, (1u << 2) | 2);
    for (int row = 0; body.size() < target; ++row)
        body += xlsb::mulrk(row % 65535, 0, values);
    return xlsb::xlsFile(xlsb::simpleWorkbook(body));
}

// A shared string table of `count` strings made by `text`, then one
// LABELSST cell per string.
QByteArray sharedStrings(int target, const std::function<QString(int)> &text)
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
    QByteArray body;
    for (int i = 0; body.size() < target / 2; ++i)
        body += xlsb::labelSst(i % 65535, (i / 65535) % 256, std::uint32_t(i % count));
    return xlsb::xlsFile(xlsb::simpleWorkbook(body, xlsb::sst(std::uint32_t(count), std::uint32_t(count), pieces)));
}

QByteArray labels(int target, const QString &text)
{
    QByteArray body;
    for (int i = 0; body.size() < target; ++i)
        body += xlsb::label(i % 65535, (i / 65535) % 256, text);
    return xlsb::xlsFile(xlsb::simpleWorkbook(body));
}

QByteArray manySheets(int target)
{
    std::vector<xlsb::SheetSpec> sheets;
    for (int size = 0; size < target; size += 60)
        sheets.push_back({QStringLiteral("S%1").arg(sheets.size()), xlsb::number(0, 0, 1)});
    return xlsb::xlsFile(xlsb::workbookStream(xlsb::xfTable(), sheets));
}

std::vector<std::pair<QString, QByteArray>> generated(int target)
{
    const QString mb = QStringLiteral(" %1 MB").arg(target >> 20);
    return {
        {"dense MULRK numbers" + mb, denseNumbers(target)},
        {"SST of empty strings" + mb, sharedStrings(target, [](int) { return QString(); })},
        {"SST of 1-character strings" + mb, sharedStrings(target, [](int i) { return QString(QChar(0x4E00 + i % 20000)); })},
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
    QTemporaryDir tmp;
    const QString scratch = tmp.path() + "/w.xls";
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
