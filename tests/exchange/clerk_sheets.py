#!/usr/bin/python3
# Writes the workbooks clerks keep, one .xlsx per case, into the folder given:
#   clerk_sheets.py FOLDER
# openpyxl stores no computed value for a formula, as programs that do not
# calculate write them.
import sys

import openpyxl


def book(path, rows, merged=(), formats=None):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = '工资表'
    for r, row in enumerate(rows, start=1):
        for c, value in enumerate(row, start=1):
            if value is not None and value != '':
                ws.cell(row=r, column=c, value=value)
    for rng in merged:
        ws.merge_cells(rng)
    for ref, fmt in (formats or {}).items():
        ws[ref].number_format = fmt
    wb.save(path)


def main(folder):
    book(f'{folder}/title.xlsx', [
        ['北辰精密机械有限公司2026年11月工资表'],
        [],
        ['工号', '姓名', '部门名称', '岗位', '基本工资', '银行卡号', '备注'],
        ['001', '张三', '生产部', '车工', 5200, '6222021234567890123', '正常'],
        ['002', '李四', '生产部', None, 4800.5, '622202000000000001', None],
        ['合计', None, None, None, 10000.5, None, None],
    ], merged=['A1:G1'])
    book(f'{folder}/synonyms.xlsx', [
        ['员工编号', '姓 名', '部门', '职位', '基本工资：', '应扣/代扣工资|养老保险', '手机', 'Ｅｍａｉｌ', '签名'],
        ['A7', '王五', '财务部', '会计', 3000, 240, '13800000000', 'ww@example.com', '已核'],
    ])
    book(f'{folder}/numbers.xlsx', [
        ['姓名', '基本工资', '养老保险'],
        ['甲', '5,200', '1,000.50'],
        ['乙', '５２００', '¥300'],
        ['丙', '5200元', ' 300 '],
        ['丁', '￥1,234.5', 200],
        ['戊', '五千', None],
        ['己', '52,00', None],
    ])
    book(f'{folder}/totals.xlsx', [
        ['部门', '姓名', '基本工资'],
        ['财务部', '张三', 100],
        ['财务部小计', None, 100],
        [None, '合 计', 200],
        [None, None, 50],
        ['总计', None, 300],
    ])
    book(f'{folder}/zeros.xlsx', [
        ['职员编码', '姓名', '基本工资', '手机号', '银行帐号'],
        ['00123', '赵六', 1000, '0571888', 6222021234567890123],
        [45, '钱七', 1000, None, '6222021234567890123'],
    ], formats={'A3': '00000'})
    book(f'{folder}/formulas.xlsx', [
        ['姓名', '基本工资', '养老保险'],
        ['甲', 5000, '=B2*0.08'],
        ['乙', 4000, 320],
    ])
    # The program's own styled export: fixed captions over two rows, item
    # captions under their group.
    book(f'{folder}/styled.xlsx', [
        ['部门', '姓名', '应发工资', None, '应扣/代扣工资'],
        [None, None, '基本工资', '合计', '养老保险'],
        ['财务部', '张三', 3500, 3500, 280],
    ], merged=['A1:A2', 'B1:B2', 'C1:D1'])


if __name__ == '__main__':
    main(sys.argv[1])
