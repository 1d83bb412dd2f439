#include "report_pane.h"

#include "path_kind.h"
#include "platform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QTextBlock>
#include <QThread>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace tabrix::app {

namespace {

// The place of the write shown in one block, and both places of a
// comparison's line.
class PlaceData : public QTextBlockUserData {
public:
    PlaceData(Place place, std::optional<VersionPlaces> versions)
        : place(std::move(place)), versions(std::move(versions)) {}
    Place place;
    std::optional<VersionPlaces> versions;
};

const PlaceData *placeDataOf(const QTextDocument &document, int blockNumber)
{
    return dynamic_cast<const PlaceData *>(document.findBlockByNumber(blockNumber).userData());
}

QString describedOrNone(const Place &place)
{
    return place.isEmpty() ? QStringLiteral("（无）") : place.describe();
}

// The characters of the entities that escaped report lines hold, which rich
// text reads as those characters.
constexpr std::pair<QLatin1String, QChar> kPlainEntities[] = {
    {QLatin1String("&lt;"), QLatin1Char('<')},
    {QLatin1String("&gt;"), QLatin1Char('>')},
    {QLatin1String("&amp;"), QLatin1Char('&')},
    {QLatin1String("&quot;"), QLatin1Char('"')},
};

} // namespace

std::optional<QString> plainTextOf(const QString &text)
{
    QString plain;
    plain.reserve(text.size());
    QChar before = QLatin1Char(' ');
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('<'))
            return std::nullopt;
        if (c.isSpace() && (c != QLatin1Char(' ') || before == QLatin1Char(' ')))
            return std::nullopt;
        before = c;
        if (c != QLatin1Char('&')) {
            plain += c;
            continue;
        }
        const auto entity = std::find_if(std::begin(kPlainEntities), std::end(kPlainEntities), [&](const auto &e) {
            return QStringView(text).mid(i, e.first.size()) == e.first;
        });
        if (entity == std::end(kPlainEntities))
            return std::nullopt;
        plain += entity->second;
        i += entity->first.size() - 1;
    }
    if (before == QLatin1Char(' '))
        return std::nullopt;
    return plain;
}

namespace {

// The folder of a version's workbook as the line's tool tip names it: its
// name, or its whole path where both versions' folders have the same name.
QString versionFolder(const Place &place, const Place &other)
{
    if (place.workbook.isEmpty())
        return {};
    const QDir folder = QFileInfo(place.workbook).dir();
    const bool sameName = !other.workbook.isEmpty() && QFileInfo(other.workbook).dir().dirName() == folder.dirName();
    return QStringLiteral("（%1）").arg(sameName ? platform::native_path(folder.absolutePath()) : folder.dirName());
}

} // namespace

QString VersionPlaces::describe() const
{
    // The versions' workbooks usually have the same names: their folders
    // tell them apart.
    return QStringLiteral("旧%1：%2\n新%3：%4")
        .arg(versionFolder(oldPlace, newPlace), describedOrNone(oldPlace), versionFolder(newPlace, oldPlace),
             describedOrNone(newPlace));
}

bool showsNoText(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace() || c == QChar::Nbsp)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

QStringList showablePieces(const QString &text, int pieceChars)
{
    if (text.size() <= pieceChars)
        return {text};
    QStringList pieces;
    int depth = 0;
    int cut = 0;
    const QLatin1String lineBreak("<br>");
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('<'))
            continue;
        if (QStringView(text).mid(i, 4).compare(lineBreak, Qt::CaseInsensitive) == 0) {
            if (depth == 0 && i + 4 - cut >= pieceChars) {
                pieces << text.mid(cut, i + 4 - cut);
                cut = i + 4;
            }
            i += 3;
        } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('/')) {
            if (--depth < 0)
                return {text}; // not markup that can be followed
        } else if (i + 1 < text.size() && text[i + 1].isLetter()) {
            ++depth;
        }
    }
    if (cut < text.size())
        pieces << text.mid(cut);
    return pieces;
}

void WriteQueue::post(quint64 generation, const QString &text, const Place &place,
                      const std::optional<VersionPlaces> &versions)
{
    if (!isCurrent(generation))
        return;
    // Cut here, on the writing thread, so that the window appends a long
    // write in steps and stays responsive meanwhile.
    const QStringList pieces = showablePieces(text);
    const std::lock_guard lock(mutex_);
    for (int i = 0; i < pieces.size(); ++i)
        items_.push_back({generation, pieces[i], place, i + 1 == pieces.size(), versions, std::nullopt});
}

void WriteQueue::postProgress(quint64 generation, const RunProgress &progress)
{
    if (!isCurrent(generation))
        return;
    const std::lock_guard lock(mutex_);
    items_.push_back({generation, QString(), Place{}, true, std::nullopt, progress});
}

void WriteQueue::postFindingEnd(quint64 generation, const Place &place, int finding, bool accepted)
{
    if (!isCurrent(generation))
        return;
    const std::lock_guard lock(mutex_);
    items_.push_back({generation, QStringLiteral("\n"), place, true, std::nullopt, std::nullopt, finding, accepted});
}

std::deque<PendingWrite> WriteQueue::takeAll()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(items_, {});
}

bool WriteQueue::isEmpty() const
{
    const std::lock_guard lock(mutex_);
    return items_.empty();
}

quint64 WriteQueue::newGeneration()
{
    const std::lock_guard lock(mutex_);
    items_.clear();
    return ++generation_;
}

void WriteQueue::discard()
{
    const std::lock_guard lock(mutex_);
    items_.clear();
}

// ---------------------------------------------------------------------------

ReportPane::ReportPane(QWidget *parent) : QPlainTextEdit(parent)
{
    // A read-only pane has nothing to undo; keeping undo steps would cost
    // time and memory on every write.
    document()->setUndoRedoEnabled(false);
    // Read-only, yet the keyboard moves a cursor and selects, so that a
    // line can be picked (and copied, or opened with Enter) without a mouse.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    drainTimer_.setSingleShot(true);
    connect(&drainTimer_, &QTimer::timeout, this, &ReportPane::drain);
    drainTimer_.start(kDrainIntervalMs);
}

void ReportPane::drain()
{
    std::deque<PendingWrite> fresh = queue_->takeAll();
    for (PendingWrite &w : fresh)
        backlog_.push_back(std::move(w));
    if (!backlog_.empty())
        appendBatch(backlog_, true);
    // A backlog left over means more is waiting: come back soon, but after
    // the window has handled its input.
    drainTimer_.start(backlog_.empty() ? kDrainIntervalMs : 1);
}

void ReportPane::flushPending()
{
    std::deque<PendingWrite> fresh = queue_->takeAll();
    for (PendingWrite &w : fresh)
        backlog_.push_back(std::move(w));
    if (!backlog_.empty())
        appendBatch(backlog_, false);
}

void ReportPane::appendBatch(std::deque<PendingWrite> &writes, bool withinBudget)
{
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int firstChanged = cursor.blockNumber();
    cursor.beginEditBlock();
    while (!writes.empty()) {
        const PendingWrite &w = writes.front();
        const bool large = w.text.size() > 1024;
        if (queue_->isCurrent(w.generation)) {
            if (w.progress)
                emit runProgress(*w.progress);
            else
                appendWrite(cursor, w);
        }
        writes.pop_front();
        // The clock is read only every few short writes: it costs more than
        // a short write does.
        if (withinBudget && (large || writes.size() % 64 == 0) && clock.elapsed() >= kDrainBudgetMs)
            break;
    }
    cursor.endEditBlock();
    if (!lineTests_.empty())
        applyLineTestsFrom(firstChanged);
    setTextCursor(cursor);
    ensureCursorVisible();
    emit findingsChanged();
}

void ReportPane::appendWrite(QTextCursor &cursor, const PendingWrite &write)
{
    // A byte of a file name that is no UTF-8 shows as \xff, as on the
    // command line.
    const QString text = with_visible_name_bytes(write.text);
    const Place &place = write.place;
    // Every write shows its text as rich text, then a line break. A report
    // line (its text, then a line end that shows nothing) is kept as one
    // block: the text ends in a line separator and the line end's break
    // closes the block. Fewer blocks make a long report quicker to lay out.
    if (showsNoText(text)) {
        if (write.finding >= 0)
            noteFinding(cursor.blockNumber(), write.finding, write.accepted);
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        return;
    }
    if (cursor.block().length() == 1 && (!place.isEmpty() || write.versions)) // the block is still empty
        cursor.block().setUserData(new PlaceData(place, write.versions));
    if (!write.endsWrite) {
        // A piece of a long write ends in a line break that no element
        // encloses: it becomes a block break, which reads the same and keeps
        // every block short to lay out.
        cursor.insertHtml(colours_.forDisplay(text.chopped(4)));
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        return;
    }
    if (const std::optional<QString> plain = plainTextOf(text))
        cursor.insertText(*plain, QTextCharFormat());
    else
        cursor.insertHtml(colours_.forDisplay(text));
    if (write.endsWrite)
        cursor.insertText(QString(QChar::LineSeparator), QTextCharFormat());
}

void ReportPane::appendNow(const QString &text, const Place &place)
{
    std::deque<PendingWrite> one;
    one.push_back({0, text, place, true, std::nullopt, std::nullopt});
    flushPending();
    appendBatch(one, false);
}

void ReportPane::clearPane()
{
    queue_->discard();
    backlog_.clear();
    clear();
    forgetFindings();
    document()->setUndoRedoEnabled(false);
}

quint64 ReportPane::beginRun()
{
    const quint64 generation = queue_->newGeneration();
    backlog_.clear();
    clear();
    forgetFindings();
    document()->setUndoRedoEnabled(false);
    return generation;
}

void ReportPane::setBackgroundPicture(const QString &picture)
{
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: url(%1); color: white;}").arg(picture));
    colours_ = DisplayColours(averageColour(QImage(picture)));
    // Links take the colour of the palette, which is made for a white page.
    document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(colours_.shown(QStringLiteral("blue")).name()));
}

Place ReportPane::placeOfBlock(int blockNumber) const
{
    if (const PlaceData *data = placeDataOf(*document(), blockNumber))
        return data->place;
    return {};
}

std::optional<VersionPlaces> ReportPane::versionPlacesOfBlock(int blockNumber) const
{
    if (const PlaceData *data = placeDataOf(*document(), blockNumber))
        return data->versions;
    return std::nullopt;
}

QString ReportPane::placeTipOfBlock(int blockNumber) const
{
    if (const std::optional<VersionPlaces> versions = versionPlacesOfBlock(blockNumber))
        return versions->describe();
    return placeOfBlock(blockNumber).describe();
}

int ReportPane::blockAt(const QPoint &viewportPos) const
{
    const QTextBlock block = cursorForPosition(viewportPos).block();
    // Only a point over the block's own lines counts, not the margin below
    // the last one.
    const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
    if (!block.isVisible() || viewportPos.y() < box.top() || viewportPos.y() >= box.bottom())
        return -1;
    return block.blockNumber();
}

Place ReportPane::placeAt(const QPoint &viewportPos) const
{
    const int block = blockAt(viewportPos);
    return block < 0 ? Place{} : placeOfBlock(block);
}

bool ReportPane::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int block = blockAt(help->pos());
        const QString tip = block < 0 ? QString() : placeTipOfBlock(block);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

Place ReportPane::placeAtCursor() const
{
    return placeOfBlock(textCursor().blockNumber());
}

bool ReportPane::isFinding(const QTextBlock &line) const
{
    const auto *data = dynamic_cast<const PlaceData *>(line.userData());
    return data && (!data->place.isEmpty() || data->versions);
}

bool ReportPane::keepsLine(const QTextBlock &line) const
{
    if (lineTests_.empty() || !isFinding(line))
        return true;
    for (const auto &[name, test] : lineTests_) {
        if (!test(line))
            return false;
    }
    return true;
}

void ReportPane::setLineTest(const QString &name, LineTest test)
{
    if (test)
        lineTests_[name] = std::move(test);
    else if (lineTests_.erase(name) == 0)
        return;
    applyLineTests();
}

void ReportPane::applyLineTests()
{
    applyLineTestsFrom(0);
    emit findingsChanged();
}

bool ReportPane::applyLineTestsFrom(int first)
{
    QTextDocument &doc = *document();
    int dirtyFrom = -1;
    int dirtyTo = -1;
    for (QTextBlock line = doc.findBlockByNumber(first); line.isValid(); line = line.next()) {
        const bool keep = keepsLine(line);
        if (line.isVisible() == keep)
            continue;
        line.setVisible(keep);
        if (dirtyFrom < 0)
            dirtyFrom = line.position();
        dirtyTo = line.position() + line.length();
    }
    if (dirtyFrom < 0)
        return false;
    // The layout only looks again at the stretch marked.
    doc.markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
    viewport()->update();
    return true;
}

ReportPane::FindingCount ReportPane::findingCount() const
{
    FindingCount count;
    for (QTextBlock line = document()->firstBlock(); line.isValid(); line = line.next()) {
        if (!isFinding(line))
            continue;
        ++count.total;
        if (line.isVisible())
            ++count.shown;
    }
    return count;
}

ReportPane::LineTest ReportPane::containing(const QString &text)
{
    return [text](const QTextBlock &line) { return line.text().contains(text, Qt::CaseInsensitive); };
}

bool ReportPane::goToFinding(int direction)
{
    const QTextDocument &doc = *document();
    const int count = doc.blockCount();
    const int from = textCursor().blockNumber();
    const int step = direction > 0 ? 1 : -1;
    for (int i = 1; i <= count; ++i) {
        const QTextBlock line = doc.findBlockByNumber(((from + step * i) % count + count) % count);
        if (!line.isVisible() || !isFinding(line))
            continue;
        // The selection ends at the line's start, so that scrolling it into
        // view shows where the line begins, however long it is.
        QString text = line.text();
        while (text.endsWith(QChar::LineSeparator))
            text.chop(1);
        QTextCursor select(line);
        select.setPosition(line.position() + int(text.size()));
        select.setPosition(line.position(), QTextCursor::KeepAnchor);
        setTextCursor(select);
        ensureCursorVisible();
        return true;
    }
    return false;
}

QString ReportPane::lineWithPlace(int blockNumber) const
{
    QString text = document()->findBlockByNumber(blockNumber).text();
    text.replace(QChar::LineSeparator, QLatin1Char(' '));
    text = text.trimmed();
    QString place = placeTipOfBlock(blockNumber);
    place.replace(QLatin1Char('\n'), QStringLiteral("  "));
    return place.isEmpty() ? text : text + QStringLiteral("  ") + place;
}

void ReportPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Place place = placeAt(event->pos());
    if (event->button() == Qt::LeftButton && canGoTo(place)) {
        // The click lands in the line; keep its cursor there for Enter.
        setTextCursor(cursorForPosition(event->pos()));
        emit placeActivated(place);
        event->accept();
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

// A link is followed when the left button is pressed and let go on it,
// unless the press started a selection (a press into text already selected
// keeps that selection and still follows the link).
void ReportPane::mousePressEvent(QMouseEvent *event)
{
    pressedLink_ = event->button() == Qt::LeftButton ? anchorAt(event->pos()) : QString();
    selectedAtPress_ = textCursor().hasSelection();
    QPlainTextEdit::mousePressEvent(event);
}

void ReportPane::mouseMoveEvent(QMouseEvent *event)
{
    viewport()->setCursor(anchorAt(event->pos()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}

void ReportPane::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    const QString link = std::exchange(pressedLink_, QString());
    if (event->button() == Qt::LeftButton && !link.isEmpty() && anchorAt(event->pos()) == link &&
        (selectedAtPress_ || !textCursor().hasSelection()))
        emit anchorClicked(QUrl(link));
}

void ReportPane::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        const Place place = placeAtCursor();
        if (canGoTo(place)) {
            emit placeActivated(place);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

QAction *ReportPane::goToAction(const QString &text, const char *objectName, const Place &place, QObject *parent)
{
    auto *goTo = new QAction(text, parent);
    goTo->setObjectName(QLatin1String(objectName));
    goTo->setEnabled(canGoTo(place));
    if (canGoTo(place))
        goTo->setToolTip(place.describe());
    connect(goTo, &QAction::triggered, this, [this, place] { emit placeActivated(place); });
    return goTo;
}

void ReportPane::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu(event->pos());
    const int block = blockAt(event->pos());
    QList<QAction *> goTos{goToAction(goToCellText(), "action_go_to_cell", block < 0 ? Place{} : placeOfBlock(block), menu)};
    // A comparison's line also goes to either version's place.
    if (const std::optional<VersionPlaces> versions = block < 0 ? std::nullopt : versionPlacesOfBlock(block)) {
        goTos << goToAction(goToOldPlaceText(), "action_go_to_old_place", versions->oldPlace, menu)
              << goToAction(goToNewPlaceText(), "action_go_to_new_place", versions->newPlace, menu);
    }
    auto *copy = new QAction(copyWithPlaceText(), menu);
    copy->setObjectName(QStringLiteral("action_copy_with_place"));
    copy->setEnabled(block >= 0 && isFinding(document()->findBlockByNumber(block)));
    connect(copy, &QAction::triggered, this, [this, block] { QGuiApplication::clipboard()->setText(lineWithPlace(block)); });
    goTos << copy;
    if (QAction *finding = findingAction(block, menu))
        goTos << finding;
    QAction *first = menu->actions().value(0);
    menu->insertActions(first, goTos);
    menu->insertSeparator(first);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// ---------------------------------------------------------------------------

void QueuedSink::write(const QString &text, const Place &place)
{
    queue_->post(generation_, text, place);
}

void QueuedSink::endFindingLine(const Place &place, bool accepted)
{
    queue_->postFindingEnd(generation_, place, findings_++, accepted);
}

void QueuedSink::versionLine(const QString &text, const VersionPlaces &places)
{
    queue_->post(generation_, text, places.main(), places);
    endLine(places.main());
}

void QueuedSink::progress(const RunProgress &progress)
{
    queue_->postProgress(generation_, progress);
}

void WindowSink::write(const QString &text, const Place &place)
{
    pane_.appendNow(text, place);
}

} // namespace tabrix::app
