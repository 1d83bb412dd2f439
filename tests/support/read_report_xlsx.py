#!/usr/bin/python3
"""Reads a findings report (.xlsx) with openpyxl and prints one JSON object:
the sheet names, the findings sheet's frozen cell, autofilter and column
widths, each of its rows with its values and the place cell's link (target
and location), and the rows of the counts sheet."""
import json
import sys

import openpyxl


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    counts, findings = book.worksheets[0], book.worksheets[1]
    rows = []
    for row in findings.iter_rows():
        link = row[4].hyperlink
        rows.append({
            "values": ["" if c.value is None else c.value for c in row],
            "target": link.target if link is not None and link.target else "",
            "location": link.location if link is not None and link.location else "",
        })
    json.dump({
        "sheets": book.sheetnames,
        "active": book.active.title,
        "freeze": findings.freeze_panes,
        "autofilter": findings.auto_filter.ref,
        "widths": {k: d.width for k, d in findings.column_dimensions.items()},
        "rows": rows,
        "counts": [list(r) for r in counts.iter_rows(values_only=True)],
    }, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
