#!/usr/bin/python3
"""Writes a large IDS-shaped workbook for the reading benchmark (xlwt).

400 sheets of the form-31 layout: 47 columns (A..AU), 150 rows: a label row,
header fields (device name, page cell, packet code, ...) in the metadata rows,
a column-label row and parameter records with Chinese texts and numbers.
Columns that a record leaves empty are formatted blanks, as the merged areas
of an exported form are. Deterministic.

usage: make_big_ids.py OUTFILE [SHEETS]
       make_big_ids.py --fraction-sub-codes OUTFILE [SHEETS]
(SHEETS defaults to 400; 120 gives a workbook of about the size of a large
real form-31 workbook, as the sheet view's benchmark uses.)

--fraction-sub-codes writes a form-31 workbook that a check run reads in
full, in the layout of the sample folder (tools/make_sample_ids.py): SHEETS
sheets (default 120) of 184 parameters each, every cell of every record
filled, and every sub code (子代号) a random fraction with up to 17
significant digits, as arithmetic in a spreadsheet leaves them. With 120
sheets: about 380,000 value cells. Random with a fixed seed: deterministic.
"""
import os
import random
import sys

import xlwt


def fraction_sub_codes(out, sheets):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
    import make_sample_ids as ids

    rng = random.Random(29)
    names = ids.sheet_names("31", sheets)
    made = []
    for k in range(1, sheets + 1):
        code = "PKF%03d" % k
        header = ids.common_top(k, sheets) + [
            (2, 0, 3, "源包类型", True), (2, 4, 12, "遥测源包", False),
            (2, 23, 26, "设备代号", True), (2, 27, 33, ids.DEVICE_CODE, False),
            (3, 0, 3, "应用进程ID", True), (3, 4, 12, "%03XH" % (0x100 + k), False),
            (3, 13, 16, "传输通道", True), (3, 17, 26, "1553B", False),
            (4, 0, 3, "包标识", True), (4, 4, 12, "%04XH" % (0x0A00 + k), False),
            (4, 13, 16, "产生周期(s)", True), (4, 17, 26, "1", False),
            (5, 0, 3, "数据段代号", True), (5, 4, 12, code + "S", False),
            (5, 23, 30, "数据长度(B)", True), (5, 31, 35, str(2 * 184), False),
            (6, 0, 4, "包代号", True), (6, 5, 10, code, False),
            (6, 11, 16, "所属包名称", True), (6, 17, 30, "遥测包%d" % k, False),
            (6, 31, 42, "所属数据段", True), (6, 43, ids.LAST_COL, "数据段%d" % k, False),
        ]
        rows = []
        for n in range(184):
            first = 2 * n
            rows.append(ids.param(
                "%s/%s" % (code, ids.luhao(first, first + 1)), "参数%d_%d温度电压" % (k, n),
                first, first + 1, "双字节", "十进制", "字节/范围",
                lo=">=0", hi="<=%d" % (1000 + n), formula="y=%d*x+%d" % (n % 9 + 1, n % 5),
                unit=["V", "A", "℃", "s"][n % 4], period="%d" % (1 + n % 4),
                judge="%d~%d" % (n, n + 100), note="备注%d" % n,
                sub=float("%.*g" % (rng.randint(1, 17), rng.uniform(0, 1000)))))
        made.append(ids.Sheet(names[k - 1], "接口数据单31　%s遥测源包参数格式" % ids.PAYLOAD,
                              header, 7, ids.PARAM_COLUMNS, rows, ids.PARAM_FOOTER))
    ids.write_workbook(out, made)


if len(sys.argv) > 1 and sys.argv[1] == "--fraction-sub-codes":
    if len(sys.argv) not in (3, 4):
        sys.stderr.write(__doc__)
        sys.exit(2)
    fraction_sub_codes(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 120)
    sys.exit(0)

SHEETS, ROWS, COLS = (int(sys.argv[2]) if len(sys.argv) > 2 else 400), 150, 47
LABEL_COLS = [0, 2, 6, 10, 14, 17, 20, 23, 27, 31, 34, 38, 42, 46]
LABELS = ["序号", "参数名称", "参数代号", "路号(B)", "起始位", "位长", "数据类型", "量纲",
          "值", "下限", "上限", "转换公式", "备注", "所属数据段"]

out = sys.argv[1]
wb = xlwt.Workbook(encoding="utf-8")
border = xlwt.easyxf("borders: left thin, right thin, top thin, bottom thin")
for s in range(SHEETS):
    ws = wb.add_sheet("接口数据单31" if s == 0 else "接口数据单31_%03d" % s)
    ws.write(0, 0, "接口数据单（31单）遥测参数表")
    ws.write(0, 46, "表31")
    ws.write(1, 27, "载荷设备%d" % (s % 7))
    ws.write(1, 34, "第%d页，共%d页" % (s + 1, SHEETS))
    ws.write(3, 27, "DEV%02d" % (s % 7))
    ws.write(6, 31, 64 + s % 16)
    ws.write(7, 5, "PK%04X" % (0x100 + s))
    ws.write(7, 17, "遥测包%d" % s)
    ws.write(7, 43, "数据段%d" % (s % 5))
    for k, c in enumerate(LABEL_COLS):
        ws.write(8, c, LABELS[k])
    for r in range(9, ROWS):
        n = r - 8
        values = {
            0: n,
            2: "参数%d_%d温度电压电流" % (s, n),
            6: "TM%03d%03d" % (s, n),
            10: str(6 + (n - 1) // 2),
            14: (n * 3) % 8,
            17: 8 if n % 3 else 16,
            20: ["无符号整数", "有符号整数", "浮点数", "状态字"][n % 4],
            23: ["V", "A", "℃", "无"][n % 4],
            27: "%04XH" % (n * 37 % 65536),
            31: -n * 0.5,
            34: n * 12.25,
            38: "y=%d*x+%d" % (n % 9 + 1, n % 5),
            42: "备注：第%d行\n换行文本" % n if n % 10 == 0 else "",
            46: "数据段%d" % (s % 5),
        }
        for c in range(COLS):
            v = values.get(c)
            if v is None or v == "":
                ws.write(r, c, None, border)
            else:
                ws.write(r, c, v, border)
wb.save(out)
