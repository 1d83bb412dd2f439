/*
 * Prints report text to a C stream in one of three modes: raw text, rendered text for a person, or
 * one JSON object per line. Text arrives in pieces and an end-of-line call closes them; JSON
 * pieces gather in `line_` until then, while the other modes print at once. One mutex guards the
 * stream and this state: the writing and line-ending calls take it, and the private printing
 * helpers rely on their caller holding it.
 */
#include "output_sinks.h"

#include "json_text.h"
#include "rich_text.h"

#include <string>

namespace tabrix::cli {

void appendMember(std::string &out, const char *name, const QString &value, bool present)
{
    // Each member brings its own leading separator, so members can be chained after an earlier
    // one; the first in an object needs it cut off.
    out += ", \"";
    out += name;
    out += "\": ";
    if (present)
        appendJsonString(out, value);
    else
        out += "null";
}

namespace {

void appendMember(std::string &out, const char *name, int value, bool present)
{
    out += ", \"";
    out += name;
    out += "\": ";
    out += present ? std::to_string(value) : std::string("null");
}

} // namespace

QString quietPlace(const Place &place, bool ansi, bool accepted)
{
    QString described = showControls(place.describe());
    if (described.isEmpty())
        return {};
    if (accepted)
        described += acceptedMark();
    if (ansi)
        return QStringLiteral("  \x1b[2m") + described + QStringLiteral("\x1b[0m");
    return QStringLiteral("  ") + described;
}

void appendPlaceMembers(std::string &out, const Place &place)
{
    // Unset parts become null so that the set of members stays the same: row 0 and column -1 give
    // null, while column 0 is a real column.
    appendMember(out, "workbook", place.workbook, !place.workbook.isEmpty());
    appendMember(out, "sheet", place.sheet, place.hasSheet());
    appendMember(out, "sheet_index", place.sheetIndex, place.hasSheet());
    appendMember(out, "row", place.row, place.row > 0);
    appendMember(out, "column", columnLetters(place.column), place.column >= 0);
}

std::string placeObject(const Place &place)
{
    std::string members;
    appendPlaceMembers(members, place);
    std::string object(1, '{');
    object.append(members, 2); // the members begin with ", "
    object += '}';
    return object;
}

StreamSink::~StreamSink()
{
    // A last write without an end-of-line call still gets its newline. The stream is flushed but
    // left open.
    std::lock_guard lock(mutex_);
    finishHumanWrite();
    std::fflush(out_);
}

void StreamSink::emit(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
}

void StreamSink::finishHumanWrite()
{
    if (humanWriteOpen_) {
        std::fputc('\n', out_);
        humanWriteOpen_ = false;
    }
}

void StreamSink::write(const QString &text, const Place &)
{
    std::lock_guard lock(mutex_);
    switch (mode_) {
    case OutputMode::Raw:
        // Exactly the write; only a lone surrogate, which UTF-8 cannot
        // carry, is written as the other outputs show it.
        emit(showLoneSurrogates(text));
        break;
    case OutputMode::Human:
        finishHumanWrite();
        emit(renderWrite(text, ansi_, Controls::Show));
        // The newline is held back until the next call, so that an end of line can still add the
        // place beside the text: "A" followed by endLine prints "A", two spaces and the place, a
        // newline, then an empty line.
        humanWriteOpen_ = true;
        break;
    case OutputMode::Json:
        line_.add(text);
        break;
    }
}

void StreamSink::endLine(const Place &place)
{
    endLineMarked(place, Acceptance::NotAFinding);
}

void StreamSink::endFindingLine(const Place &place, bool accepted)
{
    endLineMarked(place, accepted ? Acceptance::Accepted : Acceptance::New);
}

void StreamSink::endLineMarked(const Place &place, Acceptance acceptance)
{
    std::lock_guard lock(mutex_);
    switch (mode_) {
    case OutputMode::Raw:
        emit(QStringLiteral("\n"));
        break;
    case OutputMode::Human:
        // The line end is a write of whitespace: it shows as an empty line.
        emit(quietPlace(place, ansi_, acceptance == Acceptance::Accepted));
        finishHumanWrite();
        std::fputc('\n', out_);
        break;
    case OutputMode::Json:
        emitJsonLine(place, false, acceptance);
        break;
    }
}

void StreamSink::failureLine(const QString &text)
{
    if (mode_ != OutputMode::Json) {
        // Called before the mutex is taken, since write() and the end-of-line calls lock it
        // themselves.
        ReportSink::failureLine(text);
        return;
    }
    std::lock_guard lock(mutex_);
    // Pieces of an unfinished line are dropped, so the failure text stands alone in its object.
    line_.clear();
    line_.add(text);
    emitJsonLine(Place{}, true);
}

void StreamSink::emitJsonLine(const Place &place, bool failure, Acceptance acceptance)
{
    std::string out = "{\"text\": ";
    appendJsonString(out, line_.text);
    out += ", \"markup\": ";
    appendJsonString(out, line_.markup);
    appendPlaceMembers(out, place);
    // A line that is not a finding carries no `accepted` member at all, which a reader can tell
    // apart from false.
    if (acceptance != Acceptance::NotAFinding)
        out += acceptance == Acceptance::Accepted ? ", \"accepted\": true" : ", \"accepted\": false";
    if (failure)
        out += ", \"failure\": true";
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), out_);
    line_.clear();
}

} // namespace tabrix::cli
