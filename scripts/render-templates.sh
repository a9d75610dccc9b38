#!/usr/bin/env bash
# Renders every report template of rpt/ with a sample month, and the sheets and
# slips of a demo month made by "quor-cli demo", to PDF and PNG so the layouts can
# be looked at: scripts/render-templates.sh [OUTDIR] (default build/print-samples).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/print-samples}"
cmake --build build --target tst_printtemplates quor-cli quor-newdb >/dev/null
rm -rf "$out" && mkdir -p "$out"
demo="$(mktemp -d)"
trap 'rm -rf "$demo"' EXIT
build/src/data/quor-newdb "$demo/DB/ZYDB.dat" >/dev/null
build/bin/quor-cli --folder "$demo" demo --month 202611 >/dev/null
QT_QPA_PLATFORM=offscreen QUOR_PRINT_OUT="$out" QUOR_PRINT_FOLDER="$demo" QUOR_PRINT_MONTH=202611 \
  build/tests/print/tst_printtemplates >/dev/null
for pdf in "$out"/*.pdf; do
  pdftoppm -png -r 100 -f 1 -l 1 "$pdf" "${pdf%.pdf}"
done
ls "$out"
