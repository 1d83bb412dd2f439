#!/usr/bin/python3
"""Reads .xlsx files with openpyxl (an independent reader) and prints, for
each file given, one JSON object: {"file", "sheets": [{"name", "rows"}]}.
Every cell is [type, value]: "s" for a text, "n" for a number, "b" for a
logical value, "e" for none (an empty cell), as openpyxl sees it."""
import json
import sys

import openpyxl

KINDS = {"s": "s", "n": "n", "b": "b", "d": "d", "e": "e"}


def cell(c):
    if c.value is None:
        return ["e", None]
    return [KINDS.get(c.data_type, c.data_type), c.value if c.data_type != "d" else str(c.value)]


def main():
    out = []
    for path in sys.argv[1:]:
        book = openpyxl.load_workbook(path)
        sheets = []
        for ws in book.worksheets:
            sheets.append({"name": ws.title, "rows": [[cell(c) for c in row] for row in ws.iter_rows()]})
        out.append({"file": path, "sheets": sheets})
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
