#!/bin/bash
# kalorvis-archive as cron runs it: an environment of PATH alone (no HOME, no
# XDG_RUNTIME_DIR, no locale). A table of command lines with their exit code,
# their standard output and their standard error; a command that succeeds
# says nothing but its output, and no runtime folder appears in the folder
# for temporary files. That folder (TMPDIR) is the test's own: in /tmp
# another test's kalorvis-archive, running at the same moment, has its
# folder there while it runs.
# Usage: archive_cron_test.sh KALORVIS_ARCHIVE VELQUIST_EMU
set -u
program=$1
emulator=$2
work=$(mktemp -d)
emulatorPid=
trap '[ -n "$emulatorPid" ] && kill "$emulatorPid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir "$work/tmp"
cron() { env -i PATH="$PATH" TMPDIR="$work/tmp" "$@"; }
tryHelp='Polecenie „kalorvis-archive --help” opisuje sposób użycia.'

# run NAME CODE OUT ERR ARGS...: OUT and ERR are exact; "*" accepts any
# output, and a pattern starting with "~" is a grep -E of the text.
run() {
    local name=$1 code=$2 out=$3 err=$4
    shift 4
    cron "$program" "$@" > "$work/out" 2> "$work/err"
    local got=$?
    [ "$got" -eq "$code" ] || fail "$name: exit $got, expected $code ($(cat "$work/err"))"
    check "$name" stdout "$out" "$work/out"
    check "$name" stderr "$err" "$work/err"
}
check() {
    local name=$1 which=$2 expected=$3 file=$4
    [ "$expected" = "*" ] && return
    if [[ $expected == ~* ]]; then
        grep -qE -- "${expected:1}" "$file" || fail "$name: $which lacks /${expected:1}/: $(cat "$file")"
    else
        [ "$(cat "$file")" = "$expected" ] || fail "$name: $which is '$(cat "$file")', expected '$expected'"
    fi
}

# The emulator's log: 9 March 10:00 to 10:20, one value below zero.
"$emulator" --fast --samples 21.5,-3.2,5 --log-start 03-09T10:00 > "$work/emulator" 2>&1 &
emulatorPid=$!
for _ in $(seq 50); do [ -s "$work/emulator" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/emulator")
a=$work/a.sqlite3
runtime=$work/tmp/runtime-$(id -un)
mkdir folder
ln -s nowhere dangling
mkfifo fifo

run DownloadSaysNothing 0 "" "" --archive "$a" download "$port"
run DownloadVerbose 0 "~^Pobrano dziennik z portu $port \(pomiarów: 3\): nowe: 0" "" download "$port" -v --archive "$a"
run ExportAfterTheCommand 0 "time,temperature_c"$'\r\n'"2026-03-09T10:00,21.5"$'\r\n'"2026-03-09T10:10,-3.2"$'\r\n'"2026-03-09T10:20,5"$'\r' "" export --archive "$a"
run ExportDoubleDash 0 "*" "" --archive "$a" -- export
run ReportIsQuiet 0 "" "" --archive "$a" report --from 2026-03-09T00:00 -o r.pdf
[ -s r.pdf ] || fail "ReportIsQuiet: no r.pdf"
run ReportVerboseNamesTheFile 0 "Raport zapisany w r2.pdf." "" --archive "$a" -v report --from 2026-03-09T00:00 -o r2
run ReportToStandardOutput 0 "~^%PDF-" "" --archive "$a" report --from 2026-03-09T00:00 -o -
run ReportToDevNull 0 "" "" --archive "$a" report --from 2026-03-09T00:00 -o /dev/null
[ ! -e /dev/null.pdf ] || fail "ReportToDevNull made /dev/null.pdf"
run ReportIntoAFolder 1 "" "kalorvis-archive: Nie można utworzyć pliku folder/. To jest folder, nie plik: podaj nazwę pliku." --archive "$a" report --from 2026-03-09T00:00 -o folder/
[ -z "$(ls folder)" ] || fail "ReportIntoAFolder wrote $(ls folder)"
run ReportAfterTheData 1 "" "kalorvis-archive: Archiwum nie ma żadnego pomiaru z okresu 01.01.2027 0:00 – 01.01.2027 0:00. Raport nie został utworzony." --archive "$a" report --from 2027-01-01T00:00 -o late.pdf
run ReportBeforeTheData 1 "" "kalorvis-archive: Archiwum nie ma żadnego pomiaru z okresu 01.01.2025 0:00 – 01.01.2025 0:00. Raport nie został utworzony." --archive "$a" report --to 2025-01-01T00:00 -o early.pdf
run CheckIsQuiet 0 "" "" --archive "$a" check
run ImportMissingFileSaysWhy 1 "" "kalorvis-archive: brak.txt: nie można odczytać pliku. Nie ma takiego pliku ani folderu: sprawdź nazwę."$'\n'"kalorvis-archive: nie zaimportowano plików: 1 z 1" --archive "$a" import brak.txt
run ArchiveIsAFolder 1 "" "kalorvis-archive: Nie można otworzyć archiwum folder. To jest folder, nie plik: podaj nazwę pliku." --archive folder stats
run ArchiveIsADanglingLink 1 "" "kalorvis-archive: Nie można otworzyć archiwum dangling: to dowiązanie symboliczne do pliku, którego nie ma (nowhere)." --archive dangling import r.pdf
[ ! -e nowhere ] || fail "ArchiveIsADanglingLink made the link's target"
run ArchiveIsAFifo 1 "" "kalorvis-archive: Nie można otworzyć archiwum fifo. To nie jest zwykły plik: podaj nazwę zwykłego pliku." --archive fifo stats
run MissingPortNamesTheArgument 1 "" "~^kalorvis-archive: Nie ma urządzenia /dev/ttyNONE\..*podaj port w wierszu poleceń \(kalorvis-archive download PORT\)\.$" --archive "$a" download /dev/ttyNONE
run UnknownCommand 2 "" "kalorvis-archive: nieznane polecenie „frob”"$'\n'"$tryHelp" frob
run HelpKeepsReportApartFromItsSummary 0 "~^  report \[--from T\] \[--to T\] -o PLIK\.pdf$" "" --help
run HelpSummaryColumn 0 "~^ {34}raport dla kontroli \(PDF\)$" "" --help
kill "$emulatorPid"
wait "$emulatorPid" 2>/dev/null

# A wrong answer is not called silence.
"$emulator" --fast --fault no-ack > "$work/emulator" 2>&1 &
emulatorPid=$!
for _ in $(seq 50); do [ -s "$work/emulator" ] && break; sleep 0.1; done
port=$(head -n 1 "$work/emulator")
run WrongAnswer 1 "" "kalorvis-archive: Na porcie $port przyszła błędna odpowiedź zamiast potwierdzenia rejestratora: sprawdź, czy to port rejestratora." --archive "$a" download "$port"
kill "$emulatorPid"
wait "$emulatorPid" 2>/dev/null
emulatorPid=

[ ! -e "$runtime" ] || fail "$runtime appeared"
ls "$work"/tmp/kalorvis-archive-* > /dev/null 2>&1 &&
    fail "a private runtime folder was left in the folder for temporary files"

# Messages in the locale's code set: ISO-8859-2 bytes under pl_PL.ISO-8859-2.
if locale -a 2> /dev/null | grep -qi '^pl_PL\.iso88592$'; then
    env -i PATH="$PATH" LANG=pl_PL.ISO-8859-2 "$program" frob 2> "$work/err"
    expected=$(printf '%s\n%s' "kalorvis-archive: nieznane polecenie ,,frob\"" "$tryHelp" |
               sed 's/„/,,/; s/”/"/' | iconv -f UTF-8 -t ISO-8859-2)
    [ "$(cat "$work/err")" = "$expected" ] || fail "ISO-8859-2: $(od -c "$work/err" | head -3)"
else
    echo "no pl_PL.ISO-8859-2 locale: its messages are not checked"
fi

[ $failures -eq 0 ] && echo "all passed"
exit $((failures > 0))
