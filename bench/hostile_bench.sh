#!/usr/bin/env bash
# Hostile pages: the peak memory of `kelmora-cli --extract` on a 16 MB page of
# nothing but line ends and a 16 MB page of nothing but ">" against the same on
# a normal detail page, for each extractor; the same for a harvest following
# every result page whose listing page is such a page; and how long a stop
# request takes while a harvest reads such a page (SIGINT sent while the bomb is
# being read, time until the program has ended). The goal is at most 4 times the page's size
# plus 30 MB, and a stop within 1 s.
#
#   bench/hostile_bench.sh [BUILD_DIR] [MEGABYTES]   (defaults: build, 16)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-${KELMORA_BUILD_DIR:-build}}
MB=${2:-16}
CLI="$BUILD_DIR/bin/kelmora-cli"
[ -x "$CLI" ] && [ -f "$BUILD_DIR/bin/db/kel_data.db" ] || {
    echo "hostile_bench: build first (scripts/setup, or cmake --build $BUILD_DIR)" >&2; exit 2; }

WORK=$(mktemp -d)
SERVER=
trap '[ -n "$SERVER" ] && { kill "$SERVER" 2>/dev/null; wait "$SERVER" 2>/dev/null; }; rm -rf "$WORK"' EXIT
python3 - "$WORK" "$MB" <<'PY'
import sys
work, mb = sys.argv[1], int(sys.argv[2])
for name, unit in (("newline", b"\n"), ("gt", b">")):
    with open(f"{work}/{name}.html", "wb") as f:
        f.write(unit * (mb * 1024 * 1024))
PY
cp tests/fixtures/pages/hair_salon.html "$WORK/normal-hair.html"
cp tests/fixtures/pages/salon_nail.html "$WORK/normal-salon.html"
cp tests/fixtures/pages/clinic.html "$WORK/normal-clinic.html"

# Peak resident memory in KB of one run (its children included).
peak_kb() {
    python3 - "$@" <<'PY'
import resource, subprocess, sys
subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}

echo "peak memory of --extract (page: ${MB} MB bombs; goal $((4 * MB + 30)) MB)"
printf '%-8s %12s %12s %12s\n' kind normal newline-bomb gt-bomb
for kind in hair salon clinic; do
    url=https://portal.example/slnH000000001/
    [ "$kind" = clinic ] && url=https://portal.example/clinic/c000001/
    row=()
    for page in "normal-$kind" newline gt; do
        kb=$(peak_kb "$CLI" --extract "$kind" --page "$WORK/$page.html" --url "$url")
        row+=("$(awk -v kb="$kb" 'BEGIN { printf "%.1f MB", kb / 1024 }')")
    done
    printf '%-8s %12s %12s %12s\n' "$kind" "${row[@]}"
done

# A harvest whose second salon's detail page is the bomb: SIGINT once the page
# has been asked for and has had time to arrive, then the time to the end.
python3 tools/sample_portal/make_site.py --fixtures tests/fixtures/pages --out "$WORK/site" >/dev/null
python3 tools/sample_portal/server.py --root "$WORK/site" --state "$WORK/state" \
    >"$WORK/server.log" 2>&1 &
SERVER=$!
for _ in $(seq 600); do [ -f "$WORK/state/ready.json" ] && break; sleep 0.1; done
BASE=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["base"])' "$WORK/state/ready.json")

# The same bombs after a listing page's own text, in a harvest that follows every
# result page: the page is read, its salons handed over and the whole page
# scanned for its next-page link.
echo
echo "peak memory of an every-page harvest whose listing page is a ${MB} MB bomb (goal $((4 * MB + 30)) MB)"
for mode in newline-bomb gt-bomb; do
    python3 - "$WORK/state/faults.json" /g-nail/pre13/ "$mode:$MB:after-page" <<'PY'
import json, sys
json.dump({sys.argv[2]: sys.argv[3]}, open(sys.argv[1], "w"))
PY
    kb=$(peak_kb env KELMORA_TEST_PAUSE_MS=0 "$CLI" -c ネイルサロン -a 東京都 --all-pages \
        -o "$WORK/all-pages.csv" --main-site "$BASE" --clinic-site "$BASE" --ca-file "$WORK/state/ca.pem")
    awk -v mode="$mode" -v kb="$kb" 'BEGIN { printf "%-13s %8.1f MB\n", mode, kb / 1024 }'
done

echo
echo "stop request while a harvest reads a ${MB} MB bomb (goal: within 1 s)"
for cell in "ヘアサロン /slnH000013001/" "ネイルサロン /kr/slnH000113001/"; do
    read -r category target <<<"$cell"
    for mode in newline-bomb gt-bomb; do
        python3 - "$WORK/state/faults.json" "$target" "$mode:$MB" <<'PY'
import json, sys
json.dump({sys.argv[2]: sys.argv[3]}, open(sys.argv[1], "w"))
PY
        : >"$WORK/state/requests.log"
        python3 - "$CLI" "$BASE" "$WORK/state/ca.pem" "$WORK/state/requests.log" "$target" \
            "$category" "$mode" "$WORK/out.csv" "$BUILD_DIR/bin/db/tmp.dat" \
            "$((MB * 1024 * 1024))" <<'PY'
import os, signal, subprocess, sys, time
cli, base, ca, log, target, category, mode, out, page, size = sys.argv[1:]
size = int(size)
env = dict(os.environ, KELMORA_TEST_PAUSE_MS="0")
run = subprocess.Popen([cli, "-c", category, "-a", "東京都", "-o", out, "--main-site", base,
                        "--clinic-site", base, "--ca-file", ca],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
asked = None
while run.poll() is None:
    if asked is None and target in open(log).read():
        asked = time.monotonic()
    # The whole page is in the page file: what follows is reading it.
    if asked is not None and os.path.exists(page) and os.path.getsize(page) == size:
        break
    time.sleep(0.002)
arrived = time.monotonic()
time.sleep(0.05)
start = time.monotonic()
run.send_signal(signal.SIGINT)
code = run.wait()
print(f"{category} {mode}: download {arrived - asked:.3f} s; stopped "
      f"{time.monotonic() - start:.3f} s after SIGINT sent 50 ms into reading (exit {code})")
PY
    done
done
