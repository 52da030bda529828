#!/bin/bash
# kalorvis-archive report on the real binary, with no display: a PDF of an
# imported report's day, a period without samples, a missing output name.
# Usage: archive_report_test.sh KALORVIS_ARCHIVE
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A saved report of four samples on 6 October 2024, in Windows-1250, CR LF.
# Its day's report lists the gaps at both edges of the day, so the day's table
# goes to a second page, and the signature block with it, never alone.
printf '%s\r\n' "Data pobrania: " "07 październik 2024" "  " "Data rozpoczecia rejestracji: " \
    "6 październik 2024" "  " "    ----------------------------------------------" \
    "    |  Godzina   |   Temperatura   |" "    ----------------------------------------------" \
    "         9.40                 5,5 °C" "         9.50                 8,4 °C" \
    "         10.00               9 °C" "         10.10               4 °C" |
    iconv -f UTF-8 -t CP1250 > "$work/raport.txt"
archive=$work/archive.sqlite3
"$program" --archive "$archive" import "$work/raport.txt" > /dev/null || fail "import"

out=$("$program" --archive "$archive" report --from 2024-10-06T00:00 --to 2024-10-06T23:59 \
      -o "$work/dzien" 2>&1)
[ $? -eq 0 ] || fail "report exited non-zero: $out"
[ -s "$work/dzien.pdf" ] || fail "no dzien.pdf"
if command -v pdftotext > /dev/null; then
    text=$(pdftotext -layout "$work/dzien.pdf" - | tr -s ' ')
    for piece in "Liczba pomiarów: 4" "Maksymalna: 9,0 °C (06.10.2024 10:00)" "Strona 1 z 2" \
                 "Sprawdził(a)"; do
        grep -qF "$piece" <<< "$text" || fail "the PDF lacks '$piece'"
    done
    last=$(pdftotext -layout -f 2 -l 2 "$work/dzien.pdf" - | tr -s ' ')
    for piece in "Dzienne minimum i maksimum" "06.10.2024" "Sprawdził(a)"; do
        grep -qF "$piece" <<< "$last" || fail "the last page lacks '$piece'"
    done
else
    echo "pdftotext (poppler-utils) missing: the PDF's text is not checked"
fi

out=$("$program" --archive "$archive" report --from 2025-01-01T00:00 --to 2025-01-31T23:59 \
      -o "$work/pusty.pdf" 2>&1)
[ $? -eq 1 ] || fail "an empty period should exit 1"
grep -qF "Raport nie został utworzony" <<< "$out" || fail "no message for an empty period: $out"
[ ! -e "$work/pusty.pdf" ] || fail "an empty period made a file"

"$program" --archive "$archive" report > /dev/null 2>&1
[ $? -eq 2 ] || fail "report without -o should be a usage error"

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
