#pragma once
// The .xlsx files the program writes, read back for the tests as JSON.
//
// Two readers give the same JSON. openpyxl (tests/support/read_xlsx.py and
// read_report_xlsx.py, run by the build machine's /usr/bin/python3) is the
// independent one, used wherever the build machine's programs run. Where
// they cannot (a Windows test program under Wine never sees a Linux
// program end), the tests' own reader reads the files: the zip archive's
// central directory, zlib's raw inflate and the parts' XML, taking from
// each cell what openpyxl takes.

#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace tabrix::test {

enum class XlsxReader {
    Openpyxl, // the build machine's python3 with openpyxl
    Own,      // the tests' own reader
};

// openpyxl where the build machine's programs run, else the own reader.
XlsxReader usableXlsxReader();

// What a reader made of .xlsx files, or why it could not read them
// (`error` not empty, `json` then empty).
struct XlsxJson {
    QJsonDocument json;
    QString error;
};

// The files as read_xlsx.py prints them: an array with, for each file,
// {"file", "sheets": [{"name", "rows": [[[type, value], ...], ...]}]}.
// Types: "s" text, "n" number, "b" logical value, "e" none (an empty
// cell), "f" formula.
XlsxJson readWorkbooks(const QStringList &paths, XlsxReader reader = usableXlsxReader());

// A findings report as read_report_xlsx.py prints it: "sheets", "active",
// "freeze", "autofilter" and "widths" of the findings sheet, its "rows"
// ({"values", "target", "location"} of the place cell's link) and the
// "counts" sheet's rows.
XlsxJson readFindingsReport(const QString &path, XlsxReader reader = usableXlsxReader());

} // namespace tabrix::test
