// The output pane as the report sink: what writes show, their order from
// several threads, runs that replace each other, places as tool tips, the
// console routed into the pane, and the code-value rows.
#include "check_window.h"
#include "code_value_viewer.h"
#include "console_redirect.h"
#include "platform.h"
#include "report_pane.h"
#include "test_support.h"
#include "window_support.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QtTest/QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

using namespace tabrix;
using namespace tabrix::app;

namespace {

// Flushes first, because lines written through a QueuedSink wait in the pane's queue until the
// timer or a flush moves them into the document.
QString shown(ReportPane &pane)
{
    pane.flushPending();
    return pane.toPlainText();
}

} // namespace

TEST(ReportPane, WritesShowAsRichTextEachFollowedByOneLineBreak)
{
    struct Case {
        const char *what;
        QStringList writes;
        QString expected;
    };
    const Case cases[] = {
        {"two report lines stand one blank line apart", {"A", "\n", "B", "\n"}, "A\n\nB\n\n"},
        {"an empty report line is two line breaks", {"", "\n"}, "\n\n"},
        {"<br> breaks inside one write", {"x<br>y"}, "x\ny\n"},
        {"line ends inside a write show as one space",
         {QStringLiteral("选择文件成功，当前检查文件：\n\n/d/a.xls")},
         QStringLiteral("选择文件成功，当前检查文件： /d/a.xls\n")},
        {"a pieced line shows each piece on its own line", {"a", " ", "b", "\n"}, "a\n\nb\n\n"},
        {"escaped limits show, unescaped ones are lost", {"&lt;255", "a<255"}, "<255\na\n"},
        {"markup sets colour, not text", {"<font color=red size=6>红</font>"}, QStringLiteral("红\n")},
        {"a file name's byte that is no UTF-8 shows as on the command line",
         {QStringLiteral("<font color=salmon>路径'/d/31") + QChar(0xDCFF) + QStringLiteral(".xls'</font>"),
          QStringLiteral("/d/") + QChar(0xDC80) + QStringLiteral(".xls")},
         QStringLiteral("路径'/d/31\\xff.xls'\n/d/\\x80.xls\n")},
    };
    for (const Case &c : cases) {
        ReportPane pane;
        for (const QString &w : c.writes)
            pane.appendNow(w, Place{});
        EXPECT_EQ(shown(pane), c.expected) << c.what;
    }
}

TEST(ReportPane, WritesOfSeveralThreadsKeepTheirOwnOrderAndAllArrive)
{
    ReportPane pane;
    // The order between threads is left open; only the order within one thread and the total of
    // 8000 lines are checked.
    constexpr int kThreads = 4, kLines = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&pane, t] {
            // Each thread has a sink of its own, so the queue is all the writers share.
            QueuedSink sink(pane.queue(), 0);
            for (int i = 0; i < kLines; ++i)
                sink.plainLine(QStringLiteral("t%1 %2").arg(t).arg(i));
        });
    }
    // Joined before the wait below, so that an empty queue means everything was handed over and
    // not just that the writers were slow.
    for (std::thread &w : writers)
        w.join();
    // The timer drains the queue by itself.
    ASSERT_TRUE(test::waitUntil([&] { return pane.queue()->isEmpty(); }));
    const QStringList lines = shown(pane).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // next[t] is the number the next line of thread t must carry. For "t2 17" the space is at
    // index 2, so mid(1, 1) yields thread 2 and the line must equal "t2 17" with next[2] at 17.
    // Together with the line count this rules out lost and doubled lines.
    std::vector<int> next(kThreads, 0);
    for (const QString &line : lines) {
        const int t = line.mid(1, line.indexOf(' ') - 1).toInt();
        ASSERT_EQ(line, QStringLiteral("t%1 %2").arg(t).arg(next[t])) << "out of order";
        ++next[t];
    }
}

TEST(ReportPane, ANewRunDropsEveryLaterWriteOfTheRunBefore)
{
    ReportPane pane;
    // The number returned here marks the sink's writes as belonging to this run; the pane shows
    // them only while that run is the current one.
    const quint64 first = pane.beginRun();
    QueuedSink oldRun(pane.queue(), first);
    oldRun.plainLine("old 1");
    const quint64 second = pane.beginRun(); // queued "old 1" goes with the emptied pane
    oldRun.plainLine("old 2");               // written after the pane was emptied
    QueuedSink newRun(pane.queue(), second);
    newRun.plainLine("new");
    // Number 0 belongs to no run, so its lines show even though a run is under way.
    QueuedSink console(pane.queue(), 0);
    console.plainLine("console");
    EXPECT_EQ(shown(pane), "new\n\nconsole\n\n");
}

TEST(ReportPane, ThePlaceOfALineIsItsToolTipAndNotPartOfTheText)
{
    ReportPane pane;
    pane.resize(600, 400);
    pane.show();
    const Place place{"/ids/25.xls", "遥测", 1, 14, 12};
    pane.appendNow("banner", Place{});
    pane.appendNow("\n", Place{});
    // The text and its line end are two writes and carry the same place, as they form one report
    // line.
    pane.appendNow("finding", place);
    pane.appendNow("\n", place);
    EXPECT_EQ(shown(pane), "banner\n\nfinding\n\n");

    // One block per report line.
    const QTextBlock findingBlock = pane.document()->findBlockByNumber(1);
    // The finding is block 1 although it stands on the third line of the plain text: the blank
    // line lies inside the banner's block. A block's text can thus hold more than the words
    // written, hence startsWith.
    ASSERT_TRUE(findingBlock.text().startsWith("finding"));
    EXPECT_EQ(pane.placeOfBlock(1), place);
    EXPECT_TRUE(pane.placeOfBlock(0).isEmpty());

    // Hovering the finding shows the place.
    const QRect rect = pane.cursorRect(QTextCursor(findingBlock));
    // The event goes to the viewport, in whose coordinates cursorRect answers; the tool tip itself
    // needs the global position.
    QHelpEvent hover(QEvent::ToolTip, rect.center(), pane.viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(pane.viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), place.describe());
    EXPECT_EQ(pane.placeAt(rect.center()), place);
}

TEST(ConsoleRedirect, WhatTheProcessPrintsReachesThePaneInOrder)
{
    ReportPane pane;
    {
        // Declared after the pane and in an inner scope, so the streams are restored while the
        // pane and its queue still exist.
        const ConsoleRedirect redirect(pane.queue());
        ASSERT_TRUE(redirect.active());
        std::printf("out 1\n");
        // stdout is buffered; without the flush "out 1" could arrive after "err 2" and the
        // expected order would not hold.
        std::fflush(stdout);
        std::cerr << "err 2" << std::endl;
        // Printed from another thread, but joined at once so that its position is fixed. The "<x>"
        // must show literally, so console text has to be escaped on its way into the pane.
        std::thread([] { qWarning("warn 3 <x>"); }).join();
        // With no line end there is no second write, so the expected text ends in one break where
        // the full lines end in two.
        std::printf("tail without line end");
        std::fflush(stdout);
    } // restoring the streams lets the reader hand over the rest
    ASSERT_TRUE(test::waitUntil([&] { return shown(pane).contains("tail"); }));
    EXPECT_EQ(shown(pane), "out 1\n\nerr 2\n\nwarn 3 <x>\n\ntail without line end\n");
}

TEST(CodeValueViewer, RowsOfHexadecimalBytes)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        int size, columns;
        qint64 threshold;
        QStringList expected; // the pane's lines
    };
    const QString row64 = QString("AB").repeated(64);
    // Row numbers and offsets are padded to the digits of the row count and of the shown byte
    // count. 640 bytes make 10 rows, so rows run from 00 to 09 although the last number has one
    // digit, and offsets from 000 to 576. With threshold 3 a single row of 3 bytes is left, giving
    // "0 -> 0", and the total counts the 3 shown bytes, not the 10 in the file.
    const Case cases[] = {
        {"100 bytes, 64 a row",
         100,
         64,
         100000,
         {"0 -> 000: " + row64, "1 -> 064: " + QString("AB").repeated(36), QStringLiteral("Total Bytes：100")}},
        {"640 bytes: two-digit rows, three-digit offsets",
         640,
         64,
         100000,
         [&] {
             QStringList l;
             for (int r = 0; r < 10; ++r)
                 l << QStringLiteral("%1 -> %2: ").arg(r, 2, 10, QChar('0')).arg(r * 64, 3, 10, QChar('0')) + row64;
             return l << QStringLiteral("Total Bytes：640");
         }()},
        {"an empty file", 0, 64, 100000, {QStringLiteral("Total Bytes：0")}},
        {"a file as large as the threshold is cut to it and warned about",
         10,
         4,
         10,
         {QStringLiteral("文件大小是10字节，超过阈值10字节，只显示前面10字节"), "0 -> 00: ABABABAB",
          "1 -> 04: ABABABAB", "2 -> 08: ABAB", QStringLiteral("Total Bytes：10")}},
        {"a threshold below the size shows the first bytes",
         10,
         64,
         3,
         {QStringLiteral("文件大小是10字节，超过阈值3字节，只显示前面3字节"), "0 -> 0: ABABAB",
          QStringLiteral("Total Bytes：3")}},
    };
    for (const Case &c : cases) {
        // Both cases of 10 bytes use the same file name; opening with WriteOnly truncates, so the
        // second starts afresh.
        const QString path = dir.filePath(QString::number(c.size) + ".dat");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(c.size, char(0xAB)));
        // Closed before the viewer reads it, as written bytes may still sit in the QFile buffer.
        f.close();
        ReportPane pane;
        WindowSink sink(pane);
        EXPECT_TRUE(look(sink, path, c.columns, c.threshold)) << c.what;
        EXPECT_EQ(shown(pane).split('\n', Qt::SkipEmptyParts), c.expected) << c.what;
    }
    ReportPane pane;
    WindowSink sink(pane);
    // A file that cannot be opened is reported by the return value alone; the pane stays empty.
    EXPECT_FALSE(look(sink, dir.filePath("missing.dat"), 64, 100000));
    EXPECT_EQ(shown(pane), "");
}

TEST(ReportPane, ALongWriteFromAWorkerShowsTheSameInPieces)
{
    // Pieces end only after a line break that no element encloses.
    const QString rows = QString("<font color=red>1</font> <b>x<br>y</b><br>").repeated(3);
    // The limit of 10 is a goal, not a cap: one repeat is 42 characters long, its inner <br> lies
    // within <b>, and so the first allowed cut is at its end.
    const QStringList pieces = showablePieces(rows, 10);
    EXPECT_EQ(pieces.join(QString()), rows);
    EXPECT_EQ(pieces.size(), 3);
    for (const QString &piece : pieces)
        EXPECT_TRUE(piece.endsWith("</b><br>")) << piece.toStdString();
    // The stray </font> leaves the nesting unclear, so the text stays whole even at a limit of 1.
    EXPECT_EQ(showablePieces("a</font>b<br>c<br>", 1), QStringList{"a</font>b<br>c<br>"}) << "unbalanced markup";

    // The viewer's rows of a larger file, written on a worker, show as the
    // same text as written at once.
    QTemporaryDir dir;
    QFile f(dir.filePath("codes.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 200000 bytes at 64 a row make 3125 rows, and the threshold of 1000000 lies well above, so
    // neither pane gets the cut-off warning.
    f.write(QByteArray(200000, char(0x3C)));
    f.close();
    ReportPane atOnce;
    WindowSink windowSink(atOnce);
    ASSERT_TRUE(look(windowSink, f.fileName(), 64, 1000000));
    ReportPane inPieces;
    QueuedSink queued(inPieces.queue(), 0);
    ASSERT_TRUE(look(queued, f.fileName(), 64, 1000000));
    inPieces.flushPending();
    EXPECT_EQ(inPieces.toPlainText(), atOnce.toPlainText());
}

namespace {

// A pane of banners and findings, as a check run writes them.
// A folder of workbooks at the top of the system's drive ("/ids", "C:/ids").
const QString kIdsFolder = QDir::rootPath() + QStringLiteral("ids");

struct FindingsPane {
    ReportPane pane;
    const Place p25{platform::native_path(kIdsFolder + "/25.xls"), "遥测", 0, 14, 12};
    const Place p31{platform::native_path(kIdsFolder + "/31.xls"), "源包", 2, 7, -1};

    FindingsPane()
    {
        pane.resize(500, 300);
        line("开始检查", {});
        line("路号'1-2'不连续", p25);
        line("公式'y=X'计算有错误", p25);
        line("检查25单完成！", {});
        line("包代号'TMPK01'的路号不连续", p31);
        pane.flushPending();
    }
    void line(const QString &text, const Place &place) { WindowSink(pane).line(text, place); }
    // The texts of the lines that show.
    QStringList shownLines() const
    {
        QStringList out;
        for (QTextBlock b = pane.document()->firstBlock(); b.isValid(); b = b.next())
            if (b.isVisible() && !b.text().trimmed().isEmpty())
                out << b.text().trimmed();
        return out;
    }
    int blockOf(const QString &start) const
    {
        for (QTextBlock b = pane.document()->firstBlock(); b.isValid(); b = b.next())
            if (b.text().startsWith(start))
                return b.blockNumber();
        return -1;
    }
};

} // namespace

TEST(ReportPane, LineTestsHideFindingsTogetherAndKeepBanners)
{
    const ReportPane::LineTest in31 = [](const QTextBlock &line) {
        return line.text().contains("TMPK") || line.text().contains("公式");
    };
    struct Case {
        const char *what;
        std::vector<std::pair<QString, ReportPane::LineTest>> tests;
        QStringList shown;
        int shownFindings;
    };
    const QStringList all{"开始检查", "路号'1-2'不连续", "公式'y=X'计算有错误", "检查25单完成！",
                          "包代号'TMPK01'的路号不连续"};
    const Case cases[] = {
        {"no test shows everything", {}, all, 3},
        {"a text keeps the findings holding it, and the banners",
         {{"text", ReportPane::containing("不连续")}},
         {"开始检查", "路号'1-2'不连续", "检查25单完成！", "包代号'TMPK01'的路号不连续"},
         2},
        {"letter case is ignored", {{"text", ReportPane::containing("y=x")}},
         {"开始检查", "公式'y=X'计算有错误", "检查25单完成！"}, 1},
        {"a text no finding holds leaves the banners", {{"text", ReportPane::containing("无此文字")}},
         {"开始检查", "检查25单完成！"}, 0},
        {"two tests both apply",
         {{"text", ReportPane::containing("不连续")}, {"other", in31}},
         {"开始检查", "检查25单完成！", "包代号'TMPK01'的路号不连续"},
         1},
        {"an empty test removes one set before",
         {{"text", ReportPane::containing("无此文字")}, {"text", {}}},
         all,
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FindingsPane f;
        for (const auto &[name, test] : c.tests)
            f.pane.setLineTest(name, test);
        EXPECT_EQ(f.shownLines(), c.shown);
        EXPECT_EQ(f.pane.findingCount().shown, c.shownFindings);
        EXPECT_EQ(f.pane.findingCount().total, 3);
    }

    // Lines written while a test applies follow it; hidden lines take no
    // room in the pane.
    FindingsPane f;
    f.pane.show();
    const qreal fullHeight = f.pane.document()->size().height();
    f.pane.setLineTest("text", ReportPane::containing("TMPK"));
    EXPECT_LT(f.pane.document()->size().height(), fullHeight);
    f.line("参数代号'TM01'重复", f.p31);
    f.line("包代号'TMPK02'的包长度不符", f.p31);
    f.pane.flushPending();
    EXPECT_EQ(f.shownLines(),
              QStringList({"开始检查", "检查25单完成！", "包代号'TMPK01'的路号不连续", "包代号'TMPK02'的包长度不符"}));
    f.pane.setLineTest("text", {});
    EXPECT_EQ(f.shownLines().size(), 7);
}

TEST(ReportPane, GoingToTheNextOrPreviousFindingSelectsItsLine)
{
    struct Case {
        const char *what;
        QString from;      // the line the cursor stands in
        int direction;
        QString filter;    // "" for none
        QString selected;  // the selected line's text; "" for none found
    };
    const Case cases[] = {
        {"from a banner to the first finding after it", "开始检查", +1, "", "路号'1-2'不连续"},
        {"from a finding to the next one", "路号", +1, "", "公式'y=X'计算有错误"},
        {"over a banner", "公式", +1, "", "包代号'TMPK01'的路号不连续"},
        {"past the last finding back to the first", "包代号", +1, "", "路号'1-2'不连续"},
        {"back to the previous one", "包代号", -1, "", "公式'y=X'计算有错误"},
        {"before the first finding back to the last", "路号", -1, "", "包代号'TMPK01'的路号不连续"},
        {"hidden findings are passed over", "开始检查", +1, "TMPK", "包代号'TMPK01'的路号不连续"},
        {"none shows", "开始检查", +1, "无此文字", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FindingsPane f;
        if (!c.filter.isEmpty())
            f.pane.setLineTest("text", ReportPane::containing(c.filter));
        f.pane.setTextCursor(QTextCursor(f.pane.document()->findBlockByNumber(f.blockOf(c.from))));
        EXPECT_EQ(f.pane.goToFinding(c.direction), !c.selected.isEmpty());
        if (c.selected.isEmpty())
            continue;
        EXPECT_EQ(f.pane.textCursor().selectedText(), c.selected);
        // The cursor stands at the line's start (what scrolling shows) and
        // in the line Enter goes from.
        EXPECT_EQ(f.pane.textCursor().position(), f.pane.textCursor().block().position());
        EXPECT_EQ(f.pane.placeAtCursor(), c.selected.startsWith("包代号") ? f.p31 : f.p25);
    }
}

TEST(ReportPane, ALineIsCopiedWithItsPlace)
{
    FindingsPane f;
    const VersionPlaces both{f.p25, f.p31};
    QueuedSink(f.pane.queue(), 0).versionLine("参数代号'TM01'已移动", both);
    f.pane.flushPending();
    struct Case {
        QString line;
        QString copied;
    };
    const Case cases[] = {
        {"路号", QStringLiteral("路号'1-2'不连续  ‹25.xls › 遥测 › M14›")},
        {"包代号", QStringLiteral("包代号'TMPK01'的路号不连续  ‹31.xls › 源包 › 第7行›")},
        // Folders of the same name are named by their whole paths.
        {"参数代号", QStringLiteral("参数代号'TM01'已移动  旧（%1）：‹25.xls › 遥测 › M14›  新（%1）：‹31.xls › 源包 › 第7行›")
                         .arg(platform::native_path(kIdsFolder))},
        {"开始检查", QStringLiteral("开始检查")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.pane.lineWithPlace(f.blockOf(c.line)), c.copied);

    // The context menu offers it for a finding only.
    f.pane.show();
    for (const auto &[line, offered] : {std::pair{"路号", true}, std::pair{"开始检查", false}}) {
        QMenu *menu = test::openLineMenu(&f.pane, f.blockOf(line));
        ASSERT_NE(menu, nullptr);
        auto *copy = menu->findChild<QAction *>("action_copy_with_place");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), ReportPane::copyWithPlaceText());
        EXPECT_EQ(copy->isEnabled(), offered) << line;
        if (offered) {
            copy->trigger();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), cases[0].copied);
        }
        menu->close();
        QTest::qWait(10);
    }
}

TEST(ReportPane, ARunsProgressArrivesInOrderWithItsLinesAndOnlyForTheCurrentRun)
{
    ReportPane pane;
    QStringList seen; // what had shown when each progress arrived
    QObject::connect(&pane, &ReportPane::runProgress, &pane, [&](const RunProgress &p) {
        seen << QStringLiteral("%1/%2 %3 after '%4'")
                    .arg(p.step)
                    .arg(p.steps)
                    .arg(p.forms.join('+'))
                    .arg(pane.toPlainText().trimmed().split('\n').last());
    });
    const quint64 stale = pane.beginRun();
    QueuedSink old(pane.queue(), stale);
    const quint64 current = pane.beginRun();
    QueuedSink run(pane.queue(), current);
    old.progress({1, 2, {"31"}});
    run.plainLine("start");
    run.progress({1, 2, {"25"}});
    run.plainLine("25 lines");
    run.progress({2, 2, {"29", "30"}});
    run.progress({});
    pane.flushPending();
    EXPECT_EQ(seen, QStringList({"1/2 25 after 'start'", "2/2 29+30 after '25 lines'", "0/0  after '25 lines'"}));
    EXPECT_EQ(pane.toPlainText(), "start\n\n25 lines\n\n") << "progress is no line";
}

TEST(ReportPane, AWriteShownAsPlainTextReadsAsItsRichText)
{
    // Writes the pane appends without reading them as rich text must show
    // what rich text would show, character for character and uncoloured;
    // every other write is still read as rich text.
    const QString writes[] = {
        "下限&lt;0，上限&gt;255",
        "&amp;lt; stays escaped once",
        "&quot;引号&quot; and 'apostrophes'",
        "a&lt;b&gt;c&amp;d",
        "&lt", // no semicolon
        "&#60;",
        "&apos;",
        "&nbsp;&nbsp;两格",
        "two  spaces",
        " leading space",
        "trailing space ",
        "tab\there",
        "<font color=red>红</font>&lt;",
        "&LT;",
    };
    for (const QString &write : writes) {
        SCOPED_TRACE(write.toStdString());
        ReportPane pane;
        pane.appendNow(write, Place{});
        QTextDocument asRichText;
        QTextCursor(&asRichText).insertHtml(write);
        const QTextBlock line = pane.document()->firstBlock();
        EXPECT_EQ(line.text().chopped(1), asRichText.firstBlock().text());
        EXPECT_EQ(shown(pane), asRichText.toPlainText() + "\n");
        for (auto it = line.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (!piece.text().contains(QStringLiteral("红"))) {
                EXPECT_FALSE(piece.charFormat().hasProperty(QTextFormat::ForegroundBrush)) << piece.text().toStdString();
            }
        }
    }
}

namespace {

// A pane of many more findings than it shows at once, one per sheet row.
struct LongPane {
    static constexpr int kLines = 3000;
    ReportPane pane;

    explicit LongPane(QPlainTextEdit::LineWrapMode wrap = QPlainTextEdit::NoWrap)
    {
        pane.resize(500, 300);
        pane.setLineWrapMode(wrap);
        pane.show();
        QueuedSink sink(pane.queue(), 0);
        sink.plainLine("开始检查");
        for (int i = 0; i < kLines; ++i)
            sink.line(text(i), place(i));
        pane.flushPending();
    }
    static QString text(int i) { return QStringLiteral("第%1行的路号不连续").arg(i); }
    static Place place(int i) { return Place{"/ids/31.xls", "源包", 2, i + 2, -1}; }
    // Block 0 is the start line.
    static int blockOf(int i) { return i + 1; }
    // Scrolls finding `i` into view; the point over its text.
    QPoint show(int i) { return test::showPaneLine(&pane, blockOf(i)); }
};

} // namespace

TEST(ReportPane, LinesFarBelowTheFirstViewShowAndAnswerWhereTheyAre)
{
    LongPane p;
    // The pane follows the output: the last line shows at the end.
    const QTextCursor last(p.pane.document()->findBlockByNumber(LongPane::blockOf(LongPane::kLines - 1)));
    EXPECT_TRUE(p.pane.viewport()->rect().contains(p.pane.cursorRect(last)));

    for (const int i : {0, 1500, 2999, 7}) {
        SCOPED_TRACE(i);
        const QPoint at = p.show(i);
        EXPECT_EQ(p.pane.placeAt(at), LongPane::place(i));
        QHelpEvent hover(QEvent::ToolTip, at, p.pane.viewport()->mapToGlobal(at));
        QApplication::sendEvent(p.pane.viewport(), &hover);
        EXPECT_EQ(QToolTip::text(), LongPane::place(i).describe());
        Place activated;
        const QMetaObject::Connection c =
            QObject::connect(&p.pane, &ReportPane::placeActivated, [&](const Place &place) { activated = place; });
        QTest::mouseDClick(p.pane.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QObject::disconnect(c);
        EXPECT_EQ(activated, LongPane::place(i));
    }
}

TEST(ReportPane, AFilterOverManyLinesShowsOnlyWhatItKeeps)
{
    LongPane p;
    // "第1…行" keeps 1, 10-19, 100-199 and 1000-1999: 1111 findings.
    p.pane.setLineTest("text", ReportPane::containing(QStringLiteral("第1")));
    EXPECT_EQ(p.pane.findingCount().shown, 1111);
    EXPECT_EQ(p.pane.findingCount().total, LongPane::kLines);
    // Going through the findings from the start meets exactly the kept ones.
    p.pane.moveCursor(QTextCursor::Start);
    for (const int expected : {1, 10, 11}) {
        ASSERT_TRUE(p.pane.goToFinding(+1));
        EXPECT_EQ(p.pane.textCursor().selectedText(), LongPane::text(expected));
    }
    // Hidden lines take no room: the line shown under a kept one is the
    // next kept one, far below in the document (shown first, so that going
    // back up to 199 leaves it in view).
    p.show(1000);
    const QPoint at = p.show(199);
    Place below;
    for (QPoint y = at; below.isEmpty() && y.y() < p.pane.viewport()->height(); y += QPoint(0, 1)) {
        if (const Place shown = p.pane.placeAt(y); shown != LongPane::place(199))
            below = shown;
    }
    EXPECT_EQ(below, LongPane::place(1000));
    p.pane.setLineTest("text", {});
    EXPECT_EQ(p.pane.findingCount().shown, LongPane::kLines);
}

TEST(ReportPane, SelectingAcrossLinesCopiesTheirText)
{
    FindingsPane f;
    f.pane.show();
    const QString first = f.pane.document()->findBlockByNumber(1).text();
    const QString second = f.pane.document()->findBlockByNumber(2).text();
    const QString expected = QString(first + "\n" + second + "\n").replace(QChar::LineSeparator, '\n');

    // The keyboard: from the start of the second line down two report
    // lines (each is its text and a blank row).
    f.pane.setFocus();
    f.pane.setTextCursor(QTextCursor(f.pane.document()->findBlockByNumber(1)));
    for (int row = 0; row < 4; ++row)
        QTest::keyClick(&f.pane, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&f.pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    // The mouse: pressed at the start of the second line, let go at the
    // start of the fourth.
    QGuiApplication::clipboard()->clear();
    f.pane.moveCursor(QTextCursor::Start);
    const auto startOf = [&](int block) {
        return f.pane.cursorRect(QTextCursor(f.pane.document()->findBlockByNumber(block))).center() + QPoint(1, 0);
    };
    QTest::mousePress(f.pane.viewport(), Qt::LeftButton, Qt::NoModifier, startOf(1));
    QMouseEvent drag(QEvent::MouseMove, startOf(3), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.pane.viewport(), &drag);
    QTest::mouseRelease(f.pane.viewport(), Qt::LeftButton, Qt::NoModifier, startOf(3));
    EXPECT_EQ(f.pane.textCursor().selection().toPlainText(), expected);
    QTest::keyClick(&f.pane, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

TEST(ReportPane, WrappedLinesTakeAsManyRowsAsTheyNeedWhereverTheyAre)
{
    const QString longLine = QStringLiteral("很长的一行，").repeated(40);
    for (const auto wrap : {QPlainTextEdit::NoWrap, QPlainTextEdit::WidgetWidth}) {
        SCOPED_TRACE(wrap == QPlainTextEdit::NoWrap ? "no wrap" : "wrap");
        LongPane p(wrap);
        // A long line far below the first view, then a short one (in the
        // same script, so that both rows take the same font).
        WindowSink(p.pane).line(longLine, LongPane::place(LongPane::kLines));
        WindowSink(p.pane).line(QStringLiteral("短行"), LongPane::place(LongPane::kLines + 1));
        const QTextBlock line = p.pane.document()->findBlockByNumber(LongPane::blockOf(LongPane::kLines));
        const QTextBlock shortLine = line.next();
        // Every report line is its text, then a blank row.
        const int shortRows = shortLine.layout()->lineCount();
        EXPECT_EQ(shortRows, 2);
        const auto top = [&](const QTextBlock &b) { return p.pane.cursorRect(QTextCursor(b)).top(); };
        const int longHeight = top(shortLine) - top(line);
        const int shortHeight = top(shortLine.next()) - top(shortLine);
        if (wrap == QPlainTextEdit::NoWrap) {
            EXPECT_EQ(line.layout()->lineCount(), shortRows);
            EXPECT_EQ(longHeight, shortHeight);
            EXPECT_GT(p.pane.horizontalScrollBar()->maximum(), 0) << "the long line scrolls sideways";
        } else {
            EXPECT_GT(line.layout()->lineCount(), shortRows + 2);
            EXPECT_GT(longHeight, 2 * shortHeight);
            EXPECT_EQ(p.pane.horizontalScrollBar()->maximum(), 0);
        }
        // A short line far above keeps its rows either way.
        p.show(5);
        EXPECT_EQ(p.pane.document()->findBlockByNumber(LongPane::blockOf(5)).layout()->lineCount(), shortRows);
    }
}

TEST(ReportPane, AnAcceptedFindingFarBelowIsDimmedAndMarked)
{
    // Findings numbered as a run numbers them.
    ReportPane pane;
    pane.resize(500, 300);
    // The window's picture: the veil shows on it even where a system has no
    // font for the text.
    pane.setBackgroundPicture(QLatin1String(kBackgroundPicture));
    pane.show();
    QueuedSink sink(pane.queue(), 0);
    // Lines that start in Latin letters, which every system's fonts show.
    const auto text = [](int i) { return QStringLiteral("finding %1 路号不连续").arg(i); };
    for (int i = 0; i < LongPane::kLines; ++i) {
        sink.write(text(i), LongPane::place(i));
        sink.endFindingLine(LongPane::place(i), false);
    }
    pane.flushPending();
    const int finding = 2500;
    const QPoint at = test::showPaneLine(&pane, pane.blockOfFinding(finding));
    QTest::qWait(10);
    // Right of where the text cursor blinks.
    const QRect row(40, at.y() - 4, pane.viewport()->width() - 40, 8);
    const QImage before = pane.viewport()->grab(row).toImage();
    pane.setFindingAccepted(finding, true);
    QTest::qWait(10);
    const QImage after = pane.viewport()->grab(row).toImage();
    EXPECT_NE(before, after) << "the line is dimmed and marked";
    EXPECT_EQ(pane.document()->findBlockByNumber(pane.blockOfFinding(finding)).text().chopped(1), text(finding))
        << "the mark is painted, not written";
}
