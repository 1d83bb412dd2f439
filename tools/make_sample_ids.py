#!/usr/bin/python3
"""Writes the sample IDS folder: one Excel 97-2003 workbook per form.

    /usr/bin/python3 tools/make_sample_ids.py [OUTDIR]

OUTDIR defaults to samples/ids below the repository root.  The workbooks
describe one invented payload ("XX载荷"), consistent across the forms 25,
27.1-27.4, 29, 30 and 31, except for a handful of deliberate mistakes that
samples/README.md lists.  They are written with xlwt (python3-xlwt) in the
layout of the IDS data-entry tool's export:

* every sheet is exactly 47 columns wide (A..AU): each table ends with a
  one-column "备注" column in AU, and nothing is written to the right of it;
* Excel row 1 is the label row (the form's title); grid row r is Excel row
  r + 2;
* the header fields stand in their fixed metadata cells above the table;
* every table ends with one remark row after its last record;
* every cell value is a text, so cell texts read exactly as written.

After writing, the script reads every workbook back with xlrd and checks the
width, the label row, the metadata cells and the column labels (see
verify_workbook).  The same script always writes byte-identical files.
"""

import os
import re
import sys

import xlrd
import xlwt

NCOLS = 47          # A..AU
LAST_COL = NCOLS - 1

PAYLOAD = "XX载荷"
SATELLITE = "XX卫星"
DEVICE_NAME = "载荷控制器"
DEVICE_CODE = "PLC01"
MAKER = "XX载荷研制组"
VERSION = "V1.2"
ISSUE_DATE = "2024-03-15"

# A cell that belongs to the vertical merge started by the cell above it.
UP = object()


# ---------------------------------------------------------------------------
# Styles
# ---------------------------------------------------------------------------

def _style(bold=False, height=200, align="horiz center", wrap=True, border=True):
    parts = ["font: name 宋体, height %d%s" % (height, ", bold on" if bold else "")]
    parts.append("alignment: %s, vert center%s" % (align, ", wrap on" if wrap else ""))
    if border:
        parts.append("borders: left thin, right thin, top thin, bottom thin")
    return xlwt.easyxf("; ".join(parts))


ST_TITLE = _style(bold=True, height=320, border=False)
ST_HEAD_LABEL = _style(bold=True)
ST_HEAD_VALUE = _style()
ST_COL_LABEL = xlwt.easyxf(
    "font: name 宋体, height 200, bold on; "
    "alignment: horiz center, vert center, wrap on; "
    "borders: left thin, right thin, top thin, bottom thin; "
    "pattern: pattern solid, fore_colour gray25")
ST_CELL = _style()
ST_FOOTER = _style(align="horiz left")


# ---------------------------------------------------------------------------
# Sheet model and writer
# ---------------------------------------------------------------------------

class Sheet:
    """One worksheet: label-row title, header cells, one table, a remark row.

    header: list of (grid_row, first_col, last_col, text, is_label)
    columns: list of (label, first_col, last_col)
    rows: list of dicts label -> text, or UP to continue the merge above
    """

    def __init__(self, name, title, header, begin_row, columns, rows, footer):
        self.name = name
        self.title = title
        self.header = header
        self.begin_row = begin_row
        self.columns = columns
        self.rows = rows
        self.footer = footer


def write_sheet(wb, sheet):
    ws = wb.add_sheet(sheet.name)
    for c in range(NCOLS):
        ws.col(c).width = 256 * 3
    ws.row(0).height_mismatch = True
    ws.row(0).height = 520

    # Excel row 1: the label row with the form's title.
    ws.write_merge(0, 0, 0, LAST_COL, sheet.title, ST_TITLE)

    # Header cells.  Grid row r is xlwt row r + 1.
    for grid_row, c1, c2, text, is_label in sheet.header:
        style = ST_HEAD_LABEL if is_label else ST_HEAD_VALUE
        ws.write_merge(grid_row + 1, grid_row + 1, c1, c2, text, style)

    # Column-label row.
    label_row = sheet.begin_row + 1
    ws.row(label_row).height_mismatch = True
    ws.row(label_row).height = 480
    for label, c1, c2 in sheet.columns:
        ws.write_merge(label_row, label_row, c1, c2, label, ST_COL_LABEL)

    # Records; runs of UP below a value become one vertical merge.
    first = label_row + 1
    for label, c1, c2 in sheet.columns:
        r = 0
        while r < len(sheet.rows):
            value = sheet.rows[r].get(label, "")
            if value is UP:
                raise ValueError("%s: %s row %d continues nothing" % (sheet.name, label, r))
            span = 1
            while r + span < len(sheet.rows) and sheet.rows[r + span].get(label) is UP:
                span += 1
            ws.write_merge(first + r, first + r + span - 1, c1, c2, value, ST_CELL)
            r += span

    # The remark row after the last record.
    footer_row = first + len(sheet.rows)
    ws.row(footer_row).height_mismatch = True
    ws.row(footer_row).height = 600
    ws.write_merge(footer_row, footer_row, 0, LAST_COL, sheet.footer, ST_FOOTER)
    return ws


def write_workbook(path, sheets):
    wb = xlwt.Workbook(encoding="utf-8")
    for sheet in sheets:
        write_sheet(wb, sheet)
    wb.save(path)


def sheet_names(form, count):
    first = "接口数据单" + form
    return [first] + ["%s (%d)" % (first, k) for k in range(2, count + 1)]


def page(k, total):
    return "第%d页，共%d页" % (k, total)


def common_top(k, total, device=True):
    """Grid rows 0 and 1, the same on every form."""
    cells = [
        (0, 0, 3, "型号名称", True), (0, 4, 12, SATELLITE, False),
        (0, 13, 16, "分系统", True), (0, 17, 22, "有效载荷分系统", False),
        (1, 0, 3, "编制单位", True), (1, 4, 22, MAKER, False),
        (1, 23, 26, "版本", True), (1, 27, 33, VERSION, False),
        (1, 34, 37, "日期", True), (1, 38, LAST_COL, ISSUE_DATE, False),
    ]
    if device:
        cells += [(0, 23, 26, "设备名称", True), (0, 27, 33, DEVICE_NAME, False)]
    cells.append((0, 34, LAST_COL, page(k, total), False))
    return cells


# ---------------------------------------------------------------------------
# Forms 25 and 31: parameter tables
# ---------------------------------------------------------------------------

PARAM_COLUMNS = [
    ("参数代号", 0, 2), ("参数名称", 3, 7), ("子代号", 8, 8), ("路号(B)", 9, 10),
    ("数据类型", 11, 12), ("起始位", 13, 13), ("结束位", 14, 14),
    ("显示格式", 15, 16), ("值类型", 17, 18), ("值", 19, 20), ("下限", 21, 22),
    ("上限", 23, 24), ("转换公式", 25, 30), ("单位", 31, 32),
    ("采样周期(s)", 33, 34), ("判读准则", 35, 45), ("备注", 46, 46),
]

# Columns that an extra value row of a multi-valued parameter shares with the
# parameter's first row (merged vertically in the sheet).
SHARED = ["参数代号", "参数名称", "子代号", "路号(B)", "数据类型", "起始位", "结束位",
          "显示格式", "值类型", "转换公式", "单位", "采样周期(s)", "判读准则"]

DTYPE_BYTES = {"单字节": 1, "双字节": 2, "四字节": 4, "单精度浮点": 4, "双精度浮点": 8}


def luhao(first, last):
    return "%d-%d" % (first, last)


def param(code, name, first, last, dtype, disp, vtype, value="/", lo="/", hi="/",
          formula="/", unit="/", period="1", judge="/", note="/", sub="/",
          start_bit="/", end_bit="/"):
    return {
        "参数代号": code, "参数名称": name, "子代号": sub, "路号(B)": luhao(first, last),
        "数据类型": dtype, "起始位": start_bit, "结束位": end_bit, "显示格式": disp,
        "值类型": vtype, "值": value, "下限": lo, "上限": hi, "转换公式": formula,
        "单位": unit, "采样周期(s)": period, "判读准则": judge, "备注": note,
    }


def multi_valued(first_row, extra):
    """A fixed-value parameter with further values: extra is [(value, note)]."""
    rows = [first_row]
    for value, note in extra:
        row = {label: UP for label in SHARED}
        row.update({"值": value, "下限": "/", "上限": "/", "备注": note})
        rows.append(row)
    return rows


def bit_fields(code, first, last, dtype, fields, period="1"):
    """Records of one parameter split into bit fields.

    fields: (name, start_bit, end_bit, disp, vtype, value, lo, hi, note)
    """
    rows = []
    for sub, (name, sb, eb, disp, vtype, value, lo, hi, note) in enumerate(fields, 1):
        rows.append(param(code, name, first, last, dtype, disp, vtype, value, lo, hi,
                          period=period, note=note, sub=str(sub),
                          start_bit=str(sb), end_bit=str(eb)))
    return rows


def dec_range(code, name, first, last, dtype, formula="/", unit="/", judge="/",
              lo=None, hi=None, period="1", note="/"):
    nbytes = last - first + 1
    if lo is None:
        lo = ">=0"
    if hi is None:
        hi = "<=%d" % (256 ** nbytes - 1)
    return param(code, name, first, last, dtype, "十进制", "字节/范围", lo=lo, hi=hi,
                 formula=formula, unit=unit, judge=judge, period=period, note=note)


def hex_range(code, name, first, last, dtype, lo=None, hi=None, note="/", period="1"):
    nbytes = last - first + 1
    if lo is None:
        lo = ">=" + "0" * (2 * nbytes) + "H"
    if hi is None:
        hi = "<=" + "F" * (2 * nbytes) + "H"
    return param(code, name, first, last, dtype, "十六进制", "字节/范围", lo=lo, hi=hi,
                 note=note, period=period)


def hex_value(code, name, first, last, dtype, value, note="/", period="1"):
    return param(code, name, first, last, dtype, "十六进制", "字节/值", value=value,
                 note=note, period=period)


# --- Form 31: packets, their data segments and the segments' parameters ----

class Packet:
    def __init__(self, code, name, ident, apid, channel, period, segments):
        self.code = code          # 包代号
        self.name = name          # 包名称 / 所属包名称
        self.ident = ident        # 包标识
        self.apid = apid          # 应用进程ID
        self.channel = channel
        self.period = period
        self.segments = segments  # [(segment code, segment name, length)]

    @property
    def length(self):
        return sum(seg[2] for seg in self.segments)


PACKETS = [
    Packet("TMPK01", PAYLOAD + "工程参数包", "0B21H", "321H", "低速遥测通道", "1",
           [("SEG0101", "包头", 16), ("SEG0102", "电源分系统遥测", 24),
            ("SEG0103", "载荷控制器温度", 24)]),
    Packet("TMPK02", PAYLOAD + "工作状态包", "0B22H", "322H", "低速遥测通道", "1",
           [("SEG0201", "包头", 16), ("SEG0202", "工作状态", 32)]),
    Packet("TMPK03", PAYLOAD + "科学数据包", "0B23H", "323H", "高速数传通道", "0.01",
           [("SEG0301", "包头", 16), ("SEG0302", "科学数据", 1008)]),
]


def packet_header_params(prefix, packet):
    """The 16-byte packet header segment of a form-31 packet."""
    c = lambda first, last: "%s/%s" % (prefix, luhao(first, last))
    rows = []
    rows += bit_fields(c(0, 1), 0, 1, "双字节", [
        ("版本号", 15, 13, "二进制", "位/值", "000b", "/", "/", "/"),
        ("类型", 12, 12, "二进制", "位/值", "0b", "/", "/", "0b：遥测包"),
        ("副导头标志", 11, 11, "二进制", "位/值", "1b", "/", "/", "1b：有副导头"),
        ("应用进程ID", 10, 0, "十六进制", "位/值", packet.apid, "/", "/", "/"),
    ])
    rows += bit_fields(c(2, 3), 2, 3, "双字节", [
        ("分组标志", 15, 14, "二进制", "位/值", "11b", "/", "/", "11b：独立包"),
        ("包序列计数", 13, 0, "十进制", "位/范围", "/", ">=0", "<=16383", "逐包加1"),
    ])
    rows.append(hex_value(c(4, 5), "包数据长度", 4, 5, "双字节",
                          "%04XH" % (packet.length - 7), note="包长度减7"))
    rows.append(hex_range(c(6, 11), "时间码", 6, 11, "其它", note="秒4字节，亚秒2字节"))
    rows.append(hex_value(c(12, 12), "数据类型标识", 12, 12, "单字节", "B1H"))
    rows.append(hex_value(c(13, 13), "子系统标识", 13, 13, "单字节", "A1H"))
    rows.append(hex_value(c(14, 15), "包头备用", 14, 15, "双字节", "0000H"))
    return rows


def source_header_params(prefix, ident, dest, length_field):
    """The 6-byte payload source packet header at the start of a data segment."""
    c = lambda first, last: "%s/%s" % (prefix, luhao(first, last))
    return [
        hex_value(c(0, 1), "标识域", 0, 1, "双字节", ident),
        hex_value(c(2, 2), "源地址", 2, 2, "单字节", "A1H", note="载荷控制器"),
        hex_value(c(3, 3), "目的地址", 3, 3, "单字节", dest),
        hex_value(c(4, 5), "长度域", 4, 5, "双字节", length_field, note="其后数据字节数"),
    ]


def seg_power(prefix):
    c = lambda first, last: "%s/%s" % (prefix, luhao(first, last))
    rows = source_header_params(prefix, "0A01H", "10H", "0012H")
    rows += [
        dec_range(c(6, 7), "一次母线电压", 6, 7, "双字节", "y=0.01*x", "V", "26V~30V",
                  hi="<=4095"),
        dec_range(c(8, 9), "一次母线电流", 8, 9, "双字节", "y=0.001*x", "A", "0.2A~1.5A",
                  hi="<=4095"),
        dec_range(c(10, 11), "+5V二次电源电压", 10, 11, "双字节", "y=0.002*x", "V",
                  "4.8V~5.2V", hi="<=4095"),
        dec_range(c(12, 13), "+12V二次电源电压", 12, 13, "双字节", "y=0.005*x", "V",
                  "11.5V~12.5V", hi="<=4095"),
        dec_range(c(14, 15), "-12V二次电源电压", 14, 15, "双字节",
                  "y=x>=32768:(x-65536)*0.0005#x<32768:x*0.0005", "V", "-12.5V~-11.5V"),
        # The spare byte 16 is missing here (deliberate mistake).
    ]
    rows += bit_fields(c(17, 17), 17, 17, "单字节", [
        ("主份配电状态", 7, 6, "二进制", "位/范围", "/", ">=00b", "<=11b", "01b：加电"),
        ("备份配电状态", 5, 4, "二进制", "位/范围", "/", ">=00b", "<=11b", "01b：加电"),
        ("加热器开关状态", 3, 3, "二进制", "位/范围", "/", ">=0b", "<=1b", "1b：接通"),
        ("配电状态备用", 2, 0, "二进制", "位/值", "000b", "/", "/", "/"),
    ])
    rows += [
        dec_range(c(18, 21), "累计工作时间", 18, 21, "四字节", unit="s"),
        dec_range(c(22, 22), "电源模块温度", 22, 22, "单字节", "y=0.5*x-40", "℃",
                  "-10℃~45℃"),
        hex_range(c(23, 23), "电源状态字", 23, 23, "单字节"),
    ]
    return rows


def seg_temperature(prefix):
    c = lambda first, last: "%s/%s" % (prefix, luhao(first, last))
    rows = source_header_params(prefix, "0A02H", "10H", "0012H")
    rows += [
        dec_range(c(6, 7), "控制器板温度", 6, 7, "双字节", "y=0.0625*x-50", "℃",
                  "-10℃~50℃", hi="<=4095"),
        dec_range(c(8, 9), "CPU温度", 8, 9, "双字节", "y=0.1*x-40", "℃", "-10℃~70℃",
                  hi="<=4095"),
        dec_range(c(10, 11), "二次电源模块温度", 10, 11, "双字节",
                  "y=x>=2048:(x-4096)*0.0625#x<2048:x*0.0625", "℃", "-10℃~55℃"),
        dec_range(c(12, 13), "探测器温度", 12, 13, "双字节",
                  "y=1/(0.00335+ln(x/1000)/3950)-273.15", "℃", "15℃~25℃",
                  lo=">=1", hi="<=65535"),
        # Division by zero at x = 1 (deliberate mistake).
        dec_range(c(14, 15), "测温回路热敏电阻阻值", 14, 15, "双字节",
                  "y=10000*x/(1-x)", "Ω", "/", hi="<=4095"),
        dec_range(c(16, 17), "加热片电流", 16, 17, "双字节", "y=0.001*x", "A", "0A~0.8A",
                  hi="<=4095"),
        dec_range(c(18, 19), "温控目标温度", 18, 19, "双字节", "y=0.1*x-20", "℃",
                  "/", hi="<=1000"),
    ]
    rows += bit_fields(c(20, 21), 20, 21, "双字节", [
        ("加热回路1状态", 15, 12, "十六进制", "位/范围", "/", ">=0H", "<=FH", "/"),
        ("加热回路2状态", 11, 8, "十六进制", "位/范围", "/", ">=0H", "<=FH", "/"),
        ("温控模式", 7, 4, "十六进制", "位/值", "2H", "/", "/", "2H：自动温控"),
        ("温控状态备用", 3, 0, "二进制", "位/值", "0000b", "/", "/", "/"),
    ])
    rows.append(dec_range(c(22, 23), "温度采集计数", 22, 23, "双字节"))
    return rows


def seg_status(prefix):
    c = lambda first, last: "%s/%s" % (prefix, luhao(first, last))
    rows = source_header_params(prefix, "0A03H", "10H", "001AH")
    rows += multi_valued(
        hex_value(c(6, 6), "工作模式", 6, 6, "单字节", "00H", note="00H：待机模式"),
        [("01H", "01H：成像模式"), ("02H", "02H：定标模式"), ("03H", "03H：自检模式")])
    rows += bit_fields(c(7, 7), 7, 7, "单字节", [
        ("积分时间档位", 7, 5, "十进制", "位/范围", "/", ">=0", "<=7", "/"),
        ("增益档位", 4, 3, "十进制", "位/范围", "/", ">=0", "<=3", "/"),
        ("压缩使能", 2, 2, "二进制", "位/范围", "/", ">=0b", "<=1b", "1b：压缩"),
        ("成像状态备用", 1, 0, "二进制", "位/值", "00b", "/", "/", "/"),
    ])
    rows += [
        dec_range(c(8, 11), "成像行计数", 8, 11, "四字节"),
        param(c(12, 15), "焦面温度设定值", 12, 15, "单精度浮点", "浮点数", "字节/范围",
              lo=">=-40.0", hi="<=60.0", unit="℃"),
        dec_range(c(16, 17), "光强监测值", 16, 17, "双字节", "y=20*ln(x)", "dB", "/",
                  lo=">=1", hi="<=4095"),
        dec_range(c(18, 19), "CCD偏置电压", 18, 19, "双字节", "y=x*2.5/4096", "V",
                  "1.2V~1.3V", hi="<=4095"),
        dec_range(c(20, 23), "存储器已用容量", 20, 23, "四字节", unit="MB"),
        dec_range(c(24, 25), "指令执行计数", 24, 25, "双字节"),
        hex_range(c(26, 26), "最近执行功能标识", 26, 26, "单字节"),
        hex_range(c(27, 27), "故障代码", 27, 27, "单字节", note="00H：无故障"),
        dec_range(c(28, 31), "载荷星上时间", 28, 31, "四字节", unit="s"),
    ]
    return rows


def seg_science(prefix):
    c = lambda first, last: "%s/%s" % (prefix, luhao(first, last))
    rows = source_header_params(prefix, "0A04H", "20H", "03EAH")
    rows += [
        dec_range(c(6, 9), "帧计数", 6, 9, "四字节", period="0.01"),
        hex_range(c(10, 15), "成像时间码", 10, 15, "其它", period="0.01"),
        hex_range(c(16, 1007), "图像数据", 16, 1007, "其它", lo="/", hi="/",
                  note="压缩后图像数据", period="0.01"),
    ]
    return rows


SEGMENT_PARAMS = {
    "SEG0101": lambda p: packet_header_params("TM0101", PACKETS[0]),
    "SEG0102": lambda p: seg_power("TM0102"),
    "SEG0103": lambda p: seg_temperature("TM0103"),
    "SEG0201": lambda p: packet_header_params("TM0201", PACKETS[1]),
    "SEG0202": lambda p: seg_status("TM0202"),
    "SEG0301": lambda p: packet_header_params("TM0301", PACKETS[2]),
    "SEG0302": lambda p: seg_science("TM0302"),
}

PARAM_FOOTER = ("备注：1.路号为参数在数据段内的字节位置，从0开始编号；"
                "2.转换公式中x为原码，y为工程值；3.起始位、结束位按位序从高到低填写。")


def form31_sheets():
    sheets = []
    segs = [(p, s) for p in PACKETS for s in p.segments]
    names = sheet_names("31", len(segs))
    for k, (packet, (seg_code, seg_name, seg_len)) in enumerate(segs, 1):
        header = common_top(k, len(segs)) + [
            (2, 0, 3, "源包类型", True), (2, 4, 12, "遥测源包", False),
            (2, 23, 26, "设备代号", True), (2, 27, 33, DEVICE_CODE, False),
            (3, 0, 3, "应用进程ID", True), (3, 4, 12, packet.apid, False),
            (3, 13, 16, "传输通道", True), (3, 17, 26, packet.channel, False),
            (4, 0, 3, "包标识", True), (4, 4, 12, packet.ident, False),
            (4, 13, 16, "产生周期(s)", True), (4, 17, 26, packet.period, False),
            (5, 0, 3, "数据段代号", True), (5, 4, 12, seg_code, False),
            (5, 23, 30, "数据长度(B)", True), (5, 31, 35, str(seg_len), False),
            (6, 0, 4, "包代号", True), (6, 5, 10, packet.code, False),
            (6, 11, 16, "所属包名称", True), (6, 17, 30, packet.name, False),
            (6, 31, 42, "所属数据段", True), (6, 43, LAST_COL, seg_name, False),
        ]
        rows = SEGMENT_PARAMS[seg_code](packet)
        sheets.append(Sheet(names[k - 1], "接口数据单31　%s遥测源包参数格式" % PAYLOAD,
                            header, 7, PARAM_COLUMNS, rows, PARAM_FOOTER))
    return sheets


# --- Form 25: payload telemetry gathered by the platform ---------------------

def form25_power():
    c = lambda n: "TMZ%03d" % n
    rows = [
        dec_range(c(1), "载荷一次母线电压", 0, 1, "双字节", "y=0.01*x", "V", "26V~30V",
                  hi="<=4095", period="4"),
        dec_range(c(2), "载荷一次母线电流", 2, 3, "双字节", "y=0.001*x", "A", "0.2A~1.5A",
                  hi="<=4095", period="4"),
        dec_range(c(3), "载荷+5V电压", 4, 5, "双字节", "y=0.002*x", "V", "4.8V~5.2V",
                  hi="<=4095", period="4"),
        dec_range(c(4), "载荷+12V电压", 6, 7, "双字节", "y=0.005*x", "V", "11.5V~12.5V",
                  hi="<=4095", period="4"),
        dec_range(c(5), "载荷-12V电压", 8, 9, "双字节",
                  "y=x>=2048:(x-4096)*0.005#x<2048:x*0.005", "V", "-12.5V~-11.5V",
                  hi="<=4095", period="4"),
    ]
    rows += bit_fields(c(6), 10, 10, "单字节", [
        ("载荷主份加电状态", 7, 6, "二进制", "位/范围", "/", ">=00b", "<=11b", "01b：加电"),
        ("载荷备份加电状态", 5, 4, "二进制", "位/范围", "/", ">=00b", "<=11b", "01b：加电"),
        ("载荷加热器状态", 3, 3, "二进制", "位/范围", "/", ">=0b", "<=1b", "1b：接通"),
        ("配电状态备用", 2, 0, "二进制", "位/值", "000b", "/", "/", "/"),
    ], period="4")
    rows.append(dec_range(c(7), "载荷配电器温度", 11, 11, "单字节", "y=0.5*x-40", "℃",
                          "-10℃~45℃", period="4"))
    return rows


def form25_temperature():
    c = lambda n: "TMZ%03d" % n
    return [
        dec_range(c(101), "载荷安装板温度1", 0, 0, "单字节", "y=0.5*x-40", "℃",
                  "-5℃~35℃", period="8"),
        dec_range(c(102), "载荷安装板温度2", 1, 1, "单字节", "y=0.5*x-40", "℃",
                  "-5℃~35℃", period="8"),
        dec_range(c(103), "镜头温度", 2, 3, "双字节", "y=(x)@(0fffh)*0.0625-20", "℃",
                  "18℃~22℃", period="8"),
        dec_range(c(104), "探测器温度", 4, 5, "双字节", "y=0.1*x-40", "℃", "15℃~25℃",
                  hi="<=4095", period="8"),
        # Full-width parentheses in the formula (deliberate mistake).
        dec_range(c(105), "热控板温度", 6, 7, "双字节", "y=（x-2048）*0.0625", "℃",
                  "-10℃~40℃", hi="<=4095", period="8"),
        dec_range(c(106), "镜筒前后温差", 8, 8, "单字节", "y=x>=128:x-256#x<128:x",
                  "℃", "-3℃~3℃", period="8"),
        dec_range(c(107), "主动热控加热器电流", 9, 9, "单字节", "y=0.02*x", "A",
                  "0A~2A", period="8"),
    ]


def form25_status():
    c = lambda n: "TMZ%03d" % n
    rows = multi_valued(
        hex_value(c(201), "载荷工作模式", 0, 0, "单字节", "00H", note="00H：待机模式",
                  period="4"),
        [("01H", "01H：成像模式"), ("02H", "02H：定标模式"), ("03H", "03H：自检模式")])
    # The compression flag sits in bit 2; the sheet gives bit 1 (deliberate
    # mistake: the fields no longer follow each other).
    rows += bit_fields(c(202), 1, 1, "单字节", [
        ("积分时间档位", 7, 5, "十进制", "位/范围", "/", ">=0", "<=7", "/"),
        ("增益档位", 4, 3, "十进制", "位/范围", "/", ">=0", "<=3", "/"),
        ("压缩使能", 1, 1, "二进制", "位/范围", "/", ">=0b", "<=1b", "1b：压缩"),
        ("成像状态备用", 0, 0, "二进制", "位/值", "0b", "/", "/", "/"),
    ], period="4")
    rows += [
        dec_range(c(203), "指令接收计数", 2, 3, "双字节", period="4"),
        hex_range(c(204), "指令执行状态", 4, 4, "单字节", period="4"),
        dec_range(c(205), "扫描镜转角", 5, 6, "双字节", "y=cos(x*0.0879)*90", "°",
                  "/", hi="<=4095", period="4"),
        hex_value(c(206), "载荷软件版本号", 7, 7, "单字节", "12H", note="V1.2",
                  period="4"),
    ]
    return rows


FORM25_PACKETS = [
    ("平台遥测包-载荷模拟量", "PTM25A", "载荷一次电源遥测", form25_power),
    ("平台遥测包-载荷温度量", "PTM25B", "载荷温度遥测", form25_temperature),
    ("平台遥测包-载荷数字量", "PTM25C", "载荷状态遥测", form25_status),
]


def form25_sheets():
    sheets = []
    names = sheet_names("25", len(FORM25_PACKETS))
    for k, (pk_name, pk_code, title, make) in enumerate(FORM25_PACKETS, 1):
        header = common_top(k, len(FORM25_PACKETS)) + [
            (2, 0, 3, "遥测包名称", True), (2, 4, 16, pk_name, False),
            (2, 17, 20, "遥测包代号", True), (2, 21, 26, pk_code, False),
            (3, 0, 3, "采集方式", True), (3, 4, 16, "平台综合电子采集", False),
            (4, 0, 3, "参数类别", True), (4, 4, 16, title, False),
            (5, 0, 3, "下传方式", True), (5, 4, 16, "实时遥测", False),
        ]
        sheets.append(Sheet(names[k - 1], "接口数据单25　%s平台遥测参数" % PAYLOAD,
                            header, 6, PARAM_COLUMNS, make(), PARAM_FOOTER))
    return sheets


# ---------------------------------------------------------------------------
# Forms 29 and 30: packets and their data segments
# ---------------------------------------------------------------------------

def form29_sheets():
    groups = [("低速遥测包", PACKETS[:2]), ("高速数传包", PACKETS[2:])]
    columns = [
        ("序号", 0, 1), ("包名称", 2, 9), ("包代号", 10, 13), ("包标识", 14, 17),
        ("应用进程ID", 18, 21), ("包长度(B)", 22, 25), ("传输通道", 26, 31),
        ("产生周期(s)", 32, 35), ("说明", 36, 45), ("备注", 46, 46),
    ]
    names = sheet_names("29", len(groups))
    sheets = []
    for k, (kind, packets) in enumerate(groups, 1):
        header = common_top(k, len(groups), device=False) + [
            (2, 0, 3, "包类别", True), (2, 4, 16, kind, False),
            (3, 0, 3, "包格式", True), (3, 4, 16, "CCSDS源包", False),
        ]
        rows = []
        for n, p in enumerate(packets, 1):
            rows.append({
                "序号": str(n), "包名称": p.name, "包代号": p.code, "包标识": p.ident,
                "应用进程ID": p.apid, "包长度(B)": str(p.length), "传输通道": p.channel,
                "产生周期(s)": p.period, "说明": "含主导头6字节和副导头10字节", "备注": "/",
            })
        sheets.append(Sheet(names[k - 1], "接口数据单29　%s数据包列表" % PAYLOAD, header, 7,
                            columns, rows, "备注：包长度为整包字节数，含包主导头和副导头。"))
    return sheets


def form30_sheets():
    columns = [
        ("序号", 0, 1), ("数据段代号", 2, 4), ("数据段名称", 5, 13), ("起始字节", 14, 17),
        ("结束字节", 18, 21), ("数据段长度(B)", 22, 25), ("数据段类型", 26, 31),
        ("说明", 32, 45), ("备注", 46, 46),
    ]
    names = sheet_names("30", len(PACKETS))
    sheets = []
    for k, p in enumerate(PACKETS, 1):
        # Sheet 2 repeats the packet identifier of sheet 1 (deliberate mistake).
        ident = PACKETS[0].ident if p is PACKETS[1] else p.ident
        header = common_top(k, len(PACKETS), device=False) + [
            (2, 0, 3, "包格式", True), (2, 4, 16, "CCSDS源包", False),
            (3, 0, 3, "传输通道", True), (3, 4, 16, p.channel, False),
            (4, 0, 3, "产生周期(s)", True), (4, 4, 16, p.period, False),
            (5, 0, 2, "包名称", True), (5, 3, 9, p.name, False),
            (5, 10, 14, "包代号", True), (5, 15, 20, p.code, False),
            (5, 21, 26, "应用进程ID", True), (5, 27, 38, p.apid, False),
            (5, 39, 43, "包标识", True), (5, 44, LAST_COL, ident, False),
            (6, 0, 4, "包长度(B)", True), (6, 5, 9, str(p.length), False),
        ]
        rows = []
        start = 0
        for n, (seg_code, seg_name, seg_len) in enumerate(p.segments, 1):
            end = start + seg_len - 1
            stated = seg_len
            if seg_code == "SEG0103":
                stated = 22       # deliberate mistake: 40..63 is 24 bytes
            kind = "包头" if seg_name == "包头" else "载荷源包"
            rows.append({
                "序号": str(n), "数据段代号": seg_code, "数据段名称": seg_name,
                "起始字节": str(start), "结束字节": str(end), "数据段长度(B)": str(stated),
                "数据段类型": kind,
                "说明": "主导头6字节，副导头10字节" if kind == "包头" else "见31单",
                "备注": "/",
            })
            start = end + 1
        sheets.append(Sheet(names[k - 1], "接口数据单30　%s数据包格式" % PAYLOAD, header, 7,
                            columns, rows, "备注：字节位置从包的第一个字节起以0编号。"))
    return sheets


# ---------------------------------------------------------------------------
# Forms 27.1-27.4: telecommands
# ---------------------------------------------------------------------------

IDENTITY_DOMAIN = "0C23H"
PAYLOAD_SUBSYSTEM = "A1H"


class Command:
    def __init__(self, serial, name, dtype, length, timed, purpose, events, checks,
                 constraints):
        self.serial = serial
        self.name = name
        self.dtype = dtype            # 数据类型标识符, e.g. "C1H"
        self.length = length          # 指令数据长度, e.g. "0AH"
        self.timed = timed            # time-tagged: 事件标识:时间标识 = 6H
        self.purpose = purpose
        self.events = events          # [(event name, [(param, bytes, vtype, value, lo, hi, note)])]
        self.checks = checks          # 27.3: [(code, name, condition, when)]
        self.constraints = constraints  # 27.4: [(item, content)]

    @property
    def code(self):
        low11 = int(IDENTITY_DOMAIN[:-1], 16) & 0x7FF
        return "%04X-%s-%s-%02d" % (low11, PAYLOAD_SUBSYSTEM[:-1], self.dtype[:-1],
                                     self.serial)


def fid(value, note):
    return ("功能标识", str((len(value) - 1) // 2), "值", value, "/", "/", note)


COMMANDS = [
    Command(1, "载荷开机", "C1H", "0AH", False, "载荷控制器加电后启动载荷各单机。",
            [("载荷开机", [
                fid("01H", "开机事件功能标识"),
                ("开机对象", "1", "值", "0FH", "/", "/", "0FH：载荷全部单机加电"),
                ("开机校验字", "2", "值", "A5A5H", "/", "/", "固定校验字，防误指令"),
            ])],
            [("TM0102/8-9", "一次母线电流", "增加0.3A~0.6A", "指令执行后5s"),
             ("TM0202/6-6", "工作模式", "00H（待机模式）", "指令执行后10s")],
            [("发送前提", "载荷处于关机状态"), ("发送间隔", "与前一条载荷指令间隔不小于10s")]),
    Command(2, "载荷关机", "C1H", "0AH", False, "载荷各单机断电，载荷控制器保持加电。",
            [("载荷关机", [
                fid("02H", "关机事件功能标识"),
                ("关机对象", "1", "值", "0FH", "/", "/", "0FH：载荷全部单机断电"),
                ("关机校验字", "2", "值", "5A5AH", "/", "/", "固定校验字，防误指令"),
            ])],
            [("TM0102/8-9", "一次母线电流", "减小0.3A~0.6A", "指令执行后5s")],
            [("发送前提", "载荷处于待机模式"), ("发送间隔", "与前一条载荷指令间隔不小于10s")]),
    Command(3, "工作模式设置", "C1H", "0CH", False, "设置载荷工作模式及自检项目。",
            [("模式切换", [
                fid("03H", "模式切换事件功能标识"),
                ("目标工作模式", "1", "范围", "/", ">=00H", "<=03H",
                 "00H待机，01H成像，02H定标，03H自检"),
                ("模式保持时间", "2", "范围", "/", ">=0000H", "<=FFFFH",
                 "单位s，0000H表示一直保持"),
             ]),
             ("自检设置", [
                # A two-byte function identifier among one-byte ones (deliberate mistake).
                fid("0004H", "自检事件功能标识"),
                ("自检项目", "1", "值", "FFH", "/", "/", "FFH：全部自检项目"),
             ])],
            [("TM0202/6-6", "工作模式", "与目标工作模式一致", "指令执行后5s"),
             ("TM0202/24-25", "指令执行计数", "加1", "指令执行后5s")],
            [("发送前提", "载荷处于开机状态"), ("模式约束", "成像模式下不得直接切换至自检模式")]),
    Command(4, "成像参数设置", "C1H", "18H", True, "按时间码设置成像参数并定时成像。",
            [("积分时间设置", [
                fid("05H", "积分时间设置功能标识"),
                ("积分时间", "2", "范围", "/", ">=0001H", "<=0FA0H", "单位us"),
             ]),
             ("增益设置", [
                fid("06H", "增益设置功能标识"),
                ("增益档位", "1", "范围", "/", ">=00H", "<=03H", "00H~03H对应增益1~4"),
             ]),
             # 1 + 6 + 4 + 2 = 13 bytes exceed the 24 - 12 = 12 bytes that a
             # time-tagged command leaves (deliberate mistake).
             ("定时成像设置", [
                fid("07H", "定时成像功能标识"),
                ("成像起始时间", "6", "范围", "/", ">=000000000000H", "<=FFFFFFFFFFFFH",
                 "星上时间，秒4字节，亚秒2字节"),
                ("成像时长", "4", "范围", "/", ">=00000001H", "<=00015180H", "单位s"),
                ("成像行数", "2", "范围", "/", ">=0001H", "<=FFFFH", "/"),
             ])],
            [("TM0202/7-7", "积分时间档位", "与设置值一致", "指令执行后5s"),
             ("TM0202/8-11", "成像行计数", "成像开始后递增", "成像起始时间后10s")],
            [("发送前提", "载荷处于待机模式或成像模式"), ("时间约束", "成像起始时间晚于当前星上时间60s以上")]),
    Command(5, "星上校时", "C2H", "0EH", False, "用地面时间码校准载荷星上时间。",
            [("校时", [
                fid("08H", "校时功能标识"),
                ("校时时间码", "6", "范围", "/", ">=000000000000H", "<=FFFFFFFFFFFFH",
                 "秒4字节，亚秒2字节"),
            ])],
            [("TM0202/28-31", "载荷星上时间", "与校时时间码之差小于1s", "指令执行后5s")],
            [("发送前提", "载荷处于开机状态"), ("发送频度", "每轨不超过一次")]),
]


def command_header(cmd, k, total, code=None, length=None, aux="0H"):
    return common_top(k, total) + [
        (2, 0, 3, "指令类别", True), (2, 4, 16, "载荷控制指令", False),
        (2, 23, 26, "设备代号", True), (2, 27, 33, DEVICE_CODE, False),
        (3, 0, 3, "上行通道", True), (3, 4, 16, "测控上行注入", False),
        (4, 0, 3, "执行方式", True),
        (4, 4, 16, "定时执行" if cmd.timed else "立即执行", False),
        (5, 0, 3, "指令名称", True), (5, 4, 18, cmd.name, False),
        (5, 19, 23, "注入代号", True), (5, 24, 33, code or cmd.code, False),
        (5, 34, 39, "指令编号", True), (5, 40, LAST_COL, "ZL%02d" % cmd.serial, False),
        (6, 0, 5, "标识域", True), (6, 6, 11, IDENTITY_DOMAIN, False),
        (6, 12, 17, "应用进程ID", True),
        (6, 18, 23, "%03XH" % (int(IDENTITY_DOMAIN[:-1], 16) & 0x7FF), False),
        (6, 24, 29, "指令序列计数", True), (6, 30, 35, "0H~3FFFH", False),
        (6, 36, 41, "指令数据长度", True), (6, 42, LAST_COL, length or cmd.length, False),
        (7, 0, 7, "数据类型标识符", True), (7, 8, 13, cmd.dtype, False),
        (7, 14, 23, "载荷子系统标识符", True), (7, 24, 29, PAYLOAD_SUBSYSTEM, False),
        (7, 30, 39, "辅助序列计数", True), (7, 40, LAST_COL, aux, False),
        (8, 0, 5, "指令功能", True), (8, 6, LAST_COL, cmd.purpose, False),
    ]


COMMAND_FOOTER = ("填表说明：注入代号由标识域后11位、载荷子系统标识符、数据类型标识符和指令编号组成；"
                  "数值均为十六进制，以H结尾。")


def form27_1_sheets():
    columns = [("序号", 0, 1), ("参数名称", 2, 11), ("字节数", 12, 14), ("值", 15, 20),
               ("说明", 21, 45), ("备注", 46, 46)]
    names = sheet_names("27.1", len(COMMANDS))
    sheets = []
    for k, cmd in enumerate(COMMANDS, 1):
        event_bytes = sum(int(p[1]) for _, params in cmd.events for p in params)
        fields = [
            ("标识域", "2", IDENTITY_DOMAIN, "/"),
            ("载荷子系统标识符", "1", PAYLOAD_SUBSYSTEM, "/"),
            ("数据类型标识符", "1", cmd.dtype, "/"),
            ("指令数据长度", "1", cmd.length, "标识域起至校验和止的字节数"),
            ("事件标识:时间标识", "1", "6H" if cmd.timed else "0H",
             "6H：带6字节时间码；0H：立即执行"),
        ]
        if cmd.timed:
            fields.append(("执行时间", "6", "/", "星上时间，秒4字节，亚秒2字节"))
        fields += [
            ("事件数据", str(event_bytes), "/", "见27.2单"),
            ("校验和", "2", "/", "CRC16"),
        ]
        rows = [{"序号": str(n), "参数名称": name, "字节数": nbytes, "值": value,
                 "说明": note, "备注": "/"}
                for n, (name, nbytes, value, note) in enumerate(fields, 1)]
        sheets.append(Sheet(names[k - 1], "接口数据单27.1　%s指令格式" % PAYLOAD,
                            command_header(cmd, k, len(COMMANDS)), 9, columns,
                            rows, COMMAND_FOOTER))
    return sheets


def form27_2_sheets():
    columns = [("序号", 0, 1), ("事件名称", 2, 7), ("功能标识/参数名", 8, 13),
               ("字节数", 14, 15), ("值类型", 16, 17), ("值(H)", 18, 21), ("下限", 22, 25),
               ("上限", 26, 29), ("说明", 30, 45), ("备注", 46, 46)]
    names = sheet_names("27.2", len(COMMANDS))
    sheets = []
    for k, cmd in enumerate(COMMANDS, 1):
        rows = []
        for n, (event, params) in enumerate(cmd.events, 1):
            for i, (name, nbytes, vtype, value, lo, hi, note) in enumerate(params):
                rows.append({
                    "序号": str(n) if i == 0 else UP,
                    "事件名称": event if i == 0 else UP,
                    "功能标识/参数名": name, "字节数": nbytes, "值类型": vtype,
                    "值(H)": value, "下限": lo, "上限": hi, "说明": note, "备注": "/",
                })
        sheets.append(Sheet(names[k - 1], "接口数据单27.2　%s指令事件" % PAYLOAD,
                            command_header(cmd, k, len(COMMANDS)), 9, columns,
                            rows, COMMAND_FOOTER))
    return sheets


def form27_3_sheets():
    columns = [("序号", 0, 1), ("判读参数代号", 2, 8), ("参数名称", 9, 16),
               ("判读条件", 17, 26), ("判读时机", 27, 32), ("说明", 33, 45), ("备注", 46, 46)]
    names = sheet_names("27.3", len(COMMANDS))
    sheets = []
    for k, cmd in enumerate(COMMANDS, 1):
        code = cmd.code
        if cmd.serial == 2:
            # Digits of the first segment swapped (deliberate mistake).
            code = "0432" + code[4:]
        rows = [{"序号": str(n), "判读参数代号": tm, "参数名称": name, "判读条件": cond,
                 "判读时机": when, "说明": "判读依据见31单", "备注": "/"}
                for n, (tm, name, cond, when) in enumerate(cmd.checks, 1)]
        sheets.append(Sheet(names[k - 1], "接口数据单27.3　%s指令执行判据" % PAYLOAD,
                            command_header(cmd, k, len(COMMANDS), code=code,
                                           aux="0H~FFH"),
                            9, columns, rows, COMMAND_FOOTER))
    return sheets


def form27_4_sheets():
    columns = [("序号", 0, 1), ("约束项目", 2, 9), ("约束内容", 10, 29), ("说明", 30, 45),
               ("备注", 46, 46)]
    names = sheet_names("27.4", len(COMMANDS))
    sheets = []
    for k, cmd in enumerate(COMMANDS, 1):
        # Command 3's length written without its leading zero (deliberate mistake).
        length = "CH" if cmd.serial == 3 else cmd.length
        rows = [{"序号": str(n), "约束项目": item, "约束内容": content,
                 "说明": "地面发令前确认", "备注": "/"}
                for n, (item, content) in enumerate(cmd.constraints, 1)]
        sheets.append(Sheet(names[k - 1], "接口数据单27.4　%s指令发送约束" % PAYLOAD,
                            command_header(cmd, k, len(COMMANDS), length=length),
                            9, columns, rows, COMMAND_FOOTER))
    return sheets


# ---------------------------------------------------------------------------
# The folder
# ---------------------------------------------------------------------------

WORKBOOKS = [
    ("25", "25单_%s平台遥测参数.xls" % PAYLOAD, form25_sheets),
    ("27.1", "27.1单_%s指令格式.xls" % PAYLOAD, form27_1_sheets),
    ("27.2", "27.2单_%s指令事件.xls" % PAYLOAD, form27_2_sheets),
    ("27.3", "27.3单_%s指令执行判据.xls" % PAYLOAD, form27_3_sheets),
    ("27.4", "27.4单_%s指令发送约束.xls" % PAYLOAD, form27_4_sheets),
    ("29", "29单_%s数据包列表.xls" % PAYLOAD, form29_sheets),
    ("30", "30单_%s数据包格式.xls" % PAYLOAD, form30_sheets),
    ("31", "31单_%s遥测源包参数.xls" % PAYLOAD, form31_sheets),
]


# ---------------------------------------------------------------------------
# Read-back verification
# ---------------------------------------------------------------------------

EMPTY_READING = {"", "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan",
                 "1.#IND", "1.#QNAN", "<NA>", "N/A", "NA", "NULL", "NaN", "n/a", "nan",
                 "null"}
PLAIN_NUMBER = re.compile(r"^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$")
FORM_PATTERN = re.compile(r"\d\d\.?\d?")


def is_plain_text(value):
    """A text that makes its column a text column."""
    return (isinstance(value, str) and value not in EMPTY_READING
            and not PLAIN_NUMBER.match(value))


def verify_workbook(path, form, sheets):
    book = xlrd.open_workbook(path)
    styled = xlrd.open_workbook(path, formatting_info=True)
    assert book.nsheets == len(sheets), path
    first = book.sheet_by_index(0).name
    assert first.startswith("接口数据单") and FORM_PATTERN.findall(first)[0] == form, first
    for index, spec in enumerate(sheets):
        sh = book.sheet_by_index(index)
        where = "%s, sheet %d" % (os.path.basename(path), index + 1)
        assert sh.name == spec.name, where
        # Exactly 47 columns, also counting styled blank cells.
        assert sh.ncols == NCOLS, (where, sh.ncols)
        assert styled.sheet_by_index(index).ncols == NCOLS, where
        assert any(sh.cell_value(r, LAST_COL) != "" for r in range(sh.nrows)), where
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                assert sh.cell_type(r, c) in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_TEXT,
                                              xlrd.XL_CELL_BLANK), (where, r, c)
        # Label row and its form number (read by the joint check of 29 and 30).
        assert sh.cell_value(0, 0) == spec.title, where
        assert FORM_PATTERN.findall(spec.title)[0] == form, where

        def cell(grid_row, col):
            return sh.cell_value(grid_row + 1, col)

        def column_is_text(col):
            return any(is_plain_text(sh.cell_value(r, col)) for r in range(1, sh.nrows))

        # Header fields read back at their positions, from text columns.
        for grid_row, c1, _c2, text, _is_label in spec.header:
            assert cell(grid_row, c1) == text, (where, grid_row, c1)
            if PLAIN_NUMBER.match(text):
                # A number written as text reads as written only in a text column.
                assert column_is_text(c1), (where, "column", c1, "would not read", text)
        # Column labels at the table's begin row.
        for label, c1, _c2 in spec.columns:
            assert cell(spec.begin_row, c1) == label, (where, label)
        # Records, then exactly one remark row.
        last_row = spec.begin_row + len(spec.rows) + 1
        assert sh.nrows == last_row + 2, where
        assert cell(last_row, 0) == spec.footer, where
        assert spec.rows, where


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(argv) > 2 or (len(argv) == 2 and argv[1].startswith("-")):
        sys.stderr.write("usage: %s [OUTDIR]\n" % argv[0])
        return 2
    outdir = argv[1] if len(argv) == 2 else os.path.join(root, "samples", "ids")
    os.makedirs(outdir, exist_ok=True)
    for form, filename, make in WORKBOOKS:
        sheets = make()
        path = os.path.join(outdir, filename)
        write_workbook(path, sheets)
        verify_workbook(path, form, sheets)
        print("%-5s %2d sheets  %s" % (form, len(sheets), path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
