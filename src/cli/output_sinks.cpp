/*
 * Writes report lines to a C stream in one of three modes. Raw output passes each write on at
 * once, human output holds back the line break so that endLine can add the place, and JSON output
 * gathers writes until endLine or failureLine emits one object. The public methods of the sink
 * lock mutex_ and the private helpers expect it to be held. The free functions build the place
 * texts and JSON members that the diff output also uses.
 */
#include "output_sinks.h"

#include "json_text.h"
#include "rich_text.h"

#include <string>

namespace tabrix::cli {

// The leading comma suits any member but an object's first; placeObject cuts it off there.
void appendMember(std::string &out, const char *name, const QString &value, bool present)
{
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

QString quietPlace(const Place &place, bool ansi)
{
    const QString described = showControls(place.describe());
    if (described.isEmpty())
        return {};
    if (ansi)
        return QStringLiteral("  \x1b[2m") + described + QStringLiteral("\x1b[0m");
    return QStringLiteral("  ") + described;
}

void appendPlaceMembers(std::string &out, const Place &place)
{
    appendMember(out, "workbook", place.workbook, !place.workbook.isEmpty());
    appendMember(out, "sheet", place.sheet, place.hasSheet());
    appendMember(out, "sheet_index", place.sheetIndex, place.hasSheet());
    // Rows count from 1 and columns from 0, so row 0 means unknown while column 0 is a real
    // column.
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

// Ends a write still waiting for its place and flushes; the stream itself stays open for its
// owner.
StreamSink::~StreamSink()
{
    std::lock_guard lock(mutex_);
    finishHumanWrite();
    std::fflush(out_);
}

void StreamSink::emit(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out_);
}

// Callers hold mutex_, which is not recursive, so this must not lock it again.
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
        // A further write means that no place will follow the previous one, so its line break is
        // due now.
        finishHumanWrite();
        emit(renderWrite(text, ansi_, Controls::Show));
        humanWriteOpen_ = true;
        break;
    case OutputMode::Json:
        // The pane shows every write on a line of its own.
        if (lineWrites_++ > 0)
            lineText_ += QLatin1Char('\n');
        // Markup is joined directly but text with a line break: writes "a" and "b" give markup
        // "ab" and text "a\nb". The count, unlike a test for empty text, still sees a write that
        // rendered to nothing.
        lineMarkup_ += text;
        lineText_ += renderWrite(text, false);
        break;
    }
}

void StreamSink::endLine(const Place &place)
{
    std::lock_guard lock(mutex_);
    switch (mode_) {
    case OutputMode::Raw:
        emit(QStringLiteral("\n"));
        break;
    case OutputMode::Human:
        // The line end is a write of whitespace: it shows as an empty line.
        emit(quietPlace(place, ansi_));
        // With a write open, this ends its line and the fputc below adds the empty one; with none
        // open, just one line break is written.
        finishHumanWrite();
        std::fputc('\n', out_);
        break;
    case OutputMode::Json:
        emitJsonLine(place, false);
        break;
    }
}

void StreamSink::failureLine(const QString &text)
{
    // The base is called before locking because write and endLine take mutex_ themselves; calling
    // them with it held would deadlock.
    if (mode_ != OutputMode::Json) {
        ReportSink::failureLine(text);
        return;
    }
    std::lock_guard lock(mutex_);
    lineMarkup_ = text;
    lineText_ = renderWrite(text, false);
    lineWrites_ = 1;
    emitJsonLine(Place{}, true);
}

// Needs mutex_ held, and clears the gathered line so that the next write starts a new one.
void StreamSink::emitJsonLine(const Place &place, bool failure)
{
    std::string out = "{\"text\": ";
    appendJsonString(out, lineText_);
    out += ", \"markup\": ";
    appendJsonString(out, lineMarkup_);
    appendPlaceMembers(out, place);
    if (failure)
        out += ", \"failure\": true";
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), out_);
    lineMarkup_.clear();
    lineText_.clear();
    lineWrites_ = 0;
}

} // namespace tabrix::cli
