#!/usr/bin/env bash
# Renders every report template of rpt/ with a sample month to PDF and PNG so the
# layouts can be looked at: scripts/render-templates.sh [OUTDIR] (default build/print-samples).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/print-samples}"
cmake --build build --target tst_printtemplates >/dev/null
rm -rf "$out" && mkdir -p "$out"
QT_QPA_PLATFORM=offscreen QUOR_PRINT_OUT="$out" build/tests/print/tst_printtemplates >/dev/null
for pdf in "$out"/*.pdf; do
  pdftoppm -png -r 100 -f 1 -l 1 "$pdf" "${pdf%.pdf}"
done
ls "$out"
