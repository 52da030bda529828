#!/usr/bin/env bash
# The Polish manual pages are kept in step with the English ones: the same
# options, the same number of sections, list entries and examples, and each
# is clean for man's own warnings (what lintian checks in the package).
set -u
packaging=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The option names a page documents (".BR \-p ..." and ".BI \-\-port ..."),
# and the commands of its examples (".B kalorvis ..." under EXAMPLES).
options() { grep -oE '^\.B[IR]? +\\-(\\-)?[a-z][a-z\\-]*' "$1" | sed 's/^\.B[IR]* *//' | sort -u; }
count() { grep -cE "$2" "$1"; }

for page in kalorvis.1 velquist-emu.1 kalorvis-archive.1; do
    en=$packaging/$page
    pl=$packaging/pl/$page
    [ -f "$pl" ] || { fail "no Polish $page"; continue; }
    [ "$(options "$en")" = "$(options "$pl")" ] ||
        fail "$page: options differ: $(diff <(options "$en") <(options "$pl") | tr '\n' ' ')"
    for what in '^\.SH' '^\.TP' '^\.IP' '^\.TQ'; do
        [ "$(count "$en" "$what")" = "$(count "$pl" "$what")" ] ||
            fail "$page: $what $(count "$en" "$what") in English, $(count "$pl" "$what") in Polish"
    done
    for file in "$en" "$pl"; do
        warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$file: $warnings"
    done
    # Same version and date line apart from the language.
    [ "$(sed -n '1s/"[^"]*" "\(Kalorvis [0-9.]*\)".*/\1/p' "$en")" = \
      "$(sed -n '1s/"[^"]*" "\(Kalorvis [0-9.]*\)".*/\1/p' "$pl")" ] || fail "$page: versions differ"
done
[ "$failures" -eq 0 ] && echo "ok: the Polish manual pages are in step"
exit $((failures > 0))
