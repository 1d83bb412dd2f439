#!/usr/bin/python3
"""Writes a large IDS folder for the whole-folder benchmark (python3-xlwt).

One workbook per form (25, 27.1-27.4, 29, 30, 31), every one with hundreds of
sheets in the layout of the sample folder (tools/make_sample_ids.py, whose
sheet builders it reuses): the sample's packets and commands are copied under
new codes, so packet codes, segment lengths and command codes still agree
across the forms. The deliberate formula mistakes of forms 25 and 31 come
along with every copy and those of the commands with many, so a check run has
findings to write; the packet mistakes stay in the first copy only.
Deterministic.

usage: make_big_folder.py OUTDIR [COPIES [EDITS]]
  COPIES  copies of the sample's packets and commands (default 120, about
          100 MB in all)
  EDITS   cells of the tables to change, spread over the workbooks at random
          with a fixed seed: each gets "X" appended (default 0). The same
          COPIES with and without EDITS make two versions of one IDS for the
          version-comparison benchmark.
"""
import copy
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import make_sample_ids as ids  # noqa: E402


def renamed(sheets, form):
    """The sheets under the names and page cells of one workbook."""
    names = ids.sheet_names(form, len(sheets))
    out = []
    for k, sheet in enumerate(sheets, 1):
        s = copy.copy(sheet)
        s.name = names[k - 1]
        s.header = [(r, c1, c2, ids.page(k, len(sheets)) if "页，共" in text else text, is_label)
                    for r, c1, c2, text, is_label in sheet.header]
        out.append(s)
    return out


def with_codes(sheet, suffix):
    """A parameter sheet whose codes carry a suffix: "TMZ001" -> "TMZ001K3",
    "TM0102/6-7" -> "TM0102K3/6-7"."""
    s = copy.copy(sheet)
    rows = []
    for row in sheet.rows:
        row = dict(row)
        code = row.get("参数代号")
        if isinstance(code, str) and code != "/":
            head, sep, tail = code.partition("/")
            row["参数代号"] = head + suffix + sep + tail
        rows.append(row)
    s.rows = rows
    return s


def copy_suffix(n, copies):
    """The n-th copy's suffix of codes: three digits, more from 1,000 copies
    on, the same width for all copies so that no two codes meet."""
    return "%0*d" % (max(3, len(str(copies - 1))), n)


def packets(copies):
    out = []
    for n in range(copies):
        for p in ids.PACKETS:
            q = copy.copy(p)
            q.code = p.code + copy_suffix(n, copies)
            q.ident = "%04XH" % (0x0B21 + len(out))
            q.segments = [(code + copy_suffix(n, copies), name, length) for code, name, length in p.segments]
            out.append(q)
    return out


def form31_sheets(all_packets):
    # all_packets holds the sample's packets copy after copy, in their order.
    params = {}
    for k, p in enumerate(all_packets):
        original = ids.PACKETS[k % len(ids.PACKETS)]
        for (code, _, _), (base, _, _) in zip(p.segments, original.segments):
            params[code] = ids.SEGMENT_PARAMS[base]
    saved_packets, saved_params = ids.PACKETS, ids.SEGMENT_PARAMS
    ids.PACKETS, ids.SEGMENT_PARAMS = all_packets, params
    try:
        sheets = ids.form31_sheets()
    finally:
        ids.PACKETS, ids.SEGMENT_PARAMS = saved_packets, saved_params
    return [with_codes(s, "K%d" % k) for k, s in enumerate(sheets)]


def with_packets(all_packets, make):
    saved = ids.PACKETS
    ids.PACKETS = all_packets
    try:
        return make()
    finally:
        ids.PACKETS = saved


def form29_sheets(all_packets):
    # Three packets per sheet, as the sample groups them (two, then one).
    sheets = []
    for k in range(0, len(all_packets), 3):
        sheets += with_packets(all_packets[k:k + 3], ids.form29_sheets)
    return renamed(sheets, "29")


def commands(copies):
    out = []
    for n in range(copies):
        for c in ids.COMMANDS:
            d = copy.copy(c)
            # Command codes end in the serial (01..99) after the data type.
            index = n * len(ids.COMMANDS) + c.serial - 1
            d.serial = index % 99 + 1
            d.dtype = "%XH" % (0xC1 + index // 99)
            out.append(d)
    return out


def with_commands(all_commands, make):
    saved = ids.COMMANDS
    ids.COMMANDS = all_commands
    try:
        return make()
    finally:
        ids.COMMANDS = saved


def form25_sheets(copies):
    base = ids.form25_sheets()
    sheets = [with_codes(s, "K%d" % n) for n in range(copies) for s in base]
    return renamed(sheets, "25")


def edit_cells(made, edits):
    """Appends "X" to `edits` table cells of the made sheets, chosen at
    random with a fixed seed. Copied sheets share their rows, so an edited
    row is copied first."""
    rng = random.Random(17)
    done = 0
    while done < edits:
        form, sheets = rng.choice(made)
        sheet = rng.choice(sheets)
        if not sheet.rows:
            continue
        r = rng.randrange(len(sheet.rows))
        label = rng.choice([label for label, _, _ in sheet.columns])
        value = sheet.rows[r].get(label)
        if not isinstance(value, str) or not value:
            continue
        sheet.rows = list(sheet.rows)
        sheet.rows[r] = dict(sheet.rows[r])
        sheet.rows[r][label] = value + "X"
        print("edit  %-5s %s record %d %s" % (form, sheet.name, r + 1, label))
        done += 1


def main(argv):
    if len(argv) not in (2, 3, 4):
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[1]
    copies = int(argv[2]) if len(argv) >= 3 else 120
    edits = int(argv[3]) if len(argv) == 4 else 0
    os.makedirs(outdir, exist_ok=True)
    all_packets = packets(copies)
    all_commands = commands(min(copies, 99 * 60 // len(ids.COMMANDS)))
    workbooks = [
        ("25", lambda: form25_sheets(copies)),
        ("27.1", lambda: with_commands(all_commands, ids.form27_1_sheets)),
        ("27.2", lambda: with_commands(all_commands, ids.form27_2_sheets)),
        ("27.3", lambda: with_commands(all_commands, ids.form27_3_sheets)),
        ("27.4", lambda: with_commands(all_commands, ids.form27_4_sheets)),
        ("29", lambda: form29_sheets(all_packets)),
        ("30", lambda: with_packets(all_packets, ids.form30_sheets)),
        ("31", lambda: form31_sheets(all_packets)),
    ]
    names = dict((form, filename) for form, filename, _ in ids.WORKBOOKS)
    made = [(form, make()) for form, make in workbooks]
    edit_cells(made, edits)
    total = 0
    for form, sheets in made:
        path = os.path.join(outdir, names[form])
        ids.write_workbook(path, sheets)
        size = os.path.getsize(path)
        total += size
        print("%-5s %5d sheets %7.1f MB  %s" % (form, len(sheets), size / 1e6, path))
    print("total %.1f MB" % (total / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
