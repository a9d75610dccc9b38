#!/usr/bin/env bash
# Draws the PNG icons of the desktop entry from packaging/icons/quor.svg (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" quor.svg -o "quor-$size.png"
done
