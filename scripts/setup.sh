#!/usr/bin/env bash
# Installs what building and testing Kalorvis needs on Debian 12, and only
# what is missing: safe to run again, silent when there is nothing to do.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev
    qt6-translations-l10n         # Qt's own texts (dialogs, menus, buttons) in Polish
    libgtest-dev libgmock-dev libbenchmark-dev
    libsqlite3-dev sqlite3        # the archive (SQLite's C API); sqlite3 for looking inside
    poppler-utils                 # pdftotext, pdftoppm: the printed report read back by the tests
    dbus                          # a private session bus for the notification tests
    locales
    xvfb xauth
    openbox xdotool x11-utils     # a window manager, keys and xprop for the X11 tests
    clang-14 libclang-rt-14-dev   # libFuzzer for the fuzz targets
    clang-format-14               # scripts/check_format.sh, run by the tests
    valgrind                      # scripts/soak.sh
    file dpkg-dev                 # the Debian package (cpack)
    lintian desktop-file-utils appstream   # checks of the package, run as it is built
    libsystemd-dev systemd        # the watch service's sd_notify; systemd-analyze verify of its unit
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

# Generates a locale that `locale -a` does not list yet. $1 is its line in
# /etc/locale.gen, $2 its name as `locale -a` prints it.
generate_locale() {
    local entry=$1 name=$2
    locale -a 2>/dev/null | grep -qix "$name" && return 0
    echo "Generating the ${entry% *} locale"
    if [ -f /etc/locale.gen ] && grep -q "^# *$entry\$" /etc/locale.gen; then
        "${sudo_cmd[@]}" sed -i "s/^# *\($entry\)\$/\1/" /etc/locale.gen
    elif ! grep -q "^$entry\$" /etc/locale.gen 2>/dev/null; then
        echo "$entry" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
    "${sudo_cmd[@]}" locale-gen >/dev/null
}

# The tests check Polish texts (decimal comma, month names) in a real locale,
# and in an 8-bit code set, whose texts the program converts to show them.
generate_locale "pl_PL.UTF-8 UTF-8" pl_PL.utf8
generate_locale "pl_PL ISO-8859-2" pl_PL.iso88592
