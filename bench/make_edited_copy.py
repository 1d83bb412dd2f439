#!/usr/bin/python3
"""Writes a copy of an IDS folder with a number of scattered cells edited,
for the version-comparison benchmark (python3-xlrd, python3-xlwt).

Every workbook is read with xlrd and written again with xlwt, cell by cell,
so cell texts stay as they were (the generated folders hold texts only);
EDITS cells below each sheet's header, spread over the workbooks at random
with a fixed seed, get "X" appended. Prints the edited places.

usage: make_edited_copy.py FOLDER OUTDIR [EDITS]
  EDITS  cells to edit (default 100)
"""
import os
import random
import sys

import xlrd
import xlwt

FIRST_EDIT_ROW = 9  # 0-based: Excel row 10, below every form's header


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    src, out = argv[1], argv[2]
    edits = int(argv[3]) if len(argv) > 3 else 100
    os.makedirs(out, exist_ok=True)
    names = sorted(n for n in os.listdir(src) if n.lower().endswith("xls"))
    books = {n: xlrd.open_workbook(os.path.join(src, n)) for n in names}

    # Candidate cells: every text cell below the headers, of every sheet.
    rng = random.Random(17)
    chosen = set()
    while len(chosen) < edits:
        name = rng.choice(names)
        book = books[name]
        s = rng.randrange(book.nsheets)
        sheet = book.sheet_by_index(s)
        if sheet.nrows <= FIRST_EDIT_ROW + 2:
            continue
        r = rng.randrange(FIRST_EDIT_ROW, sheet.nrows - 1)
        c = rng.randrange(sheet.ncols)
        if sheet.cell_type(r, c) == xlrd.XL_CELL_TEXT and sheet.cell_value(r, c).strip():
            chosen.add((name, s, r, c))

    for name in names:
        book = books[name]
        wb = xlwt.Workbook(encoding="utf-8")
        for s in range(book.nsheets):
            sheet = book.sheet_by_index(s)
            ws = wb.add_sheet(sheet.name, cell_overwrite_ok=True)
            for r in range(sheet.nrows):
                for c in range(sheet.ncols):
                    if sheet.cell_type(r, c) in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                        continue
                    value = sheet.cell_value(r, c)
                    if (name, s, r, c) in chosen:
                        value += "X"
                        print(f"{name} {sheet.name} {xlrd.colname(c)}{r + 1}")
                    ws.write(r, c, value)
        wb.save(os.path.join(out, name))


if __name__ == "__main__":
    main(sys.argv)
