#!/usr/bin/env bash
# Checks the Debian package as a desktop user gets it: builds it, lints it and its
# desktop entry and metainfo, unpacks it into a temporary root and runs the
# unpacked programs in installed mode against the sample portal.
#
# In CI (CI=true) or when asked (KELMORA_PACKAGE_APT=1) it then installs the
# package with apt, runs kelmora-cli from PATH and removes it again. Otherwise the
# machine is left alone: no apt at all, set-up's included, and the installation is
# checked without it: every dependency must be met by the packages installed here.
#
# The unpacked tree is seen at /etc and /usr/share through read-only overlays in a
# private mount namespace, so the programs find the files where the package puts
# them while nothing is written to the machine's own folders. Needs root (as CI
# has) for the namespace and for apt.
set -euo pipefail
cd "$(dirname "$0")/../.."

BUILD_DIR=${KELMORA_BUILD_DIR:-build}
fail() { echo "check_package: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (mount namespace, apt install)"
if [ "${CI:-}" = true ] || [ "${KELMORA_PACKAGE_APT:-}" = 1 ]; then
    use_apt=1
else
    use_apt=0
    export KELMORA_SKIP_PACKAGES=1
fi

scripts/package >/dev/null
DEB=$(ls "$BUILD_DIR"/kelmora_*.deb)
DEB=$(realpath "$DEB")
echo "check_package: $(basename "$DEB")"

# Lint: no errors; the warnings left are listed.
lintian --fail-on error --tag-display-limit 0 "$DEB"

# The files the window loads at run time, which dpkg-shlibdeps cannot see: Qt's
# Japanese texts and the SVG icon engine. The packages that hold them on this
# machine must be among the package's dependencies.
depends=$(dpkg-deb -f "$DEB" Depends)
for file in '*/qt6/translations/qtbase_ja.qm' '*/qt6/plugins/iconengines/libqsvgicon.so'; do
    owner=$(dpkg -S "$file" 2>/dev/null | head -n1 | cut -d: -f1) ||
        fail "no installed package holds $file"
    [[ ", $depends," == *", $owner "* || ", $depends," == *", $owner,"* ]] ||
        fail "the package does not depend on $owner (for $file): Depends: $depends"
done

WORK=$(mktemp -d)
SERVER=""
cleanup() {
    [ -n "$SERVER" ] && { kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true; }
    rm -rf "$WORK"
}
trap cleanup EXIT

ROOT=$WORK/root
dpkg -x "$DEB" "$ROOT"
desktop-file-validate "$ROOT/usr/share/applications/kelmora.desktop"
appstreamcli validate --no-net "$ROOT"/usr/share/metainfo/*.metainfo.xml
for file in usr/bin/kelmora usr/bin/kelmora-cli usr/share/kelmora/kel_data.db \
    etc/kelmora/config.ini usr/share/icons/hicolor/scalable/apps/kelmora.svg \
    usr/share/man/man1/kelmora-cli.1.gz usr/share/doc/kelmora/copyright; do
    [ -f "$ROOT/$file" ] || fail "the package lacks /$file"
done

# The sample portal, for a harvest in installed mode.
python3 tools/sample_portal/server.py --root "$BUILD_DIR/sample_site" --state "$WORK/portal" \
    >"$WORK/portal.log" 2>&1 &
SERVER=$!
for _ in $(seq 600); do
    [ -f "$WORK/portal/ready.json" ] && break
    kill -0 "$SERVER" 2>/dev/null || { cat "$WORK/portal.log"; fail "the sample portal ended"; }
    sleep 0.1
done
BASE=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["base"])' \
    "$WORK/portal/ready.json")

USER_HOME=$WORK/home
mkdir -p "$USER_HOME" "$WORK/out"
mkdir -m 0700 "$WORK/run"
touch "$WORK/before"
sleep 1  # so that anything written afterwards is newer

installed() {  # installed COMMAND...: runs in the unpacked tree, as an installed program
    unshare --mount --propagation private env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
        HOME="$USER_HOME" XDG_CONFIG_HOME="$USER_HOME/config" XDG_CACHE_HOME="$USER_HOME/cache" \
        XDG_RUNTIME_DIR="$WORK/run" KELMORA_TEST_PAUSE_MS=20 \
        sh -c 'mount -t overlay overlay -o "lowerdir=$0/etc:/etc" /etc &&
               mount -t overlay overlay -o "lowerdir=$0/usr/share:/usr/share" /usr/share &&
               exec "$@"' "$ROOT" "$@"
}

# A new user: the package's /etc/kelmora/config.ini alone serves a lookup, and
# the per-user folders are made, private.
code=$(installed "$ROOT/usr/bin/kelmora-cli" --postal 北海道札幌市中央区北一条西)
[[ "$code" == 〒060-* ]] || fail "--postal in installed mode gave \"$code\""
for folder in home/config/kelmora home/cache/kelmora run/kelmora; do
    [ "$(stat -c %a "$WORK/$folder")" = 700 ] || fail "$folder is missing or not mode 0700"
done

# The user's own config.ini points at the portal; every other key comes from the
# package's file.
cp "$WORK/portal/ca.pem" "$USER_HOME/config/kelmora/portal-ca.pem"
printf '[Site]\r\nMainSiteBase=%s\r\nClinicSiteBase=%s\r\nCaFile=portal-ca.pem\r\n' \
    "$BASE" "$BASE" >"$USER_HOME/config/kelmora/config.ini"

installed "$ROOT/usr/bin/kelmora-cli" -c ネイルサロン -a 東京都 -o "$WORK/out/salons" \
    2>"$WORK/harvest.log" || { cat "$WORK/harvest.log"; fail "the installed-mode harvest failed"; }
lines=$(wc -l <"$WORK/out/salons.csv")
[ "$lines" -ge 2 ] || fail "the CSV file holds no salon"

# The run's files are where the XDG folders say.
[ -f "$WORK/run/kelmora/run.lock" ] || fail "the run lock is not under XDG_RUNTIME_DIR"
[ ! -e "$USER_HOME/cache/kelmora/tmp.dat" ] || fail "the page file was left behind"
# Nothing beside the executables, nothing else in the tree.
written=$(find "$ROOT" -newer "$WORK/before" | sed "s|^$ROOT||")
[ -z "$written" ] || fail "written into the unpacked tree: $written"
[ ! -e "$USER_HOME/.config" ] && [ ! -e "$USER_HOME/.cache" ] || fail "the XDG variables were not used"
echo "check_package: installed-mode harvest wrote $((lines - 1)) salons"

if ((!use_apt)); then
    # What apt would ask of this machine, asked of dpkg's records alone: each
    # clause of Depends ("a (>= 1) | b") is met by an installed package.
    met() {  # met NAME [RELATION VERSION]
        local version
        version=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$1" 2>/dev/null) || return 1
        [[ "$version" == "installed "* ]] || return 1
        [ -z "${2:-}" ] || dpkg --compare-versions "${version#installed }" "$2" "$3"
    }
    IFS=, read -ra clauses <<<"$depends"
    for clause in "${clauses[@]}"; do
        ok=0
        IFS='|' read -ra choices <<<"$clause"
        for choice in "${choices[@]}"; do
            read -r name relation version <<<"${choice//[()]/ }"
            met "${name%%:*}" ${relation:+"$relation" "$version"} && { ok=1; break; }
        done
        ((ok)) || fail "no installed package meets the dependency \"${clause# }\""
    done
    installed "$ROOT/usr/bin/kelmora-cli" --version | grep -q "^kelmora-cli " ||
        fail "kelmora-cli --version in installed mode"
    echo "check_package: passed (without apt: set CI=true or KELMORA_PACKAGE_APT=1 to install it)"
    exit 0
fi

# A real install from the package file, the program from PATH, and a removal.
export DEBIAN_FRONTEND=noninteractive
# apt waits for the package database while another apt or dpkg holds it (a fresh
# machine's own upgrades at boot, a second checkout's check) instead of failing.
apt_get() { apt-get -o DPkg::Lock::Timeout=300 "$@"; }
apt_get install -y -qq "$DEB" >/dev/null
[ "$(command -v kelmora-cli)" = /usr/bin/kelmora-cli ] || fail "kelmora-cli is not on PATH"
kelmora-cli --version | grep -q "^kelmora-cli " || fail "kelmora-cli --version"
kelmora-cli --version | head -2
apt_get remove -y -qq kelmora >/dev/null
[ ! -e /usr/bin/kelmora-cli ] || fail "apt remove left /usr/bin/kelmora-cli"
# remove keeps the configuration file; purge clears it off the machine.
apt_get purge -y -qq kelmora >/dev/null
echo "check_package: passed"
