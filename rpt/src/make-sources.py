#!/usr/bin/python3
# Writes the sources of the electronic slip templates: one flat OpenDocument
# spreadsheet (.fods) per layout. make-templates.sh turns them into the
# Excel 97-2003 workbooks of rpt/ with LibreOffice. Run from this folder.
#
# Every template is one sheet "Sheet1" whose first row is a caption that
# generation leaves alone; the placeholders stand in the rows below it.
# Earnings and deductions go ten to a row, item names over their values;
# a layout holds every field number the template choice can send it.
from xml.sax.saxutils import escape, quoteattr

COLUMNS = 11  # a label column and ten item columns

# name: (earning fields, deduction fields, attendance row)
LAYOUTS = {
    'GZBillNoKK': (30, 0, None),
    'GZBill': (10, 5, None),
    'GZBill20_5': (30, 5, None),
    'GZBill10_10': (10, 10, None),
    'GZBill20_10': (30, 10, None),
    'GZBill30_15': (30, 15, None),
    'GZBillWithDay': (30, 15, 'day'),
    'GZBillWithHour': (30, 15, 'hour'),
}

HEAD = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:font-face-decls>
 <style:font-face style:name="宋体" svg:font-family="宋体" style:font-family-generic="system"/>
</office:font-face-decls>
<office:styles>
 <style:style style:name="Default" style:family="table-cell">
  <style:table-cell-properties style:vertical-align="middle"/>
  <style:text-properties style:font-name="宋体" fo:font-size="10.5pt" style:font-name-asian="宋体" style:font-size-asian="10.5pt"/>
 </style:style>
</office:styles>
<office:automatic-styles>
 <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="2.4cm"/></style:style>
 <style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="2.3cm"/></style:style>
 <style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="1.0cm" style:use-optimal-row-height="false"/></style:style>
 <style:style style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="0.75cm" style:use-optimal-row-height="false"/></style:style>
 <style:style style:name="ro3" style:family="table-row"><style:table-row-properties style:row-height="0.6cm" style:use-optimal-row-height="false"/></style:style>
 <style:style style:name="ta1" style:family="table" style:master-page-name="Slip"><style:table-properties table:display="true"/></style:style>
 <style:style style:name="title" style:family="table-cell" style:parent-style-name="Default">
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-size="16pt" style:font-size-asian="16pt" fo:font-weight="bold" style:font-weight-asian="bold"/>
 </style:style>
 <style:style style:name="company" style:family="table-cell" style:parent-style-name="Default">
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-size="12pt" style:font-size-asian="12pt" fo:font-weight="bold" style:font-weight-asian="bold"/>
 </style:style>
 <style:style style:name="label" style:family="table-cell" style:parent-style-name="Default">
  <style:table-cell-properties fo:background-color="#dde6f0" fo:border="0.5pt solid #4a5a6a" fo:wrap-option="wrap"/>
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/>
 </style:style>
 <style:style style:name="name" style:family="table-cell" style:parent-style-name="Default">
  <style:table-cell-properties fo:background-color="#f2f5f9" fo:border="0.5pt solid #4a5a6a" fo:wrap-option="wrap"/>
  <style:paragraph-properties fo:text-align="center"/>
 </style:style>
 <style:style style:name="value" style:family="table-cell" style:parent-style-name="Default">
  <style:table-cell-properties fo:border="0.5pt solid #4a5a6a"/>
  <style:paragraph-properties fo:text-align="center"/>
 </style:style>
 <style:style style:name="text" style:family="table-cell" style:parent-style-name="Default">
  <style:table-cell-properties fo:border="0.5pt solid #4a5a6a" fo:wrap-option="wrap"/>
  <style:paragraph-properties fo:text-align="start" fo:margin-left="0.1cm"/>
 </style:style>
 <style:style style:name="net" style:family="table-cell" style:parent-style-name="Default">
  <style:table-cell-properties fo:background-color="#fff2cc" fo:border="0.5pt solid #4a5a6a"/>
  <style:paragraph-properties fo:text-align="center"/>
  <style:text-properties fo:font-weight="bold" style:font-weight-asian="bold"/>
 </style:style>
 <style:style style:name="note" style:family="table-cell" style:parent-style-name="Default">
  <style:text-properties fo:font-size="9pt" style:font-size-asian="9pt" fo:color="#666666"/>
 </style:style>
 <style:page-layout style:name="pm1">
  <style:page-layout-properties fo:page-width="29.7cm" fo:page-height="21cm" style:print-orientation="landscape"
   fo:margin-top="1.5cm" fo:margin-bottom="1.5cm" fo:margin-left="1.5cm" fo:margin-right="1.5cm"
   style:scale-to-X="1" style:scale-to-Y="1" style:table-centering="horizontal"/>
  <style:header-style/><style:footer-style/>
 </style:page-layout>
</office:automatic-styles>
<office:master-styles>
 <style:master-page style:name="Slip" style:page-layout-name="pm1">
  <style:header style:display="false"/><style:footer style:display="false"/>
 </style:master-page>
</office:master-styles>
<office:body><office:spreadsheet>
'''
TAIL = '</office:spreadsheet></office:body></office:document>\n'


def cell(text, style, span=1):
    spanned = f' table:number-columns-spanned="{span}"' if span > 1 else ''
    body = f'<text:p>{escape(text)}</text:p>' if text else ''
    xml = (f'<table:table-cell table:style-name="{style}"{spanned}'
           + (' office:value-type="string">' if text else '>') + body + '</table:table-cell>')
    return xml + '<table:covered-table-cell/>' * (span - 1)


def row(cells, height='ro2'):
    return f'<table:table-row table:style-name="{height}">' + ''.join(cells) + '</table:table-row>\n'


def item_rows(label, count, name_key, value_key):
    rows = []
    for first in range(1, count + 1, 10):
        fields = range(first, first + 10)
        rows.append(row([cell(label if first == 1 else '', 'label')]
                        + [cell(f'[{name_key}{k}]' if k <= count else '', 'name') for k in fields]))
        rows.append(row([cell('金额', 'label')]
                        + [cell(f'[{value_key}{k}]' if k <= count else '', 'value') for k in fields]))
    return rows


def layout(earnings, deductions, attendance):
    rows = [row([cell('电 子 工 资 条', 'title', COLUMNS)], 'ro1'),
            row([cell('[单位名称]', 'company', COLUMNS)]),
            row([cell('序号', 'label'), cell('[SortIdx]', 'value'), cell('姓名', 'label'),
                 cell('[EmpName]', 'value', 2), cell('工号', 'label'), cell('[EmpCode]', 'value', 2),
                 cell('发放月份', 'label'), cell('[GZMonth]', 'value', 2)])]
    if attendance == 'day':
        rows.append(row([cell('出勤天数', 'label'), cell('[WorkDays]', 'value', 2),
                         cell('日工资', 'label'), cell('[OneDayMOney]', 'value', 2), cell('', 'value', 5)]))
    elif attendance == 'hour':
        rows.append(row([cell('天数/件数', 'label'), cell('[WorkDays]', 'value', 2),
                         cell('工时', 'label'), cell('[HourCount]', 'value', 2),
                         cell('单价', 'label'), cell('[OneDayMOney]', 'value', 2), cell('', 'value', 2)]))
    rows += item_rows('应发项目', earnings, '工资项目', 'GZ')
    rows += item_rows('扣款项目', deductions, '扣款项目', 'KK')
    if deductions:
        rows.append(row([cell('应发合计', 'label'), cell('[YFTotal]', 'value', 2),
                         cell('扣款合计', 'label'), cell('[KKTotal]', 'value', 2),
                         cell('实发工资', 'label'), cell('[GZTotal]', 'net', 2), cell('', 'value', 2)]))
    else:
        rows.append(row([cell('应发合计', 'label'), cell('[YFTotal]', 'value', 2),
                         cell('实发工资', 'label'), cell('[GZTotal]', 'net', 2), cell('', 'value', 5)]))
    rows.append(row([cell('备注', 'label'), cell('[Desp]', 'text', COLUMNS - 1)]))
    rows.append(row([cell('本工资条仅供本人查阅，请妥善保管；如有疑问，请与人事部门联系。', 'note', COLUMNS)], 'ro3'))
    columns = ('<table:table-column table:style-name="co1"/>'
               f'<table:table-column table:style-name="co2" table:number-columns-repeated="{COLUMNS - 1}"/>\n')
    return f'<table:table table:name="Sheet1" table:style-name="ta1">' + columns + ''.join(rows) + '</table:table>\n'


for name, (earnings, deductions, attendance) in LAYOUTS.items():
    with open(name + '.fods', 'w', encoding='utf-8') as out:
        out.write(HEAD + layout(earnings, deductions, attendance) + TAIL)
