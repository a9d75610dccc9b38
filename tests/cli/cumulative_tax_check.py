"""Recomputes the cumulative withholding of income tax ("[&累计个税]") of a year
from a wage database, on its own, and compares it with the stored tax items.

usage: cumulative_tax_check.py DATABASE YEAR

The rules: per employee (EmpCode, case and blanks ignored; without a code the
name, blanks ignored, among the records without one) and month M of the year,
with F the employee's first month of the year with a record: cumulative
taxable = sum of (enabled earnings - enabled deductions other than the tax
item) over the employee's records of months 1..M - 5,000 per month F..M
(months without a record included; 60,000 at once with the option, 5,000 x M
for a first job of the year) - the special deductions of the months F..M; tax
= max(0, cumulative taxable x rate - quick deduction - tax of the earlier
records), to cents. A closed month (TGZMonth.JZStu) is not recomputed by the
program: its stored tax is taken as withheld and not checked. Exit status 0
when every record matches, 1 otherwise (the differences are printed).
"""

import sqlite3
import sys
from collections import defaultdict
from decimal import ROUND_HALF_UP, Decimal

ANNUAL = [(36000, 3, 0), (144000, 10, 2520), (300000, 20, 16920), (420000, 25, 31920),
          (660000, 30, 52920), (960000, 35, 85920), (999999999, 45, 181920)]
KINDS = ["ZNJY", "YEZH", "JXJY", "ZFDK", "ZFZJ", "SYLR"]
CUMULATIVE, MONTHLY = "[&累计个税]", "[&个税]"


def dec(value):
    return Decimal(repr(float(value or 0)))


def cents(value):
    return value.quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)


def item_set(con, month):
    """Enabled earning and deduction items (field, formula) in SortIdx order,
    from the base set only when the month has no item rows at all."""
    def side(key, gz_type):
        rows = con.execute("select GZField1, CalcStr, SortIdx from TGZSet where GZMonth=? and GZType=? "
                           "and ShowStu=0 order by ID", (key, gz_type)).fetchall()
        rows.sort(key=lambda r: r[2])  # stable: ties keep the ID order
        return [(r[0].upper(), r[1] or "") for r in rows]
    own = con.execute("select count(*) from TGZSet where GZMonth=?", (month,)).fetchone()[0] > 0
    key = month if own else "BASE"
    return [side(key, gz_type)[:limit] for gz_type, limit in ((0, 30), (1, 15))]


def annual_tax(taxable):
    for bound, rate, quick in ANNUAL:
        if taxable <= bound:
            return taxable * rate / 100 - quick
    return Decimal(0)


def main():
    db, year = sys.argv[1], int(sys.argv[2])
    con = sqlite3.connect(db)
    stored = [tuple(dec(v) for v in row) for row in con.execute(
        "select YNSTotal, SLRate, SQKCS from TGSModelLJ order by ClassIdx")]
    if stored != [tuple(Decimal(v) for v in row) for row in ANNUAL]:
        print("annual brackets differ:", stored)
        return 1

    special = defaultdict(list)  # code -> [(from month, monthly total)]
    for row in con.execute("select EmpCode, FromMonth, " + ",".join(KINDS) + " from TZXKC where GZYear=?",
                           (year,)):
        special[row[0].strip().upper()].append((row[1], sum(dec(v) for v in row[2:])))
    options = {row[0].strip().upper(): (bool(row[1]), bool(row[2])) for row in con.execute(
        "select EmpCode, LJ6W, FirstJob from TZXKCEmp where GZYear=?", (year,))}

    def special_for(code, month):
        rows = [r for r in special.get(code, []) if r[0] <= month]
        return max(rows)[1] if rows else Decimal(0)

    month_columns = [row[1].upper() for row in con.execute("pragma table_info(TGZMonth)")]
    closed = set()
    if "JZSTU" in month_columns:
        closed = {row[0].upper() for row in con.execute("select GZMonth from TGZMonth where JZStu<>0")}

    # The records of the year by employee, in month order.
    by_employee = defaultdict(list)
    cumulative_months = 0
    for m in range(1, 13):
        key = "%04d%02d" % (year, m)
        earnings, deductions = item_set(con, key)
        tax_items = [f for f, formula in deductions if formula in (CUMULATIVE, MONTHLY)]
        tax_field = tax_items[0] if tax_items else None
        cumulative = any(formula == CUMULATIVE for f, formula in deductions if f == tax_field)
        cumulative_months += cumulative
        for rec in con.execute("select * from TGZ where GZMonth=? order by ID", (key,)):
            rec = dict(zip([d[0].upper() for d in con.execute("select * from TGZ").description], rec))
            code = (rec["EMPCODE"] or "").strip().upper()
            who = ("code", code) if code else ("name", (rec["EMPNAME"] or "").strip())
            pay = sum(dec(rec[f]) for f, _ in earnings) - sum(dec(rec[f]) for f, _ in deductions)
            tax = dec(rec[tax_field]) if tax_field else Decimal(0)
            by_employee[who].append({"month": m, "pay": pay + tax, "stored": tax, "cumulative": cumulative,
                                     "closed": key.upper() in closed, "id": rec["ID"], "code": code})

    checked, problems = 0, []
    for who, records in by_employee.items():
        months = [r["month"] for r in records]
        if len(months) != len(set(months)):
            problems.append("%s has two records in one month" % (who,))
            continue
        code = who[1] if who[0] == "code" else None
        sixty, first_job = options.get(code, (False, False)) if code else (False, False)
        pay, withheld = Decimal(0), Decimal(0)
        first = records[0]["month"]
        for r in records:
            pay += r["pay"]
            if not r["cumulative"] or r["closed"]:
                withheld += r["stored"]  # the monthly table, or a closed month: withheld as stored
                continue
            employed = range(first, r["month"] + 1)
            basic = Decimal(60000) if sixty else Decimal(5000) * (r["month"] if first_job else len(employed))
            deductions = sum(special_for(code, m) for m in employed) if code else Decimal(0)
            taxable = cents(pay - basic - deductions)
            expected = max(Decimal(0), cents(annual_tax(taxable) - withheld))
            checked += 1
            if cents(r["stored"]) != expected:
                problems.append("%s month %d (ID %d): stored %s, expected %s" % (
                    who, r["month"], r["id"], cents(r["stored"]), expected))
            withheld += expected
    for p in problems:
        print(p)
    print("checked %d records of %d employees in %d months" % (checked, len(by_employee), cumulative_months))
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
