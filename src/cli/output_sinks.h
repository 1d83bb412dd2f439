#pragma once
// The report sinks of the command line: the writes exactly (--raw), the
// lines as a person reads them with their places, or one JSON object per
// line (--json).
#include "report.h"
#include "rich_text.h"

#include <QString>
#include <cstdio>
#include <mutex>
#include <string>

namespace tabrix::cli {

enum class OutputMode { Human, Raw, Json };

// A place in the quiet form that follows a finding on its line ("  ‹…›",
// then "（已接受）" for an accepted finding), dimmed on a terminal; "" for
// an empty place. Control characters of sheet names are shown, not sent.
QString quietPlace(const Place &place, bool ansi, bool accepted = false);
// The mark of an accepted finding after its place.
inline QString acceptedMark() { return QStringLiteral("（已接受）"); }
// One text member of a JSON object (`, "name": "…"`), null when not present.
void appendMember(std::string &out, const char *name, const QString &value, bool present);
// The place members of a JSON object (`, "workbook": …, "column": …`), null
// where unknown.
void appendPlaceMembers(std::string &out, const Place &place);
// The place as a JSON object of those members.
std::string placeObject(const Place &place);

class StreamSink : public ReportSink {
public:
    // `ansi`: terminal colours in human output.
    StreamSink(FILE *out, OutputMode mode, bool ansi) : out_(out), mode_(mode), ansi_(ansi) {}
    ~StreamSink() override;

    void write(const QString &text, const Place &place) override;
    void endLine(const Place &place) override;
    void endFindingLine(const Place &place, bool accepted) override;
    void failureLine(const QString &text) override;

private:
    // A finding's line says whether it is accepted; other lines say nothing.
    enum class Acceptance { NotAFinding, New, Accepted };
    void endLineMarked(const Place &place, Acceptance acceptance);
    void emit(const QString &text);
    void emitJsonLine(const Place &place, bool failure, Acceptance acceptance = Acceptance::NotAFinding);
    void finishHumanWrite();

    std::mutex mutex_;
    FILE *out_;
    OutputMode mode_;
    bool ansi_;
    // Human output: a write whose line break is still to come, so that the
    // line's place can stand on the same line.
    bool humanWriteOpen_ = false;
    // JSON output: the writes of the line being built.
    LineWrites line_;
};

} // namespace tabrix::cli
