#pragma once
// Sheet check of the command forms 27.1, 27.3 and 27.4: the four header
// fields of one command sheet (injection code, identity domain, data type
// identifier, payload subsystem identifier), their carriage returns and
// spaces, their characters and final "H", and whether the injection code
// agrees with the identifiers.
//
// The same header check opens the event sheet check of form 27.2, with the
// few differences that `HeaderRules` names.
#include "check_context.h"

#include <QString>
#include <QStringList>

namespace tabrix {
struct Workbook;
class SheetGrid;
} // namespace tabrix

namespace tabrix::check_27_134 {

// Checks the header of sheet `sheetIndex`. Uses neither the scope nor the
// form number. Throws Failure for a sheet too short to hold the header, a
// field that cleaning leaves empty where its last character is needed, and an
// identity domain without digits before its last character beside a
// four-segment injection code.
void check(const CheckContext &ctx, int sheetIndex);

// Where the header checks of the two kinds of command sheet differ.
struct HeaderRules {
    // An empty injection code is reported rather than passed over.
    bool reportEmptyCode = false;
    // A space line quotes its field with the spaces still in it.
    bool quoteSpacesBeforeRemoval = false;
    // The identifiers' characters before the final "H" must be upper-case
    // hexadecimal digits; the agreement with the injection code needs that
    // of the identity domain. Without it the identity domain is read in
    // either letter case, and a domain that cannot be read ends the run.
    bool strictIdentifiers = true;
};

// The header of forms 27.1, 27.3 and 27.4, and that of form 27.2.
inline constexpr HeaderRules kCommandHeader{false, false, true};
inline constexpr HeaderRules kEventHeader{true, true, false};

// The header check of one sheet. Returns false when the sheet is done: it is
// not 47 columns wide, or a header field is empty. Findings of the header
// itself do not end the sheet.
bool checkHeader(ReportSink &sink, const SheetGrid &grid, int sheetIndex, const HeaderRules &rules);

} // namespace tabrix::check_27_134
