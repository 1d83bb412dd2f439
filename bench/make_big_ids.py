#!/usr/bin/python3
"""Writes a large IDS-shaped workbook for the reading benchmark (xlwt).

400 sheets of the form-31 layout: 47 columns (A..AU), 150 rows: a label row,
header fields (device name, page cell, packet code, ...) in the metadata rows,
a column-label row and parameter records with Chinese texts and numbers.
Columns that a record leaves empty are formatted blanks, as the merged areas
of an exported form are. Deterministic.

usage: make_big_ids.py OUTFILE [SHEETS]
(SHEETS defaults to 400; 120 gives a workbook of about the size of a large
real form-31 workbook, as the sheet view's benchmark uses.)
"""
import sys

import xlwt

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
