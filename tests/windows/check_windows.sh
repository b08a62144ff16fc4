#!/usr/bin/env bash
# The shipped Windows programs under Wine, beside the Linux build:
#  - the shipped folder, copied into a folder with a Japanese name, runs the
#    demo's three harvests and the site of characters outside the code page in
#    both encodings, writing into a folder with a Japanese name; every file is
#    byte-identical to the Linux build's with the same arguments;
#  - the installer installs silently, the installed kelmora-cli.exe tells its
#    version and harvests as the Linux build does, and the silent uninstall
#    leaves only the user's own files.
# Usage: check_windows.sh WINDOWS_BUILD LINUX_BUILD (scripts/test's windows
# stage). WINEPREFIX names a prefix of the check's own.
set -euo pipefail
WIN_BUILD=$(realpath "$1")
LINUX_BUILD=$(realpath "$2")
cd "$(dirname "$0")/../.."
export LC_ALL=C.UTF-8 WINEDEBUG=-all KELMORA_TEST_PAUSE_MS=20
: "${WINEPREFIX:?WINEPREFIX must name a prefix for the check}"

work=$(mktemp -d)
servers=()
cleanup() {
    local pid
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check_windows: $*" >&2; exit 1; }
# A Unix path as Windows programs see it under Wine (drive Z: is the root).
winpath() { local path=${1//\//\\}; echo "Z:$path"; }

# Starts the sample portal NAME on SITE (in this shell, so that the cleanup can
# stop it) and sets portal_base to its address.
start_portal() {
    local name=$1 site=$2 state=$work/portal-$1
    mkdir -p "$state"
    python3 tools/sample_portal/server.py --root "$site" --state "$state" \
        --certificates "$LINUX_BUILD/sample_portal_certificates" >"$state/log" 2>&1 &
    servers+=($!)
    for _ in $(seq 300); do
        [ -f "$state/ready.json" ] && break
        sleep 0.1
    done
    [ -f "$state/ready.json" ] || { cat "$state/log"; fail "the $name portal did not start"; }
    portal_base=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["base"])' \
        "$state/ready.json")
}
start_portal sample "$LINUX_BUILD/sample_site"
sample_base=$portal_base
start_portal unicode "$LINUX_BUILD/unicode_site"
unicode_base=$portal_base
ca=$LINUX_BUILD/sample_portal_certificates/ca.pem

# Output file | portal | arguments.
cases=(
    "全店舗.csv|sample|-c all -a 北海道,東京都,大阪府,福岡県"
    "新規掲載店.csv|sample|-m new -c all -a 関東エリア,九州・沖縄エリア"
    "全ページ.csv|sample|--all-pages -c all -a 東京都,愛知県"
    "文字化けなし.csv|unicode|-c ヘアサロン,ネイルサロン,美容クリニック -a 東京都 --encoding cp932"
    "文字化けなし_UTF-8.csv|unicode|-c ヘアサロン,ネイルサロン,美容クリニック -a 東京都 --encoding utf-8"
)
# harvest PROGRAM OUT_DIR CASE: one harvest by the Linux build ("linux"), the
# copy in the Japanese folder ("copy") or the installed program ("installed").
harvest() {
    local kind=$1 out=$2 file site args base target ca_file=$ca words run
    IFS='|' read -r file site args <<<"$3"
    read -ra words <<<"$args"
    [ "$site" = sample ] && base=$sample_base || base=$unicode_base
    target=$out/$file
    case $kind in
    linux) run=("$LINUX_BUILD/bin/kelmora-cli") ;;
    copy) run=(wine "$copy/kelmora/kelmora-cli.exe") ;;
    installed) run=(wine "$installed/kelmora-cli.exe") ;;
    esac
    if [ "$kind" != linux ]; then
        target=$(winpath "$target")
        ca_file=$(winpath "$ca")
    fi
    "${run[@]}" "${words[@]}" -o "$target" --main-site "$base" --clinic-site "$base" \
        --ca-file "$ca_file" >>"$out/runs.log" 2>&1 ||
        { tail -n 20 "$out/runs.log"; fail "$kind: $args failed"; }
}

# The Linux build, and the shipped folder in a folder with a Japanese name, side
# by side (each run of one program after the other: a portable folder has one
# run lock).
linux_out=$work/linux
windows_out="$work/出力 フォルダー"
copy="$work/ケルモラ 検証"
mkdir -p "$linux_out" "$windows_out" "$copy"
cp -r "$WIN_BUILD/package/kelmora" "$copy/"
(for entry in "${cases[@]}"; do harvest linux "$linux_out" "$entry"; done) &
linux_pid=$!
for entry in "${cases[@]}"; do
    harvest copy "$windows_out" "$entry"
done
wait "$linux_pid"
for entry in "${cases[@]}"; do
    file=${entry%%|*}
    cmp "$linux_out/$file" "$windows_out/$file" || fail "$file differs from the Linux build's"
done
echo "check_windows: the copy in \"ケルモラ 検証\" wrote ${#cases[@]} files identical to the Linux build's"

# The installer, per user: silent install (the installer's process ends before
# its files are all written: wineserver -w waits for it), a harvest, uninstall.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$WIN_BUILD/CMakeCache.txt")
user_dir=$WINEPREFIX/drive_c/users/$(id -un)
installed=$user_dir/AppData/Local/Programs/kelmora
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/ケルモラ.lnk"
wine "$(winpath "$WIN_BUILD/kelmora-$version-setup.exe")" /S
wineserver -w
[ -f "$installed/kelmora.exe" ] && [ -f "$installed/kel_data.db" ] && [ -f "$installed/config.ini" ] ||
    fail "the installer left no program in $installed"
[ ! -e "$installed/db" ] || fail "the installed program has a db folder: it would run as a portable one"
[ -f "$shortcut" ] || fail "no Start-menu entry"
wine "$installed/kelmora-cli.exe" --version | grep -q "^kelmora-cli $version" ||
    fail "the installed kelmora-cli.exe does not tell its version"
installed_out=$work/installed
mkdir -p "$installed_out"
harvest installed "$installed_out" "${cases[0]}"
cmp "$linux_out/${cases[0]%%|*}" "$installed_out/${cases[0]%%|*}" ||
    fail "the installed program's harvest differs from the Linux build's"
[ -d "$user_dir/AppData/Local/kelmora" ] || fail "the installed program kept nothing in %LOCALAPPDATA%\\kelmora"
# A list of the user's own, beside the settings: the uninstaller must leave it.
mkdir -p "$user_dir/AppData/Roaming/kelmora"
echo 北海道 >"$user_dir/AppData/Roaming/kelmora/my-areas.txt"
wine "$(winpath "$installed/uninstall.exe")" /S
wineserver -w
[ ! -e "$installed" ] || fail "the uninstaller left $(find "$installed" | head -5)"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
[ -f "$user_dir/AppData/Roaming/kelmora/my-areas.txt" ] && [ -d "$user_dir/AppData/Local/kelmora" ] ||
    fail "the uninstaller removed the user's files"
echo "check_windows: installed, harvested and uninstalled; the user's files stay"
