#pragma once
// The output pane and the report sinks that feed it.
//
// Writes from other threads are queued and appended by the window's thread
// in batches (one document edit per batch), so a fast check run neither
// floods the event queue nor waits for the pane. Each report line becomes
// one block of the pane's document, which keeps the line's place (and a
// comparison's line both of its places) for the tool tip; the pane's plain
// text is not changed by places.
//
// Every write carries the generation of the check run that made it. When a
// new run starts, the pane is emptied and the generation moves on: writes of
// earlier runs that arrive later are dropped. Writes of generation 0 (the
// console, the update worker) are always shown.
#include "display_colours.h"
#include "report.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QAction;
class QTextBlock;
class QUrl;

namespace tabrix::app {

// The two places of a line about something that stands in two versions of
// an IDS (a difference of a comparison); either may be empty, when only one
// version has it.
struct VersionPlaces {
    Place oldPlace;
    Place newPlace;

    // The place the line goes to: the new version's, else the old one's.
    const Place &main() const { return newPlace.isEmpty() ? oldPlace : newPlace; }
    // Both places as the line's tool tip: "旧：‹…›\n新：‹…›".
    QString describe() const;
};

struct PendingWrite {
    quint64 generation;
    QString text;
    Place place;
    // False for a piece of a long write that more pieces follow; such a
    // piece ends in "<br>" (see showablePieces).
    bool endsWrite = true;
    // A comparison's line: both of its places (`place` is their main one).
    std::optional<VersionPlaces> versions;
    // Not a write but where the run stands, in order with its writes.
    std::optional<RunProgress> progress;
    // The line end of a check run's finding: its number in the run, and
    // whether it is accepted.
    int finding = -1;
    bool accepted = false;
};

// A long write (the code-value viewer's rows) cut into pieces that show the
// same one after the other, so that the window can append it in steps:
// cuts fall after a "<br>" that no element encloses, every `pieceChars`
// characters or so. A write that cannot be cut so is one piece.
QStringList showablePieces(const QString &text, int pieceChars = 16384);

// Writes on their way to the pane; shared by the pane and every sink that
// outlives a moment of it, so a late write never touches a pane that is gone.
class WriteQueue {
public:
    void post(quint64 generation, const QString &text, const Place &place,
              const std::optional<VersionPlaces> &versions = std::nullopt);
    // Where a run stands, delivered in order with its writes.
    void postProgress(quint64 generation, const RunProgress &progress);
    // The line end of finding number `finding` of a check run.
    void postFindingEnd(quint64 generation, const Place &place, int finding, bool accepted);
    // Takes every queued write.
    std::deque<PendingWrite> takeAll();
    bool isEmpty() const;

    quint64 generation() const { return generation_.load(); }
    bool isCurrent(quint64 generation) const { return generation == 0 || generation == generation_.load(); }
    // Drops what is queued and moves to a new generation, which it returns.
    quint64 newGeneration();
    // Drops what is queued.
    void discard();

private:
    mutable std::mutex mutex_;
    std::deque<PendingWrite> items_;
    std::atomic<quint64> generation_{1};
};

class ReportPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ReportPane(QWidget *parent = nullptr);

    const std::shared_ptr<WriteQueue> &queue() const { return queue_; }

    // Window thread: appends a write at once, after everything queued.
    void appendNow(const QString &text, const Place &place);
    // Appends every queued write now.
    void flushPending();
    // True while writes wait to be appended.
    bool hasPending() const { return !backlog_.empty() || !queue_->isEmpty(); }
    // Empties the pane and forgets queued writes.
    void clearPane();
    // Empties the pane for a new check run; returns the run's generation.
    quint64 beginRun();

    // Shows `picture` (a file or resource path) tiled behind the lines, with
    // white text; every colour the lines name, links included, is shown in
    // a shade that reads on the picture.
    void setBackgroundPicture(const QString &picture);
    const DisplayColours &colours() const { return colours_; }

    // The place of the line shown at a point of the viewport; empty if none.
    Place placeAt(const QPoint &viewportPos) const;
    // The place of the line shown in block `blockNumber`.
    Place placeOfBlock(int blockNumber) const;

    // Both places of a comparison's line in block `blockNumber`; nothing
    // for any other line.
    std::optional<VersionPlaces> versionPlacesOfBlock(int blockNumber) const;
    // The tool tip of the line in block `blockNumber`: its place, or both
    // places of a comparison's line; "" for a line without place.
    QString placeTipOfBlock(int blockNumber) const;

    // The place of the line the text cursor stands in (keyboard use).
    Place placeAtCursor() const;

    // Which lines show. A finding (a line with a place) shows when every
    // line test keeps it; other lines (banners, closing lines, tables)
    // always show. Each feature that hides findings sets its own test under
    // a name of its own, so that they all apply together.
    using LineTest = std::function<bool(const QTextBlock &line)>;
    // Sets (an empty `test` removes) the test called `name` and shows or
    // hides every line again.
    void setLineTest(const QString &name, LineTest test);
    bool hasLineTest(const QString &name) const { return lineTests_.count(name) > 0; }
    // Shows or hides every line again, after something a test looks at
    // changed.
    void applyLineTests();
    bool isFinding(const QTextBlock &line) const;
    // True when every line test keeps `line` (always for a non-finding).
    bool keepsLine(const QTextBlock &line) const;
    struct FindingCount {
        int shown = 0;
        int total = 0;
    };
    FindingCount findingCount() const;
    // A test that keeps the findings whose text holds `text` (case
    // ignored); every finding for an empty text.
    static LineTest containing(const QString &text);

    // Selects the next (direction > 0) or previous shown finding after or
    // before the cursor's line, wrapping around at the end, and scrolls it
    // into view. False when no finding shows.
    bool goToFinding(int direction);
    // A line's text followed by its place, as a person pastes it:
    // "text  ‹file.xls › sheet › M14›"; a comparison's line names both
    // places.
    QString lineWithPlace(int blockNumber) const;
    static QString copyWithPlaceText() { return QStringLiteral("复制问题及位置"); }
    // The findings of the run shown: each is a block, numbered in the run's
    // order. Accepted ones are dimmed and marked (the text stays as it is,
    // so the saved results do not change); with `setShowNewOnly` they are
    // hidden.
    // The finding shown in block `blockNumber`, or -1.
    int findingOfBlock(int blockNumber) const;
    // The block of finding `finding`, or -1 while it is not shown yet.
    int blockOfFinding(int finding) const;
    bool isFindingAccepted(int finding) const;
    void setFindingAccepted(int finding, bool accepted);
    // 只显示新问题: a line test that leaves accepted findings out.
    void setShowNewOnly(bool newOnly);
    bool showsNewOnly() const { return hasLineTest(newOnlyTestName()); }
    static QString newOnlyTestName() { return QStringLiteral("new_only"); }
    // The mark after an accepted finding's line.
    static QString acceptedMarkText() { return QStringLiteral("（已接受）"); }
    static QString acceptText() { return QStringLiteral("接受此问题…"); }
    static QString unacceptText() { return QStringLiteral("取消接受"); }

    // Text of the context menu's entry that goes to a line's place.
    static QString goToCellText() { return QStringLiteral("转到单元格"); }
    // Texts of the entries that go to either place of a comparison's line.
    static QString goToOldPlaceText() { return QStringLiteral("转到旧版本位置"); }
    static QString goToNewPlaceText() { return QStringLiteral("转到新版本位置"); }

    // How long one drain may append before it lets the window breathe.
    // Only the lines in view are laid out when it ends, so a drain holds the
    // window hardly longer than its budget.
    static constexpr int kDrainBudgetMs = 6;
    static constexpr int kDrainIntervalMs = 50;

signals:
    // The user asked to see the sheet around a line's place: a double
    // click, Enter, or the context menu's 转到单元格. Only places that name
    // a workbook and a sheet are sent.
    void placeActivated(const tabrix::Place &place);
    // Lines were shown or hidden, or findings were added.
    void findingsChanged();
    // Where the current run stands, as its writes before it have shown.
    void runProgress(const tabrix::RunProgress &progress);

    // A link in a line was clicked (the pane itself never follows links).
    void anchorClicked(const QUrl &link);

    // The context menu's 接受此问题… and 取消接受 on a finding's line.
    void acceptRequested(int finding);
    void unacceptRequested(int finding);

protected:
    bool viewportEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A finding's line has ended in block `blockNumber`.
    void noteFinding(int blockNumber, int finding, bool accepted);
    void forgetFindings();
    // The accept or unaccept entry of the context menu for `block`, if any.
    QAction *findingAction(int block, QObject *parent);
    static bool canGoTo(const Place &place) { return !place.workbook.isEmpty() && place.hasSheet(); }
    // The block shown at a point of the viewport; -1 if none.
    int blockAt(const QPoint &viewportPos) const;
    // A context menu entry that goes to `place`, off when it cannot.
    QAction *goToAction(const QString &text, const char *objectName, const Place &place, QObject *parent);
    void drain();
    void appendBatch(std::deque<PendingWrite> &writes, bool withinBudget);
    void appendWrite(QTextCursor &cursor, const PendingWrite &write);
    // Shows or hides the lines from block `first` on; true if any changed.
    bool applyLineTestsFrom(int first);

    std::shared_ptr<WriteQueue> queue_ = std::make_shared<WriteQueue>();
    // Writes taken from the queue but not yet appended (a drain ran out of
    // its time budget); they go before anything queued later.
    std::deque<PendingWrite> backlog_;
    QTimer drainTimer_;
    DisplayColours colours_{Qt::white};
    std::map<QString, LineTest> lineTests_;
    // Per finding of the run shown: its block (ascending) and whether it is
    // accepted.
    std::vector<int> findingBlocks_;
    std::vector<bool> findingAccepted_;
    // The link a left button press landed on, followed if it is let go there.
    QString pressedLink_;
    bool selectedAtPress_ = false;
};

// A sink for threads other than the window's: queues its writes with the
// generation it was made for.
class QueuedSink : public ReportSink {
public:
    QueuedSink(std::shared_ptr<WriteQueue> queue, quint64 generation)
        : queue_(std::move(queue)), generation_(generation) {}
    void write(const QString &text, const Place &place) override;
    // A report line about something in two versions of an IDS: the pane
    // keeps both places, and the line's place is their main one.
    void versionLine(const QString &text, const VersionPlaces &places);
    void versionLine(const QString &text, const Place &oldPlace, const Place &newPlace) override
    {
        versionLine(text, VersionPlaces{oldPlace, newPlace});
    }
    void progress(const RunProgress &progress) override;
    // A finding's line end: the pane numbers it and marks it when accepted.
    void endFindingLine(const Place &place, bool accepted) override;

private:
    std::shared_ptr<WriteQueue> queue_;
    quint64 generation_;
    int findings_ = 0;
};

// A sink for the window's own thread, for its short replies: every write
// shows at once. Long work writes through a QueuedSink from a worker.
class WindowSink : public ReportSink {
public:
    explicit WindowSink(ReportPane &pane) : pane_(pane) {}
    void write(const QString &text, const Place &place) override;

private:
    ReportPane &pane_;
};

// The text a write shows when it reads the same as plain text: no markup,
// no white space that rich text would collapse, and no entity but the
// escaped "<", ">", "&" and '"'. Nothing for any other write, which the pane
// reads as rich text.
std::optional<QString> plainTextOf(const QString &text);

// True when a write shows nothing but its line break: it is white space
// only (rich text collapses it to nothing at the start of a line).
bool showsNoText(const QString &text);

} // namespace tabrix::app
