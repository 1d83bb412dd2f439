#pragma once
// The records of one form as a version comparison sees them: each with the
// code that identifies it and its fields as cell texts, read the way the
// checks read the form.
#include "report.h"
#include "workbook.h"

#include <QString>
#include <vector>

namespace tabrix::diff {

struct RecordField {
    QString name; // column label, or the name of a header field
    QString text; // cell text, as the checks quote it
    CellRef cell;
};

struct FormRecord {
    // The identifying code as read: texts without spaces and line breaks,
    // within its packet or command ("P01 › TMZ105/1"). Codes may repeat.
    QString key;
    int sheet = 0; // index of its sheet in the workbook
    CellRef at;    // its row (tables), or its code's cell (sheet headers)
    std::vector<RecordField> fields;
};

// True for the forms whose records can be read for a comparison.
bool comparableForm(const QString &form);

// Every record of the form's workbook in sheet and row order. Sheets that
// are not form sheets (not 47 columns wide) hold no records; a sheet whose
// table is missing contributes its header only.
std::vector<FormRecord> readFormRecords(const QString &form, const Workbook &wb);

} // namespace tabrix::diff
