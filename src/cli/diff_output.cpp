/*
 * Formats a finished diff as one string, either indented text or JSON lines, and leaves the
 * printing to the caller. Both forms keep the order of the differences, and the text form relies
 * on it to put one heading above each group. JSON places are built with the report sinks' helpers,
 * so both outputs use the same member names.
 */
#include "diff_output.h"

#include "json_text.h"
#include "output_sinks.h"
#include "rich_text.h"

namespace tabrix::cli {

namespace {

// Cell texts and sheet names go to a terminal: their control characters
// are shown, not sent.
QString shown(const QString &text)
{
    return showControls(showLoneSurrogates(text));
}

// Both places of a difference, the old one first, each named; their
// control characters are shown.
QString bothPlaces(const diff::Difference &d, bool ansi)
{
    QString out;
    const auto add = [&](const char16_t *side, const std::optional<Place> &place) {
        if (place && !place->isEmpty())
            out += QStringLiteral("  ") + QString::fromUtf16(side) + showControls(place->describe());
    };
    add(u"旧", d.oldPlace);
    add(u"新", d.newPlace);
    // The colour codes are added after showControls, which would otherwise turn them into visible
    // text; with no place to show, none are written.
    if (ansi && !out.isEmpty())
        return QStringLiteral("\x1b[2m") + out + QStringLiteral("\x1b[0m");
    return out;
}

// Starts with a comma, so another member must already stand in the object. A missing place is
// written as null rather than left out, which gives every difference the same members.
void appendOptionalPlace(std::string &out, const char *name, const std::optional<Place> &place)
{
    out += ", \"";
    out += name;
    out += "\": ";
    out += place ? placeObject(*place) : std::string("null");
}

} // namespace

QString diffText(const diff::VersionDiff &diff, bool ansi)
{
    QString out;
    const QString *form = nullptr;
    for (const diff::Difference &d : diff.differences) {
        if (!form || *form != d.form) {
            out += diff::formHeading(d.form) + QLatin1Char('\n');
            form = &d.form;
        }
        out += QStringLiteral("  ") + shown(diff::describe(d)) + bothPlaces(d, ansi) + QLatin1Char('\n');
    }
    if (diff.differences.empty())
        out += QStringLiteral("两个版本没有差别\n");
    else
        out += QStringLiteral("共有%1处差别\n").arg(diff.differences.size());
    return out;
}

std::string diffJson(const diff::VersionDiff &diff)
{
    std::string out;
    for (const diff::Difference &d : diff.differences) {
        out += "{\"form\": ";
        appendJsonString(out, d.form);
        out += ", \"change\": ";
        appendJsonString(out, diff::changeName(d.change));
        out += ", \"key\": ";
        appendJsonString(out, d.key);
        // The separate flag keeps an empty text apart from a missing one: an empty oldText gives
        // "old": "", while no oldText gives "old": null.
        appendMember(out, "field", d.field.value_or(QString()), d.field.has_value());
        appendMember(out, "old", d.oldText.value_or(QString()), d.oldText.has_value());
        appendMember(out, "new", d.newText.value_or(QString()), d.newText.has_value());
        appendOptionalPlace(out, "old_place", d.oldPlace);
        appendOptionalPlace(out, "new_place", d.newPlace);
        out += "}\n";
    }
    return out;
}

} // namespace tabrix::cli
