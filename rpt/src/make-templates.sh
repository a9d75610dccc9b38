#!/bin/sh
# Remakes the electronic slip templates rpt/GZBill*.xls from their sources:
# make-sources.py writes GZBill*.fods here, LibreOffice converts each one.
# Run from anywhere; needs /usr/bin/python3 and soffice (libreoffice-calc-nogui).
set -eu
cd "$(dirname "$0")"
/usr/bin/python3 make-sources.py
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
for source in GZBill*.fods; do
    soffice -env:UserInstallation=file://"$profile" --headless --convert-to xls:"MS Excel 97" \
        --outdir .. "$source" >/dev/null 2>&1
done
