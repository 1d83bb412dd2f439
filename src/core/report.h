#pragma once
// The report sink: everything the program tells its user is a sequence of
// writes. A report line is a write of its text followed by the line end, a
// write of "\n" of its own.
//
// Every line may carry a place: the workbook, sheet, Excel row and column it
// speaks of. The place never changes what is written; sinks show it beside
// the line (terminal, tool tip) or hand it to scripts (JSON). The sink keeps
// the place of the work in progress: dispatchers set the workbook and sheet
// with `PlaceScope`, and a check adds the row (and column) of the record or
// cell that a finding is about.
#include <QString>
#include <QStringList>

namespace tabrix {

// One cell or row of a sheet as Excel shows it: `row` 1-based (grid row r is
// Excel row r + 2), `column` 0-based (0 = A). 0 and -1 mean "not known".
struct CellRef {
    int row = 0;
    int column = -1;

    static CellRef gridCell(int gridRow, int column) { return {gridRow + 2, column}; }
    static CellRef gridRowOnly(int gridRow) { return {gridRow + 2, -1}; }
};

// Excel column letters of a 0-based column: 0 -> "A", 26 -> "AA"; "" for -1.
QString columnLetters(int column);

struct Place {
    QString workbook;    // absolute path, native separators; "" when unknown
    QString sheet;       // sheet name
    int sheetIndex = -1; // 0-based index in workbook order; -1 when unknown
    int row = 0;         // Excel row, 1-based; 0 when unknown
    int column = -1;     // 0-based column; -1 when unknown

    bool isEmpty() const { return workbook.isEmpty() && sheetIndex < 0 && row <= 0; }
    bool hasSheet() const { return sheetIndex >= 0; }
    // This place narrowed to a row or cell of its sheet (unknown parts of
    // `cell` leave the place as it is).
    Place at(CellRef cell) const;
    // "M14" with a column, "第14行" with a row only, "" without a row.
    QString cellName() const;
    // The place in a quiet one-line form for people:
    // "‹file.xls › sheet (2) › M14›"; "" for an empty place.
    QString describe() const;

    friend bool operator==(const Place &, const Place &) = default;
};

// Where a check run stands: step `step` of `steps` (1-based), which checks
// the forms `forms` (one form, or the forms of a joint check). A run that
// has ended is reported with no steps.
struct RunProgress {
    int step = 0;
    int steps = 0;
    QStringList forms;

    bool ended() const { return steps == 0; }
    friend bool operator==(const RunProgress &, const RunProgress &) = default;
};

// How a run's progress reads in a status bar: "正在检查25单（3/8）", and for
// a joint check "正在检查29、30单联合检查（9/10）".
QString run_progress_text(const RunProgress &progress);

class ReportSink {
public:
    virtual ~ReportSink() = default;

    // One write with the place of the line it belongs to. Must be safe to
    // call from any thread; writes keep their order per thread.
    virtual void write(const QString &text, const Place &place) = 0;
    // The end of a report line. A sink that only shows writes sees it as the
    // write of "\n"; a sink that groups writes into lines knows the line is
    // complete.
    virtual void endLine(const Place &place) { write(QStringLiteral("\n"), place); }
    // The description of a failure that ended the run, as its last line.
    virtual void failureLine(const QString &text) { line(text, Place{}); }
    // The end of a finding's line, for sinks that mark findings their users
    // have accepted; the others see it as any line end.
    virtual void endFindingLine(const Place &place, bool accepted)
    {
        (void)accepted;
        endLine(place);
    }
    // The dispatcher names the form of a workbook before any line about it,
    // so that findings can be told by form. Shows nothing.
    virtual void workbookForm(const QString &path, const QString &form)
    {
        (void)path;
        (void)form;
    }
    // Where the run stands, for a sink that shows it beside the lines (the
    // window's status bar). It is no write: the lines stay as they are.
    virtual void progress(const RunProgress &) {}
    // A comparison's line with the places of both versions (either may be
    // empty, when only one version has it); a sink that keeps one place
    // keeps the new version's, else the old one's.
    virtual void versionLine(const QString &text, const Place &oldPlace, const Place &newPlace)
    {
        line(text, newPlace.isEmpty() ? oldPlace : newPlace);
    }

    // A report line at the place of the work in progress.
    void line(const QString &text) { line(text, context_); }
    // A report line about a row or cell of the sheet at work.
    void line(const QString &text, CellRef cell) { line(text, context_.at(cell)); }
    // A report line at a place of its own (joint checks, other workbooks).
    void line(const QString &text, const Place &place)
    {
        write(text, place);
        endLine(place);
    }
    // A report line with no place (banners, separators, tables).
    void plainLine(const QString &text) { line(text, Place{}); }

    // Lines written in pieces: each piece a write, then `endPiecedLine`.
    void piece(const QString &text) { write(text, context_); }
    void endPiecedLine() { endLine(context_); }

    // The place of the work in progress.
    const Place &context() const { return context_; }

private:
    friend class PlaceScope;
    Place context_;
};

// Sets the place of the work in progress for as long as it lives, then puts
// the previous one back (also when a failure passes through).
class PlaceScope {
public:
    // The whole workbook at `workbook`: no sheet, no row.
    PlaceScope(ReportSink &sink, const QString &workbook)
        : PlaceScope(sink, Place{workbook, {}, -1, 0, -1}) {}
    // One sheet of the workbook at work.
    PlaceScope(ReportSink &sink, int sheetIndex, const QString &sheetName)
        : PlaceScope(sink, Place{sink.context().workbook, sheetName, sheetIndex, 0, -1}) {}
    // A row or cell of the sheet at work: lines written meanwhile, also by
    // helpers that know nothing of places, carry it. Only the row and column
    // change and come back: a check sets one for record after record, and
    // the workbook and sheet texts stay untouched (no reference counts
    // shared with other threads' work).
    PlaceScope(ReportSink &sink, CellRef cell)
        : sink_(sink), savedRow_(sink.context_.row), savedColumn_(sink.context_.column)
    {
        if (cell.row > 0)
            sink_.context_.row = cell.row;
        if (cell.column >= 0)
            sink_.context_.column = cell.column;
    }
    PlaceScope(ReportSink &sink, const Place &place)
        : sink_(sink), saved_(sink.context_), wholePlace_(true)
    {
        sink_.context_ = place;
    }
    ~PlaceScope()
    {
        if (wholePlace_) {
            sink_.context_ = saved_;
        } else {
            sink_.context_.row = savedRow_;
            sink_.context_.column = savedColumn_;
        }
    }
    PlaceScope(const PlaceScope &) = delete;
    PlaceScope &operator=(const PlaceScope &) = delete;

private:
    ReportSink &sink_;
    Place saved_; // the whole place, for a scope that set one
    int savedRow_ = 0;
    int savedColumn_ = -1;
    bool wholePlace_ = false;
};

} // namespace tabrix
