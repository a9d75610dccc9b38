#!/usr/bin/python3
# What an independent reader sees in a workbook, as JSON on standard output:
#   readers.py xlrd FILE       Debian's python3-xlrd (a strict BIFF8 reader)
#   readers.py openpyxl FILE   python3-openpyxl (.xlsx)
# {"title": ..., "sheets": [{"name", "rows": [[value...]], "merged": [[r1, c1, r2, c2]],
#   "widths": {column: characters}, "styles": [[row, col, bold, font, border, wrap, halign, valign]],
#   "runs": [[row, col, [[first character, font index]...]]] (xlrd only)}]}
# Values: text, number, true/false, null for an empty cell, {"error": code}.
import json
import sys


def with_xlrd(path):
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sh in book.sheets():
        rows, styles = [], []
        for r in range(sh.nrows):
            row = []
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    row.append(None)
                elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    row.append(bool(cell.value))
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    row.append({'error': cell.value})
                else:
                    row.append(cell.value)
                if cell.ctype != xlrd.XL_CELL_EMPTY and cell.xf_index < len(book.xf_list):
                    xf = book.xf_list[cell.xf_index]
                    font = book.font_list[xf.font_index]
                    styles.append([r, c, bool(font.bold), font.name, xf.border.left_line_style,
                                   bool(xf.alignment.text_wrapped), xf.alignment.hor_align,
                                   xf.alignment.vert_align])
            rows.append(row)
        widths = {str(c): info.width / 256 for c, info in sh.colinfo_map.items()}
        merged = [[r1, c1, r2 - 1, c2 - 1] for (r1, r2, c1, c2) in sh.merged_cells]
        runs = [[r, c, [list(run) for run in runlist]] for (r, c), runlist in sorted(sh.rich_text_runlist_map.items())]
        sheets.append({'name': sh.name, 'rows': rows, 'merged': merged, 'widths': widths, 'styles': styles,
                       'runs': runs})
    return {'title': None, 'sheets': sheets}


def with_openpyxl(path):
    import openpyxl
    from openpyxl.utils import get_column_letter
    book = openpyxl.load_workbook(path, data_only=True)
    sheets = []
    for ws in book.worksheets:
        rows, styles = [], []
        for r, cells in enumerate(ws.iter_rows()):
            row = []
            for c, cell in enumerate(cells):
                v = cell.value
                if isinstance(v, str) and cell.data_type == 'e':
                    v = {'error': v}
                elif v is not None and not isinstance(v, (str, int, float, bool)):
                    v = str(v)
                row.append(v)
                if cell.has_style:
                    styles.append([r, c, bool(cell.font.b), cell.font.name, cell.border.left.style,
                                   bool(cell.alignment.wrap_text), cell.alignment.horizontal,
                                   cell.alignment.vertical])
            rows.append(row)
        widths = {}
        for letter, dim in ws.column_dimensions.items():
            if dim.customWidth:
                for c in range(dim.min, dim.max + 1):
                    widths[str(c - 1)] = dim.width
        merged = [[m.min_row - 1, m.min_col - 1, m.max_row - 1, m.max_col - 1] for m in ws.merged_cells.ranges]
        page = {'orientation': ws.page_setup.orientation, 'paper': ws.page_setup.paperSize,
                'fitToPage': bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
                'fitToWidth': ws.page_setup.fitToWidth, 'fitToHeight': ws.page_setup.fitToHeight,
                'titleRows': ws.print_title_rows, 'frozen': ws.freeze_panes}
        sheets.append({'name': ws.title, 'rows': rows, 'merged': merged, 'widths': widths, 'styles': styles,
                       'page': page})
    return {'title': book.properties.title, 'sheets': sheets}


if __name__ == '__main__':
    reader = {'xlrd': with_xlrd, 'openpyxl': with_openpyxl}[sys.argv[1]]
    json.dump(reader(sys.argv[2]), sys.stdout, ensure_ascii=False)
