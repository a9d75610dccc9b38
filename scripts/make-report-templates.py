#!/usr/bin/python3
"""Writes the report templates rpt/GZBill*.RAV and rpt/GZTiao.RAV.

The templates are plain XML read by the report engine of src/print; this script
keeps the ten layouts consistent (one grid, one set of fonts and frames). Edit
the layout here and run it again; the generated files are committed.
"""
import os
from xml.sax.saxutils import escape

SANS = "Noto Sans CJK SC"
SERIF = "Noto Serif CJK SC"
HEAD_FILL = "#eef1f5"
GRID = 0.7          # left edge of the item columns
COL = 0.6           # item column width in the templates' own layout
REGION_W = 6.7      # 0.7 label column + 10 columns
NAME_H = 0.34       # item name row: two lines of 8 points
VALUE_H = 0.24
INFO_H = 0.23


def num(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return s if s not in ("", "-0") else "0"


class Band:
    def __init__(self):
        self.items = []

    def add(self, kind, name=None, text=None, **attrs):
        parts = [kind]
        if name:
            parts.append(f'name="{name}"')
        for k, v in attrs.items():
            if v is None:
                continue
            if isinstance(v, bool):
                v = "true" if v else "false"
            elif isinstance(v, float) or isinstance(v, int):
                v = num(v)
            parts.append(f'{k}="{escape(str(v))}"')
        if text is None:
            self.items.append("<" + " ".join(parts) + "/>")
        else:
            self.items.append("<" + " ".join(parts) + ">" + escape(text) + f"</{kind}>")

    def rect(self, name, x, y, w, h, fill=None, pen=0.6, follows=None):
        self.add("rectangle", name, left=x, top=y, width=w, height=h, pen=pen, fill=fill, follows=follows)

    def text(self, name, x, y, w, h, text, size=9, bold=False, align="center", font=SANS,
             wrap=False, color=None, padding=0.03):
        self.add("text", name, text, left=x, top=y, width=w, height=h, font=font, size=size,
                 bold=bold or None, align=align, wrap=wrap or None, color=color, padding=padding)

    def data(self, name, x, y, w, h, field, size=9, bold=False, align="center", font=SANS,
             fmt=None, connection=None, padding=0.05):
        self.add("datatext", name, left=x, top=y, width=w, height=h, field=field, font=font,
                 size=size, bold=bold or None, align=align, format=fmt, connection=connection,
                 padding=padding)

    def line(self, x, y, w, h, pen=0.5, style=None, color=None):
        self.add("line", None, left=x, top=y, width=w, height=h, pen=pen, style=style, color=color)

    # A framed pair: a shaded title cell over a value cell.
    def cell(self, x, y, w, title, field=None, title_name=None, data_name=None, fmt=None,
             bold=False, align="center", title_h=INFO_H, value_h=INFO_H, value_size=9):
        self.rect(None, x, y, w, title_h, fill=HEAD_FILL)
        self.rect(None, x, y + title_h, w, value_h)
        self.text(title_name, x, y, w, title_h, title, size=8.5)
        if field is not None:
            self.data(data_name, x, y + title_h, w, value_h, field, bold=bold, align=align, fmt=fmt,
                      size=value_size, padding=0.04)


def title_row(b, width):
    """Month, the company title and (when asked for) department and name."""
    b.text(None, 0, 0, 0.45, 0.28, "月度", size=8, align="left", color="#555555", padding=0)
    b.data(None, 0.42, 0, 0.9, 0.28, "GZMonth", size=8, align="left", padding=0)
    b.text("TextTitle", 1.3, 0, width - 2.6, 0.28, "工资单", size=13, bold=True, font=SERIF)
    right = width
    b.data("DataText92", right - 0.75, 0, 0.75, 0.28, "EmpName", size=9, align="left", padding=0)
    b.text("Text61", right - 0.87, 0, 0.12, 0.28, "-", size=9, padding=0)
    b.data("DataText91", right - 1.87, 0, 1.0, 0.28, "DepartName", size=9, align="right", padding=0)


def info_row(b, y, cells):
    """The employee row: (title, field, width, names) cells, then a signature cell."""
    x = 0.0
    for c in cells:
        title, field, w = c[0], c[1], c[2]
        names = c[3] if len(c) > 3 else (None, None)
        fmt = c[4] if len(c) > 4 else None
        bold = field == "GZTotal"
        align = "right" if field in ("YFTotal", "KKTotal", "GZTotal", "OneDayMOney") else "center"
        b.cell(x, y, w, title, field, names[0], names[1], fmt=fmt, bold=bold, align=align,
               value_size=8.5 if field != "GZTotal" else 9)
        x += w
    # Signature: one tall cell to the end of the row.
    w = REGION_W - x
    b.rect(None, x, y, w, 2 * INFO_H)
    b.text(None, x, y, 0.5, INFO_H, "签收", size=8, color="#555555", align="left")
    return y + 2 * INFO_H


def item_rows(b, y, first, count, stem, frames, label, per_row=10):
    """Rows of item columns numbered first.., 10 to a row, names over values."""
    names, values = frames
    n = first
    row = 0
    while n < first + count:
        in_row = min(per_row, first + count - n)
        if label and row == 0:
            rows = (count + per_row - 1) // per_row
            h = rows * (NAME_H + VALUE_H)
            b.rect(None, 0, y, GRID, h, fill=HEAD_FILL)
            b.text(None, 0, y, GRID, h, label, size=9, bold=True, wrap=True)
        for k in range(in_row):
            x = GRID + k * COL
            b.rect(f"Rectangle{names}{n}", x, y, COL, NAME_H, fill=HEAD_FILL)
            b.rect(f"Rectangle{values}{n}", x, y + NAME_H, COL, VALUE_H)
            b.text(f"Text{stem}{n}", x, y, COL, NAME_H, "项目", size=8.5, wrap=True, padding=0.02)
            field = ("GZ" if stem == "A" else "KK") + str(n)
            b.data(f"DataText{stem}{n}", x, y + NAME_H, COL, VALUE_H, field, size=8,
                   align="right", padding=0.04)
            n += 1
        y += NAME_H + VALUE_H
        row += 1
    return y


def extra_cells(b, y, x, cells):
    """Plain cells to the right of a short item row (job title, remark)."""
    for title, field, w in cells:
        b.rect(None, x, y, w, NAME_H, fill=HEAD_FILL)
        b.rect(None, x, y + NAME_H, w, VALUE_H)
        b.text(None, x, y, w, NAME_H, title)
        b.data(None, x, y + NAME_H, w, VALUE_H, field, size=8, align="left" if field == "QM" else "center")
        x += w


def sheet(file, earnings, deductions, attendance=None):
    """A wage sheet: one bill per record in DataBand1."""
    b = Band()
    title_row(b, REGION_W)
    y = 0.30
    number = ("序号", "SortIdx", 0.7, ("Text2", "DataText3"))
    if attendance is None:
        cells = [("序号", "SortIdx", 0.7, ("Text2", "DataText3")), ("部门", "DepartName", 1.1),
                 ("姓名", "EmpName", 0.8), ("应发合计", "YFTotal", 0.9)]
        if deductions:
            cells.append(("扣款合计", "KKTotal", 0.9))
        cells.append(("实发工资", "GZTotal", 0.9))
    elif attendance == "day":
        cells = [number, ("部门", "DepartName", 0.8), ("姓名", "EmpName", 0.6),
                 ("出勤天数", "WorkDays", 0.6, ("Text1", None), "0.0"),
                 ("工资标准", "OneDayMOney", 0.6, ("Text6", None)),
                 ("应发合计", "YFTotal", 0.75), ("扣款合计", "KKTotal", 0.75),
                 ("实发工资", "GZTotal", 0.75)]
    else:
        cells = [number, ("部门", "DepartName", 0.7), ("姓名", "EmpName", 0.6),
                 ("出勤天数", "WorkDays", 0.55, ("Text1", None), "0.0"),
                 ("出勤小时", "HourCount", 0.55, (None, None), "0.0"),
                 ("工资/小时", "OneDayMOney", 0.6, ("Text6", None)),
                 ("应发合计", "YFTotal", 0.75), ("扣款合计", "KKTotal", 0.75),
                 ("实发工资", "GZTotal", 0.75)]
    y = info_row(b, y, cells)
    if deductions == 0:
        # Earnings only: the first row carries the label; further rows vanish
        # with their frames when the month has ten items or fewer.
        y = item_rows(b, y, 1, 10, "A", ("A", "B"), "应发项目")
        for first in range(11, earnings + 1, 10):
            y = item_rows(b, y, first, 10, "A", ("A", "B"), None)
    else:
        y = item_rows(b, y, 1, earnings, "A", ("A", "B"), "应发项目")
        d_top = y
        y = item_rows(b, y, 1, deductions, "C", ("C", "D"), "应扣项目")
        last_row = deductions % 10
        if last_row:
            # The short deduction row ends in the job title and a remark.
            row_y = d_top + (deductions // 10) * (NAME_H + VALUE_H)
            x = GRID + last_row * COL
            rest = REGION_W - x
            extra_cells(b, row_y, x, [("职务", "ZWName", min(0.9, rest / 3)),
                                      ("备注", "QM", rest - min(0.9, rest / 3))])
    y += 0.06
    b.line(-0.3, y, REGION_W + 0.6, 0, pen=0.4, style="dash", color="#888888")
    band_h = y + 0.06
    write(file, page(8.27, 11.69, REGION_W, band_h, b))


def page(width, height, region_w, band_h, b, top=0.2):
    left = (width - region_w) / 2
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Generated by scripts/make-report-templates.py; lengths in inches. -->",
             '<report name="Report1">',
             f'  <page name="Page1" width="{num(width)}" height="{num(height)}">',
             f'    <region name="Region1" left="{num(left)}" top="{num(top)}" '
             f'width="{num(region_w)}" height="{num(height - 2 * top)}">',
             f'      <databand name="DataBand1" connection="RvDataSetConnection1" height="{num(band_h)}">']
    lines += ["        " + item for item in b.items]
    lines += ["      </databand>", "    </region>", "  </page>", "</report>", ""]
    return "\n".join(lines)


def slip(file):
    """Wage slips: narrow strips on landscape paper, cut apart along the dashes."""
    width, height, region_w = 11.69, 8.27, 11.0
    slots, left_w = 15, 1.5
    slot_w = (region_w - left_w) / slots
    b = Band()
    b.text("TextTitle", 0, 0, 2.6, 0.28, "工资单", size=12, bold=True, font=SERIF, align="left",
           padding=0)
    b.text(None, 2.7, 0, 0.45, 0.28, "月度", size=8, align="left", color="#555555", padding=0)
    b.data(None, 3.1, 0, 0.9, 0.28, "GZMonth", size=8, align="left", padding=0)
    x = region_w
    for title, field, w, bold, name in (("实发工资", "GZTotal", 0.85, True, "DataTextYFTotal"),
                                        ("扣款合计", "KKTotal", 0.85, False, None),
                                        ("应发合计", "YFTotal", 0.85, False, None)):
        x -= w
        b.data(name, x, 0, w, 0.28, field, size=10 if bold else 9, bold=bold, align="right",
               padding=0)
        x -= 0.7
        b.text(None, x, 0, 0.7, 0.28, title + "：", size=8, align="right", color="#555555",
               padding=0)
        x -= 0.2
    y = 0.30
    group_h = 0.18
    first_left = left_w
    b.text("TextYFTitle", first_left - 0.3, y, slot_w + 0.3, group_h, "← 应发项目", size=8,
           align="right", color="#555555", padding=0.03)
    b.text("TextYKTitle", region_w - 0.9, y, 0.9, group_h, "应扣项目 →", size=8, align="left",
           color="#555555", padding=0)
    y += group_h
    for title, field, x0, w in (("部门", "DepartName", 0, 0.85), ("姓名", "EmpName", 0.85, 0.65)):
        b.rect(None, x0, y, w, NAME_H, fill=HEAD_FILL)
        b.rect(None, x0, y + NAME_H, w, VALUE_H)
        b.text(None, x0, y, w, NAME_H, title)
        b.data(None, x0, y + NAME_H, w, VALUE_H, field, size=8.5)
    for n in range(1, slots + 1):
        x0 = left_w + (n - 1) * slot_w
        # An unused slot's name is blanked; its frames go with it.
        b.rect(None, x0, y, slot_w, NAME_H, fill=HEAD_FILL, follows=f"TextA{n}")
        b.rect(None, x0, y + NAME_H, slot_w, VALUE_H, follows=f"TextA{n}")
        b.text(f"TextA{n}", x0, y, slot_w, NAME_H, "项目", size=8.5, wrap=True, padding=0.02)
        b.data(f"DataTextA{n}", x0, y + NAME_H, slot_w, VALUE_H, f"GZ{n}", size=8,
               align="right", padding=0.04)
    y += NAME_H + VALUE_H + 0.08
    b.line(-0.2, y, region_w + 0.4, 0, pen=0.4, style="dash", color="#888888")
    write(file, page(width, height, region_w, y + 0.08, b, top=0.3))


OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "rpt")


def write(file, text):
    with open(os.path.join(OUT, file), "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    sheet("GZBillNoKK.RAV", 30, 0)
    sheet("GZBill.RAV", 10, 5)
    sheet("GZBill20_5.RAV", 20, 5)
    sheet("GZBill10_10.RAV", 10, 10)
    sheet("GZBill20_10.RAV", 20, 10)
    sheet("GZBill30_15.RAV", 30, 15)
    sheet("GZBillWithDay.RAV", 10, 5, "day")
    sheet("GZBillWithDay20_10.RAV", 20, 10, "day")
    sheet("GZBillWithHour.RAV", 10, 5, "hour")
    slip("GZTiao.RAV")
