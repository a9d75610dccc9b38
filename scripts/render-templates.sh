#!/usr/bin/env bash
# Renders every report template of rpt/ with a sample month, and the sheets and
# slips of a demo month made by "quor-cli demo" and printed by "quor-cli print",
# to PDF and PNG so the layouts can be looked at:
# scripts/render-templates.sh [OUTDIR] (default build/print-samples).
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/print-samples}")"
cmake --build build --target tst_printtemplates quor-cli quor-newdb >/dev/null
rm -rf "$out" && mkdir -p "$out"
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
build/src/data/quor-newdb "$demo/DB/ZYDB.dat" >/dev/null
cp -r rpt "$demo/RPT"
cli() { build/bin/quor-cli --folder "$demo" "$@" >/dev/null; }
cli demo --month 202611
cli print --month 202611 --what sheets --pdf "$out/demo-sheets.pdf"
cli print --month 202611 --what slips --pdf "$out/demo-slips.pdf"
cli print --month 202611 --what sheets --selected-ids 3,7,9 --pdf "$out/demo-sheets-selected.pdf"
cli print --month 202611 --what slips --selected-ids 3,7,9 --pdf "$out/demo-slips-selected.pdf"
# The same month with twelve earning items: a wide sheet.
/usr/bin/python3 - "$demo/DB/ZYDB.dat" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE TGZSet SET ShowStu=0 WHERE GZMonth='202611' AND GZType=0 AND SortIdx<=12")
db.commit()
PY
cli print --month 202611 --what sheets --pdf "$out/demo-sheets-wide.pdf"
QT_QPA_PLATFORM=offscreen QUOR_PRINT_OUT="$out" build/tests/print/tst_printtemplates >/dev/null
for pdf in "$out"/*.pdf; do
  pdftoppm -png -r 100 -f 1 -l 1 "$pdf" "${pdf%.pdf}"
done
ls "$out"
